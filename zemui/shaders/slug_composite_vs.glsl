// CompVS: the retained page image's rectangle on the window, 1:1.

out vec2 v_c;

void CompVS() {
  vec2 c = sl_corner(gl_VertexID);
  gl_Position = sl_clip(p2.xy + c * p2.zw, p3.xy);
  v_c = c;
}
