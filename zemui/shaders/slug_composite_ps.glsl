// CompPS: one cache texel per window pixel, no filtering. The cache was drawn through the same
// top-left mapping as the window, which leaves its top row as the texture's last row.

uniform sampler2D slCache;

in vec2 v_c;
out vec4 o_color;

void CompPS() {
  ivec2 t = ivec2(floor(v_c * p2.zw));
  t.y = textureSize(slCache, 0).y - 1 - t.y;
  o_color = texelFetch(slCache, t, 0);
}
