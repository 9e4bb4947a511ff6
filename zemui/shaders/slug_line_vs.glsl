// LineVS: one straight stroke as a quad along the line, widened by its caps and by one pixel of
// fringe on every side; the pixel stage gets its position along and across the line in pixels.

uniform usamplerBuffer slLines;  // 3 RG32UI texels = one 24-byte line record

out vec2 v_ab;          // pixels along, across the line from its midpoint
flat out vec4 v_shape;  // half-length px, half-width px, start cap, end cap
flat out vec3 v_rgb;

void LineVS() {
  int base = (gl_InstanceID + int(p1.w)) * 3;
  vec2 a = uintBitsToFloat(texelFetch(slLines, base).xy);
  vec2 b = uintBitsToFloat(texelFetch(slLines, base + 1).xy);
  uvec2 wc = texelFetch(slLines, base + 2).xy;
  float w = uintBitsToFloat(wc.x);

  vec2 d = b - a;
  float len = max(length(d), 1e-6);
  vec2 dir = d / len;
  vec2 n = vec2(-dir.y, dir.x);
  uint cs = (wc.y >> 24) & 3u, ce = (wc.y >> 26) & 3u;
  float hw = w / 2.0;
  float m = 1.0 / p1.x;

  vec2 c = sl_corner(gl_VertexID) * 2.0 - 1.0;
  uint cap = c.x > 0.0 ? ce : cs;
  float la = len / 2.0 + (cap > 0u ? hw : 0.0) + m;
  float lb = hw + m;
  vec2 page = (a + b) / 2.0 + dir * (c.x * la) + n * (c.y * lb);
  gl_Position = sl_clip(sl_target_px(page), p0.xy);

  v_ab = vec2(c.x * la, c.y * lb) * p1.x;
  v_shape = vec4(len / 2.0 * p1.x, hw * p1.x, float(cs), float(ce));
  v_rgb = sl_rgb(wc.y);
}
