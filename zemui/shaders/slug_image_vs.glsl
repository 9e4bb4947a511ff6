// ImgVS: the image's unit square placed on the page; its first pixel row is the top edge, and
// its texels the top left part of its padded texture.

out vec2 v_uv;

void ImgVS() {
  vec2 c = sl_corner(gl_VertexID);
  vec2 page = vec2(im0.x * c.x + im0.z * c.y + im1.x, im0.y * c.x + im0.w * c.y + im1.y);
  gl_Position = sl_clip(sl_target_px(page), p0.xy);
  v_uv = vec2(c.x, 1.0 - c.y) * im1.zw;
}
