// Interface vertex shader. Compiled as GLSL 330 core: the program prepends the version line and
// the ZEMUI_SRGB_LINEAR / ZEMUI_NO_GRID macros.

layout(std140) uniform ZemFrame {
  vec2 fbSize;     // target size in pixels
  float scale;     // pixels per logical unit
  uint cellCount;  // grid cells uploaded this frame
  float winCorner; // window corner radius in pixels, 0 = square
};

layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_center;
layout(location = 2) in vec2 a_extent;
layout(location = 3) in float a_radius;
layout(location = 4) in float a_half_width;
layout(location = 5) in uint a_mode;
layout(location = 6) in vec4 a_color;
layout(location = 7) in vec2 a_texcoord;

out vec2 v_point;
out vec2 v_center;
out vec2 v_extent;
out float v_radius;
out float v_half_width;
flat out uint v_mode;
out vec4 v_color;
out vec2 v_texcoord;

void main() {
  vec2 px = a_position * scale;
  gl_Position = vec4(px.x / fbSize.x * 2.0 - 1.0, 1.0 - px.y / fbSize.y * 2.0, 0.0, 1.0);
  v_point = a_position;
  v_center = a_center;
  v_extent = a_extent;
  v_radius = a_radius;
  v_half_width = a_half_width;
  v_mode = a_mode;
  v_color = a_color;
  v_texcoord = a_texcoord;
}
