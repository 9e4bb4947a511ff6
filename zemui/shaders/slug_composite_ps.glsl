// CompPS: the p3.zw texels at the cache's top-left onto the quad p2 (x, y, width, height): one
// texel per window pixel, unfiltered, when the sizes agree; stretched, bilinear and kept off the
// texels beyond that block, while a zoom moves. The cache was drawn through the same top-left
// mapping as the window, which leaves its top row as the texture's last row.
// Inside the overlay's clip (p1: x0, y0, x1, y1 window pixels) a retained layer placed at p0
// (x, y, width, height) goes over the page texel in the same pass; both are premultiplied, and
// so is what leaves. The layer's image, like the cache, holds its top row last.

uniform sampler2D slCache;
uniform sampler2D slOverlay;

in vec2 v_c;
out vec4 o_color;

void CompPS() {
  vec4 c;
  if (p3.zw == p2.zw) {
    ivec2 t = ivec2(floor(v_c * p2.zw));
    t.y = textureSize(slCache, 0).y - 1 - t.y;
    c = texelFetch(slCache, t, 0);
  } else {
    vec2 size = vec2(textureSize(slCache, 0));
    vec2 u = clamp(v_c * p3.zw, vec2(0.5), p3.zw - 0.5);
    c = texture(slCache, vec2(u.x, size.y - u.y) / size);
  }
  vec2 f = vec2(gl_FragCoord.x, p3.y - gl_FragCoord.y);
  if (f.x >= p1.x && f.y >= p1.y && f.x < p1.z && f.y < p1.w) {
    vec2 u = (f - p0.xy) / p0.zw;
    vec4 o = texture(slOverlay, vec2(u.x, 1.0 - u.y));
    c = o + (1.0 - o.a) * c;
  }
  o_color = c;
}
