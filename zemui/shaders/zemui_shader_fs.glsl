// Interface pixel shader: one analytic shape per quad, antialiased by its signed distance with a
// one-pixel ramp (0.5 + distance x scale). Compiled as GLSL 330 core after the version line, the
// ZEMUI_SRGB_LINEAR (1 or 0) and optional ZEMUI_NO_GRID macros, and zemui_icons.
//
// A software rasteriser evaluates every branch for every pixel, so the renderer also builds
// variants without the modes a batch does not hold and draws each batch with the smallest one.
// ZEM_WITH_ELLIPSE, _LINE, _GLYPH, _IMAGE, _ICON, _GRID and _GLOW are always defined, 1 or 0;
// rounded boxes are always in.

#if defined(ZEMUI_NO_GRID)
#define ZEM_GRID 0
#else
#define ZEM_GRID ZEM_WITH_GRID
#endif

layout(std140) uniform ZemFrame {
  vec2 fbSize;
  float scale;
  uint cellCount;
  float winCorner;
};

uniform sampler2D atlasTex;  // unit 0: the bound font atlas, coverage in red
uniform sampler2D imageTex;  // unit 2: the bound image
#if ZEM_GRID
uniform usamplerBuffer gridCells;  // unit 1: three words a cell (flags, foreground, background)
#endif

in vec2 v_point;
in vec2 v_center;
in vec2 v_extent;
in float v_radius;
in float v_half_width;
flat in uint v_mode;
in vec4 v_color;
in vec2 v_texcoord;

out vec4 o_color;

float zem_saturate(float x) { return clamp(x, 0.0, 1.0); }

// Blending happens in linear light in this mode (the target is an sRGB framebuffer), so colours
// given in sRGB are decoded first. The same curve converts the clear colour on the CPU.
vec3 zem_linear(vec3 c) {
#if ZEMUI_SRGB_LINEAR
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
#else
  return c;
#endif
}

// Linear blending thins dark text on light ground; thicken coverage by the foreground's darkness.
float zem_glyph_coverage(float c, vec3 fg) {
#if ZEMUI_SRGB_LINEAR
  float lum = dot(fg, vec3(0.2126, 0.7152, 0.0722));
  return zem_saturate(c + c * (1.0 - c) * 0.4 * (1.0 - lum));
#else
  return c;
#endif
}

float zem_fill_cover(float d) { return zem_saturate(-d * scale + 0.5); }
float zem_band_cover(float d) { return zem_saturate((v_half_width - abs(d)) * scale + 0.5); }

float sd_ellipse(vec2 p, vec2 h) {
  return (length(p / max(h, vec2(0.00001))) - 1.0) * min(h.x, h.y);
}

// Segment ab with butt ends and half width hw, p relative to the segment's midpoint.
float sd_butt_segment(vec2 p, vec2 a, vec2 b, float hw) {
  float len = length(b - a);
  // a zero-length segment keeps a direction so that it stays a sliver, not the whole quad
  vec2 d = len > 0.00001 ? (b - a) / len : vec2(1.0, 0.0);
  vec2 l = vec2(dot(p, d), dot(p, vec2(-d.y, d.x)));
  return sd_box_plain(l, vec2(len * 0.5, hw));
}

vec3 zem_rgb_from_word(uint w) {
  return vec3(float((w >> 16) & 255u), float((w >> 8) & 255u), float(w & 255u)) / 255.0;
}

#if ZEM_GRID
// Coverage of the glyph in atlas slot `slot` at position `at` inside its cell.
float zem_grid_glyph(uint slot, vec2 at) {
  vec2 tile = max(v_texcoord, vec2(1.0));
  float baseline = v_color.r * 255.0;
  float atlas_scale = v_color.g * 4.0;
  vec2 atlas_size = vec2(textureSize(atlasTex, 0));
  int columns = max(int(floor(atlas_size.x / tile.x)), 1);
  vec2 origin = vec2(float(int(slot) % columns), float(int(slot) / columns)) * tile;
  vec2 t = vec2(at.x, at.y - baseline) * atlas_scale;
  if (t.x < 0.0 || t.y < 0.0 || t.x >= tile.x || t.y >= tile.y) return 0.0;
  return textureLod(atlasTex, (origin + t) / atlas_size, 0.0).r;
}

vec4 zem_grid(vec2 rel) {
  vec2 pitch = max(v_extent, vec2(1.0));
  int columns = max(int(v_radius), 1);
  int col = clamp(int(floor(rel.x / pitch.x)), 0, columns - 1);
  int row = max(int(floor(rel.y / pitch.y)), 0);
  int idx = int(v_half_width) + row * columns + col;
  if (idx < 0 || idx >= int(cellCount)) return vec4(0.0);
  uint flags = texelFetch(gridCells, idx * 3).r;
  vec3 fg = zem_linear(zem_rgb_from_word(texelFetch(gridCells, idx * 3 + 1).r));
  vec3 color = zem_linear(zem_rgb_from_word(texelFetch(gridCells, idx * 3 + 2).r));
  vec2 in_cell = rel - vec2(float(col), float(row)) * pitch;
  if ((flags & 0x10000u) != 0u && idx > 0) {
    uint left = texelFetch(gridCells, idx * 3 - 3).r;
    vec3 left_fg = zem_linear(zem_rgb_from_word(texelFetch(gridCells, idx * 3 - 2).r));
    if ((left & 0x800u) != 0u) {
      float cover = zem_grid_glyph(left & 0x7FFu, in_cell + vec2(pitch.x, 0.0));
      float c = zem_glyph_coverage(cover, left_fg);
      color = mix(color, left_fg, c);
    }
  }
  if ((flags & 0x800u) != 0u) {
    color = mix(color, fg, zem_glyph_coverage(zem_grid_glyph(flags & 0x7FFu, in_cell), fg));
  }
  float thick = max(1.0 / scale, 1.0);
  if ((flags & 0x4000u) != 0u && in_cell.y >= pitch.y - thick) color = fg;
  float mid = floor(pitch.y * 0.5);
  if ((flags & 0x8000u) != 0u && in_cell.y >= mid && in_cell.y < mid + thick) color = fg;
  return vec4(color, 1.0);
}
#endif

void main() {
  vec3 base = zem_linear(v_color.rgb);
  vec3 rgb = base;
  vec2 p = v_point - v_center;
  float alpha;

  if (v_mode == 0u || v_mode == 1u) {
    float d = sd_round_box(p, v_extent, v_radius);
    alpha = v_color.a * (v_mode == 0u ? zem_fill_cover(d) : zem_band_cover(d));
#if ZEM_WITH_ELLIPSE
  } else if (v_mode == 2u || v_mode == 3u) {
    float d = sd_ellipse(p, v_extent);
    alpha = v_color.a * (v_mode == 2u ? zem_fill_cover(d) : zem_band_cover(d));
#endif
#if ZEM_WITH_GLYPH
  } else if (v_mode == 5u) {
    float c = textureLod(atlasTex, v_texcoord, 0.0).r;
    alpha = v_color.a * zem_glyph_coverage(c, base);
#endif
#if ZEM_WITH_IMAGE
  } else if (v_mode == 13u) {
    vec4 t = textureLod(imageTex, v_texcoord, 0.0);
    rgb = zem_linear(t.rgb);
    alpha = t.a * v_color.a;
#endif
#if ZEM_WITH_GLOW
  } else if (v_mode == 12u) {
    float gd = sd_round_box(p, v_extent, v_radius);
    float inside = zem_saturate(-gd * scale + 0.5);
    float depth = -gd;
    float shade = zem_saturate(1.0 - depth / max(v_half_width, 0.001));
    float rim = 1.0 - smoothstep(0.75, 1.25, depth);
    if (v_texcoord.y > 0.5) {
      vec2 sp = p / max(v_extent, vec2(1.0));
      float angle = atan(sp.y, sp.x) / (2.0 * ZEM_PI) + 0.5;
      float dd = abs(fract(angle - v_texcoord.x + 0.5) - 0.5);
      float band = 1.0 - smoothstep(0.0, 0.2, dd);
      rgb = mix(base, vec3(1.0), band * rim * 0.95);
    }
    alpha = max(shade * shade * v_color.a, rim) * inside;
#endif
#if ZEM_WITH_ICON
  } else if (v_mode == 10u) {
    float unit = max(v_extent.x, 0.00001);
    vec2 d = zem_icon(int(round(v_radius)), p / unit);
    float stroke = zem_saturate((v_half_width - d.x * unit) * scale + 0.5);
    float fill = zem_saturate(-d.y * unit * scale + 0.5);
    alpha = v_color.a * max(stroke, fill);
#endif
#if ZEM_GRID
  } else if (v_mode == 11u) {
    vec4 g = zem_grid(p);
    rgb = g.rgb;
    alpha = g.a;
#endif
  } else {
#if ZEM_WITH_LINE
    vec2 mid = (v_center + v_extent) * 0.5;
    float d = sd_butt_segment(v_point - mid, v_center, v_extent, v_half_width);
    alpha = v_color.a * zem_fill_cover(d);
#else
    alpha = 0.0;  // a batch drawn by this variant holds no such quad
#endif
  }

  if (winCorner > 0.5) {
    vec2 h = fbSize * 0.5;
    vec2 q = abs(gl_FragCoord.xy - h) - (h - winCorner);
    float dw = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - winCorner;
    alpha *= zem_saturate(0.5 - dw);
  }
  o_color = vec4(rgb, alpha);
}
