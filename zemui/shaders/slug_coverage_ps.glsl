// SlugPS: exact coverage of one shape at the pixel, from the curves listed in the pixel's
// horizontal and vertical bands. Its arithmetic matches the CPU reference of the coverage shader
// operation for operation, so the two can be compared pixel for pixel; change both together.

uniform sampler2D slCurves;  // RGBA32F: (P1, P2) of a curve, then (P3, -) in the next texel
uniform usampler2D slBands;  // RG16UI: indirection slots, band headers (count, offset), lists

in vec2 v_em;
flat in vec4 v_band;
flat in uvec4 v_loc;
flat in vec4 v_color;

out vec4 o_color;

const int SL_SLOTS = 32;

uint sl_log2;
uint sl_width;

// Band lists and curve pairs may run past the end of a row: (x mod W, y + x div W).
uvec2 sl_wrap(uvec2 p) { return uvec2(p.x & (sl_width - 1u), p.y + (p.x >> sl_log2)); }

uvec2 sl_band(uvec2 p) { return texelFetch(slBands, ivec2(p), 0).xy; }

vec4 sl_curve(uvec2 p) { return texelFetch(slCurves, ivec2(p), 0); }

// GPU min/max pick the other operand over a NaN, so a degenerate root clamps to 0.
float sl_sat(float v) { return min(max(v, 0.0), 1.0); }

// Which roots cross the ray, from the sign bits of the three values: bit 0 for t1, bit 8 for t2.
uint sl_root_code(float v1, float v2, float v3) {
  uint s = (floatBitsToUint(v1) >> 31) | ((floatBitsToUint(v2) >> 31) << 1) |
           ((floatBitsToUint(v3) >> 31) << 2);
  return (0x2E74u >> s) & 0x0101u;
}

// x positions where the curve P1 (start), P2 (control), P3 (end) crosses y = 0, for the roots t1
// and t2; the vertical ray passes its points with x and y exchanged.
vec2 sl_crossings(vec2 P1, vec2 P2, vec2 P3) {
  vec2 a = vec2(P1.x - 2.0 * P2.x + P3.x, P1.y - 2.0 * P2.y + P3.y);
  vec2 b = vec2(P1.x - P2.x, P1.y - P2.y);
  float t1, t2;
  if (abs(a.y) < 1.0 / 65536.0) {
    t1 = t2 = P1.y * 0.5 / b.y;
  } else {
    // Roots of a.y t^2 - 2 b.y t + P1.y = 0 without cancellation: the far root from the
    // quotient, the near one from the product of the roots.
    float disc = b.y * b.y - a.y * P1.y;
    float d = sqrt(max(disc, 0.0));
    float u = b.y >= 0.0 ? b.y + d : b.y - d;
    float tFar = u / a.y;
    float tNear = disc > 0.0 ? P1.y / u : tFar;
    t1 = b.y >= 0.0 ? tNear : tFar;
    t2 = b.y >= 0.0 ? tFar : tNear;
  }
  return vec2((a.x * t1 - 2.0 * b.x) * t1 + P1.x, (a.x * t2 - 2.0 * b.x) * t2 + P1.x);
}

// One band loop. `vertical` exchanges the axes and counts windings with the opposite sign.
void sl_walk(uint header, bool vertical, vec2 r, float qa, inout float cov, inout float wgt) {
  uvec2 h = sl_band(uvec2(v_loc.x + 64u + header, v_loc.y));
  for (uint k = 0u; k < h.x; ++k) {
    uvec2 ref = sl_band(sl_wrap(uvec2(v_loc.x + h.y + k, v_loc.y)));
    vec4 t12 = sl_curve(ref);
    vec4 t3 = sl_curve(sl_wrap(uvec2(ref.x + 1u, ref.y)));
    vec2 P1 = vec2(t12.x - r.x, t12.y - r.y);
    vec2 P2 = vec2(t12.z - r.x, t12.w - r.y);
    vec2 P3 = vec2(t3.x - r.x, t3.y - r.y);
    if (vertical) {
      P1 = P1.yx;
      P2 = P2.yx;
      P3 = P3.yx;
    }
    // The list is sorted by the far end of each curve: once one lies wholly behind the pixel,
    // so do all the rest.
    if (max(max(P1.x, P2.x), P3.x) * qa < -0.5) break;
    uint code = sl_root_code(P1.y, P2.y, P3.y);
    if (code == 0u) continue;
    vec2 c = sl_crossings(P1, P2, P3);
    float c1 = c.x * qa, c2 = c.y * qa;
    float wind = vertical ? -1.0 : 1.0;
    if ((code & 1u) != 0u) {
      cov += wind * sl_sat(c1 + 0.5);
      wgt = max(wgt, sl_sat(1.0 - 2.0 * abs(c1)));
    }
    if ((code & 0x100u) != 0u) {
      cov -= wind * sl_sat(c2 + 0.5);
      wgt = max(wgt, sl_sat(1.0 - 2.0 * abs(c2)));
    }
  }
}

float sl_coverage(vec2 r, vec2 q) {
  // Slots of the two axes; clamping before the conversion gives the slot of a truncation
  // followed by a clamp.
  int sy = int(min(max(r.y * v_band.y + v_band.w, 0.0), float(SL_SLOTS - 1)));
  int sx = int(min(max(r.x * v_band.x + v_band.z, 0.0), float(SL_SLOTS - 1)));
  uint h_index = sl_band(uvec2(v_loc.x + uint(sy), v_loc.y)).x;
  uint v_index = sl_band(uvec2(v_loc.x + 32u + uint(sx), v_loc.y)).x;

  float xcov = 0.0, xwgt = 0.0;
  sl_walk(h_index, false, r, q.x, xcov, xwgt);
  // The vertical headers follow the my + 1 horizontal ones.
  float ycov = 0.0, ywgt = 0.0;
  sl_walk(v_loc.w + 1u + v_index, true, r, q.y, ycov, ywgt);

  // Blend the two rays by how close their nearest crossings are; far from any edge the winding
  // count alone decides.
  float blended = abs(xcov * xwgt + ycov * ywgt) / max(xwgt + ywgt, 1.0 / 65536.0);
  return sl_sat(max(blended, min(abs(xcov), abs(ycov))));
}

void SlugPS() {
  // Derivatives first: they are undefined once control flow has diverged.
  vec2 q = 1.0 / fwidth(v_em);
  sl_log2 = min(uint(p1.z), 31u);
  sl_width = 1u << sl_log2;
  float a = sl_coverage(v_em, q);
  if (a < 0.001) discard;
  o_color = vec4(v_color.rgb, a * v_color.a);
}
