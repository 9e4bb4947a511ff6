// Shared by every stage of the vector page programs. The program puts the version line and
// SRGB_LINEAR ahead of this text and a main() that calls the stage's entry point after it.
//
// Spaces: page points (y up) -> target pixels (y down, origin top-left) -> clip space. Every
// stage addresses its target top-left; the GL rectangles around the draws are converted once on
// the C side.

// Constants P (binding 1).
layout(std140) uniform SlugP {
  vec4 p0;  // target width px, target height px, page left px, page top px;
            // composite: overlay x, y, width, height px
  vec4 p1;  // pixels per point, page height pt, texture log2 width, first record of this run;
            // composite: overlay clip x0, y0, x1, y1 px
  vec4 p2;  // shape pass: least line width px, -, -, -; composite: destination x, y, width, height px
  vec4 p3;  // composite target width, height px
};

// Constants I (binding 2): the current image's unit square -> page space.
layout(std140) uniform SlugI {
  vec4 im0;  // m0, m1, m2, m3
  vec4 im1;  // m4, m5, the image's share of its texture across and down
};

// Corner of the 4-vertex strip: (0,0), (1,0), (0,1), (1,1).
vec2 sl_corner(int v) { return vec2(float(v & 1), float((v & 2) / 2)); }

vec2 sl_target_px(vec2 page) {
  return vec2(p0.z + page.x * p1.x, p0.w + (p1.y - page.y) * p1.x);
}

vec4 sl_clip(vec2 px, vec2 size) {
  return vec4(px.x / size.x * 2.0 - 1.0, 1.0 - px.y / size.y * 2.0, 0.0, 1.0);
}

float sl_linear(float c) {
  return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}

// Red, green, blue of a colour word (bytes 0-2), linear when the window blends linearly.
vec3 sl_rgb(uint word) {
  vec3 c = vec3(float(word & 255u), float((word >> 8) & 255u), float((word >> 16) & 255u)) / 255.0;
#if SRGB_LINEAR
  c = vec3(sl_linear(c.r), sl_linear(c.g), sl_linear(c.b));
#endif
  return c;
}

// How far a line record's end reaches past its end point, from its cap code and the drawn
// half-width hw: butt 0, round and square hw, continuing (3) no further than its cut.
float sl_reach(uint cap, float hw) { return cap == 1u || cap == 2u ? hw : 0.0; }
