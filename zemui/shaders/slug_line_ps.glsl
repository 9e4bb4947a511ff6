// LinePS: box-filtered coverage of the stroke: butt ends stop at the end points, square caps
// extend by the half-width, round caps narrow the stroke along a half circle.

in vec2 v_ab;
flat in vec4 v_shape;
flat in vec3 v_rgb;

out vec4 o_color;

float sl_sat(float v) { return min(max(v, 0.0), 1.0); }

void LinePS() {
  float a = v_ab.x, b = v_ab.y;
  float L = v_shape.x, h = v_shape.y;
  bool cs = v_shape.z > 0.5, ce = v_shape.w > 0.5;
  bool cs_round = abs(v_shape.z - 1.0) < 0.5, ce_round = abs(v_shape.w - 1.0) < 0.5;
  float lo = -L - (cs ? h : 0.0), hi = L + (ce ? h : 0.0);
  float hh = h;
  if (a > L && ce_round) hh = sqrt(max(h * h - (a - L) * (a - L), 0.0));
  if (a < -L && cs_round) hh = sqrt(max(h * h - (-L - a) * (-L - a), 0.0));
  float cov = sl_sat(min(a + 0.5, hi) - max(a - 0.5, lo)) *
              sl_sat(min(b + 0.5, hh) - max(b - 0.5, -hh));
  if (cov < 0.002) discard;
  o_color = vec4(v_rgb, cov);
}
