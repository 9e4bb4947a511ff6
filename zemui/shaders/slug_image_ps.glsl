// ImgPS: the premultiplied texel, filtered through the mip chain.

uniform sampler2D slImage;

in vec2 v_uv;
out vec4 o_color;

void ImgPS() {
  vec4 c = texture(slImage, v_uv);
#if SRGB_LINEAR
  // The texels are sRGB; a linear target would brighten them. Straighten, decode, premultiply.
  if (c.a > 0.0) {
    vec3 s = c.rgb / c.a;
    c.rgb = vec3(sl_linear(s.r), sl_linear(s.g), sl_linear(s.b)) * c.a;
  }
#endif
  o_color = c;
}
