// render_internal.h: the quad renderer's state, shared by the files that implement it
// (quads, quad_pipeline, clip, quad_images) and by the text code that feeds it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "zem.h"
#include "zemui_draw.h"

// The frame loop's renderer seam (zem.h: zem_renderer_init, zem_renderer_begin_frame,
// zem_push_shape, zem_flush, zem_sync_atlas_textures, zem_srgb_linear_enabled) is implemented
// over these, which tests drive directly with a target of their own.

// Compiles the interface shader and creates the pipeline objects on the current context. Prints
// the compile-error lines; returns 0 or -1.
int zem_render_init(void);
// Releases what zem_render_init, the atlas textures and the image slots made, and forgets the
// sRGB switch so that the next init reads it again. The context must still be current.
void zem_render_shutdown(void);
// Starts a frame on a target of fb_w x fb_h pixels: scale = pixels per logical unit, dpi_scale =
// the display scale alone (atlases round it), win_corner_px = the corner radius the shader cuts
// (0 = square).
void zem_render_begin_frame(int fb_w, int fb_h, float scale, float dpi_scale, float win_corner_px);
// Framebuffer object the renderer draws into; 0 (the default) is the window.
void zem_render_set_target_framebuffer(unsigned int fbo);
// Glyph quad whose texture coordinates run from (left, top) to (right, bottom); colour packed
// R | G<<8 | B<<16 | A<<24 as for zem_push_shape.
void zem_push_text_quad(float x, float y, float w, float h, float left, float top, float right, float bottom,
                        uint32_t colour);
uint32_t zem_pack_rgba(const uint8_t rgba[4]);

enum {
    ZEM_MODE_FILL_BOX = 0,
    ZEM_MODE_STROKE_BOX = 1,
    ZEM_MODE_FILL_ELLIPSE = 2,
    ZEM_MODE_STROKE_ELLIPSE = 3,
    ZEM_MODE_LINE = 4,
    ZEM_MODE_GLYPH = 5,
    ZEM_MODE_ICON = 10,
    ZEM_MODE_GRID = 11,
    ZEM_MODE_GLOW = 12,
    ZEM_MODE_IMAGE = 13,
};

// One vertex of the interface shader: 15 four-byte fields, the layout the shader's attributes
// read at stride 60.
struct ZemVertex {
    float pos[2];      // corner, logical units
    float center[2];   // shape centre (lines: first endpoint)
    float extent[2];   // half size (lines: second endpoint)
    float radius;      // corner radius (icons: icon number; grids: columns)
    float half_width;  // half stroke (icons: stroke; glows: depth; grids: first cell)
    uint32_t mode;
    float color[4];
    float uv[2];
};
static_assert(sizeof(ZemVertex) == 60, "the shader reads 60-byte vertices");

enum {
    ZEM_BATCH_QUADS = 4096,
    ZEM_BATCH_VERTS = ZEM_BATCH_QUADS * 4,
    ZEM_CLIP_MAX = 32,
    ZEM_IMAGE_SLOTS = 32,
    ZEM_LAYERS = 4,
    ZEM_GRID_WORDS = 196608,
};

struct ZemRender {
    // pipeline (made once by zem_render_init)
    int ready;
    unsigned program, vao, vbo, ibo, ubo, sampler;  // program: the one with every mode
    unsigned variants[128];       // by feature set (shader_build.h), built on first use; 0 = not yet
    int batch_features;           // costly modes among the queued quads
    unsigned grid_buf, grid_tex;  // texture buffer of the grid cells, 0 when grids are off
    int grid_shader;              // the pixel shader was compiled with the grid mode
    unsigned target_fbo;

    // frame
    int view_w, view_h;  // target size in pixels, 0 until the first frame
    float scale, dpi_scale, win_corner;

    ZemVertex verts[ZEM_BATCH_VERTS];
    int vert_count;
    int clip[ZEM_CLIP_MAX][4];  // x, y, w, h in logical units
    int clip_depth;
    int bound_atlas;       // font atlas record bound to the glyph unit, -1 = none
    unsigned bound_image;  // image texture for the next draw, 0 = none
    int premultiplied;     // the next draw's colour is premultiplied by its alpha (layers)

    int quads_frame, quads_last;
    int grids_frame, grids_last;
    int draws_frame, draws_last;  // draw calls, so tests can see where the batch was cut
};

extern ZemRender g_render;
extern uint8_t g_fill_rgba[4];
extern uint8_t g_stroke_rgba[4];
extern float g_line_width;

// quads.cpp
// Appends one quad with a texture coordinate per corner (top-left, top-right, bottom-left,
// bottom-right); the shape fields come from *shape.
void zem_push_quad_uv(const ZemVertex* shape, float x, float y, float w, float h, const float uv[4][2]);

// clip.cpp
void zem_clip_reset(void);
// Scissor of the current clip in pixels from the top-left: left, top, width, height.
void zem_clip_scissor_px(int out[4]);

// quad_pipeline.cpp
void zem_pipeline_bind_image(unsigned texture);

// layer.cpp
void zem_layers_release(void);
// Widens the ink box of the layer being drawn (if any) by a quad (logical units).
void zem_layer_ink(float x, float y, float w, float h);
// The layer's image, 0 when there is none or a layer is being drawn.
unsigned zem_layer_texture(int id);

// quad_images.cpp
// Parses a binary PPM held in memory. Returns 0 and the size and the first RGB byte, or -1.
int zem_ppm_parse(const uint8_t* data, size_t size, int* w, int* h, const uint8_t** rgb);
void zem_images_release(void);

// font_atlas.cpp
void zem_atlas_textures_release(void);
// Texture of atlas record i, 0 when it has none yet.
unsigned zem_atlas_texture(int i);

// sRGB decoding of the clear colour, the same curve as zem_linear in zemui_shader_fs.
float zem_srgb_to_linear(float c);
// Draw calls issued in the previous frame.
int zem_render_draws_last(void);
