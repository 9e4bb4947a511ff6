// LinePS: box-filtered coverage of the stroke, the pixel's extent along the line split into the
// parts in the body and in a round cap: butt ends stop at the end points, square caps extend by
// the half-width, a round cap narrows the stroke to the half circle's height at the middle of the
// pixel's part in it. A continuing end cuts hard along its bisector (LineVS): the pixel is the
// record's when its centre lies on the record's side, so the records of a curve share out the
// pixels of each seam instead of both half-covering them (two halves blended over one another
// would leave a lighter pixel at every vertex, and the tight turns of a small circle dark inside).

in vec2 v_ab;
flat in vec4 v_shape;
flat in vec4 v_cut0;
flat in vec4 v_cut1;
flat in vec3 v_rgb;

out vec4 o_color;

float sl_sat(float v) { return min(max(v, 0.0), 1.0); }

// Coverage across the line of a stroke hh pixels either side of its centre.
float sl_across(float b, float hh) { return sl_sat(min(b + 0.5, hh) - max(b - 0.5, -hh)); }

float sl_cap_height(float h, float d) { return sqrt(max(h * h - d * d, 0.0)); }

// Which side of a cut the pixel centre lies on: >= 0 ahead of it along the run.
float sl_side(vec4 cut) {
  vec2 p = vec2(gl_FragCoord.x, p0.y - gl_FragCoord.y);
  return dot(p - cut.xy, cut.zw);
}

void LinePS() {
  float a = v_ab.x, b = v_ab.y;
  float L = v_shape.x, h = v_shape.y;
  uint cs = uint(v_shape.z + 0.5), ce = uint(v_shape.w + 0.5);
  float lo = -L - sl_reach(cs, h), hi = L + sl_reach(ce, h);
  float top = ce == 3u ? (sl_side(v_cut1) < 0.0 ? a + 0.5 : a - 0.5) : min(a + 0.5, hi);
  float bottom = cs == 3u ? (sl_side(v_cut0) >= 0.0 ? a - 0.5 : a + 0.5) : max(a - 0.5, lo);
  float inside = max(top - bottom, 0.0);
  float capS = cs == 1u ? max(min(top, -L) - bottom, 0.0) : 0.0;
  float capE = ce == 1u ? max(top - max(bottom, L), 0.0) : 0.0;
  float cov = max(inside - capS - capE, 0.0) * sl_across(b, h);
  if (capS > 0.0) cov += capS * sl_across(b, sl_cap_height(h, -L - (bottom + min(top, -L)) * 0.5));
  if (capE > 0.0) cov += capE * sl_across(b, sl_cap_height(h, (max(bottom, L) + top) * 0.5 - L));
  cov = min(cov, 1.0);
  if (cov < 0.002) discard;
  o_color = vec4(v_rgb, cov);
}
