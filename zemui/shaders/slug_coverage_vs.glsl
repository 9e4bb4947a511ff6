// SlugVS: one instance quad, the shape's bounding box dilated by 1.5 pixels so the antialiased
// fringe is covered, passing the shape-space position to the pixel stage.

uniform usamplerBuffer slInstances;  // 5 RGBA32UI texels = one 80-byte instance record

out vec2 v_em;
flat out vec4 v_band;   // band scale x, y, band offset x, y
flat out uvec4 v_loc;   // header column, row, vertical bands - 1, horizontal bands - 1
flat out vec4 v_color;  // straight colour

void SlugVS() {
  int base = (gl_InstanceID + int(p1.w)) * 5;
  vec4 m = uintBitsToFloat(texelFetch(slInstances, base));
  vec4 t1 = uintBitsToFloat(texelFetch(slInstances, base + 1));
  vec4 t2 = uintBitsToFloat(texelFetch(slInstances, base + 2));
  uvec4 t3 = texelFetch(slInstances, base + 3);
  uvec4 t4 = texelFetch(slInstances, base + 4);

  float k = sqrt(abs(m.x * m.w - m.y * m.z));
  float pad = 1.5 / (p1.x * max(k, 1e-6));
  vec2 c = sl_corner(gl_VertexID);
  vec2 em = vec2(c.x > 0.5 ? t2.x + pad : t1.z - pad, c.y > 0.5 ? t2.y + pad : t1.w - pad);
  vec2 page = vec2(m.x * em.x + m.z * em.y + t1.x, m.y * em.x + m.w * em.y + t1.y);
  gl_Position = sl_clip(sl_target_px(page), p0.xy);

  v_em = em;
  v_band = vec4(t2.z, t2.w, uintBitsToFloat(t3.x), uintBitsToFloat(t3.y));
  v_loc = uvec4(t3.z, t3.w, t4.x, t4.y);
  v_color = vec4(sl_rgb(t4.z), float(t4.z >> 24) / 255.0);
}
