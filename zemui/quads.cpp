// quads.cpp: the immediate-mode quad batch. Every drawing call appends one screen-aligned quad
// whose vertices carry the analytic description of its shape; the interface pixel shader turns
// that into antialiased coverage. Shape quads are padded by one logical unit (plus half the
// stroke) so that the one-pixel coverage ramp is never cut off.
#include <string.h>
#include <time.h>

#include "render_internal.h"
#include "shader_build.h"

uint8_t g_fill_rgba[4] = {0, 0, 0, 255};
uint8_t g_stroke_rgba[4] = {0, 0, 0, 255};
float g_line_width = 1.0f;

static void zem_rgba(uint8_t out[4], int rgb, int a) {
    out[0] = (uint8_t)((rgb >> 16) & 255);
    out[1] = (uint8_t)((rgb >> 8) & 255);
    out[2] = (uint8_t)(rgb & 255);
    out[3] = (uint8_t)(a < 0 ? 0 : a > 255 ? 255 : a);
}

void zemui_set_fill(int rgb) { zem_rgba(g_fill_rgba, rgb, 255); }
void zemui_set_fill_alpha(int rgb, int a) { zem_rgba(g_fill_rgba, rgb, a); }
void zemui_set_stroke(int rgb) { zem_rgba(g_stroke_rgba, rgb, 255); }
void zemui_set_stroke_alpha(int rgb, int a) { zem_rgba(g_stroke_rgba, rgb, a); }
void zemui_set_line_width(float w) { g_line_width = w; }

// The part of the interface shader a mode needs; the flush picks the variant that has them all.
static int zem_mode_feature(uint32_t mode) {
    switch (mode) {
    case ZEM_MODE_FILL_BOX:
    case ZEM_MODE_STROKE_BOX: return 0;
    case ZEM_MODE_FILL_ELLIPSE:
    case ZEM_MODE_STROKE_ELLIPSE: return ZEM_FEATURE_ELLIPSE;
    case ZEM_MODE_GLYPH: return ZEM_FEATURE_GLYPH;
    case ZEM_MODE_IMAGE: return ZEM_FEATURE_IMAGE;
    case ZEM_MODE_ICON: return ZEM_FEATURE_ICON;
    case ZEM_MODE_GRID: return ZEM_FEATURE_GRID;
    case ZEM_MODE_GLOW: return ZEM_FEATURE_GLOW;
    default: return ZEM_FEATURE_LINE;  // lines and every unlisted mode
    }
}

// Appends one quad; uv gives the texture coordinate of each corner in the vertex order top-left,
// top-right, bottom-left, bottom-right.
void zem_push_quad_uv(const ZemVertex* shape, float x, float y, float w, float h, const float uv[4][2]) {
    // Icons and grids cost the most per pixel, and every pixel of a batch pays for every mode in
    // it: they are drawn in runs of their own so that large quads never carry their cost.
    const int costly = ZEM_FEATURE_ICON | ZEM_FEATURE_GRID;
    int feature = zem_mode_feature(shape->mode);
    if (g_render.vert_count >= ZEM_BATCH_VERTS ||
        (g_render.vert_count > 0 && !(g_render.batch_features & costly) != !(feature & costly)))
        zem_flush();
    g_render.batch_features |= feature;
    ZemVertex* v = g_render.verts + g_render.vert_count;
    const float px[4] = {x, x + w, x, x + w};
    const float py[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; i++) {
        v[i] = *shape;
        v[i].pos[0] = px[i];
        v[i].pos[1] = py[i];
        v[i].uv[0] = uv[i][0];
        v[i].uv[1] = uv[i][1];
    }
    g_render.vert_count += 4;
    zem_layer_ink(x, y, w, h);
}

uint32_t zem_pack_rgba(const uint8_t rgba[4]) {
    return rgba[0] | (uint32_t)rgba[1] << 8 | (uint32_t)rgba[2] << 16 | (uint32_t)rgba[3] << 24;
}

static ZemVertex zem_shape(int mode, float cx, float cy, float ex, float ey, float radius, float half_width,
                           uint32_t colour) {
    ZemVertex s;
    memset(&s, 0, sizeof(s));
    s.center[0] = cx, s.center[1] = cy;
    s.extent[0] = ex, s.extent[1] = ey;
    s.radius = radius;
    s.half_width = half_width;
    s.mode = (uint32_t)mode;
    for (int i = 0; i < 4; i++) s.color[i] = ((colour >> (8 * i)) & 255) / 255.0f;
    return s;
}

static const float ZEM_UV_NONE[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};

void zem_push_shape(int mode, float x, float y, float w, float h, float cx, float cy, float ex, float ey,
                    float radius, float half_width, uint32_t colour) {
    ZemVertex s = zem_shape(mode, cx, cy, ex, ey, radius, half_width, colour);
    zem_push_quad_uv(&s, x, y, w, h, ZEM_UV_NONE);
}

void zem_push_text_quad(float x, float y, float w, float h, float left, float top, float right, float bottom,
                        uint32_t colour) {
    ZemVertex s = zem_shape(ZEM_MODE_GLYPH, 0, 0, 0, 0, 0, 0, colour);
    const float uv[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    zem_push_quad_uv(&s, x, y, w, h, uv);
}

// Radius clamped to half the shorter side (integer halving), at least 0.
static int zem_box_radius(int w, int h, int r) {
    int half = (w < h ? w : h) / 2;
    int out = r < half ? r : half;
    return out < 0 ? 0 : out;
}

static void zem_filled_box(int mode, int x, int y, int w, int h, int radius) {
    zem_push_shape(mode, x - 1.0f, y - 1.0f, w + 2.0f, h + 2.0f, x + w / 2.0f, y + h / 2.0f, w / 2.0f,
                   h / 2.0f, (float)radius, 0, zem_pack_rgba(g_fill_rgba));
}

static void zem_stroked_box(int mode, int x, int y, int w, int h, int radius) {
    float hw = g_line_width / 2;
    float p = 1 + hw;
    zem_push_shape(mode, x - p, y - p, w + 2 * p, h + 2 * p, x + w / 2.0f, y + h / 2.0f, w / 2.0f, h / 2.0f,
                   (float)radius, hw, zem_pack_rgba(g_stroke_rgba));
}

void zemui_fill_rect(int x, int y, int w, int h) { zem_filled_box(ZEM_MODE_FILL_BOX, x, y, w, h, 0); }

void zemui_stroke_rect(int x, int y, int w, int h) { zem_stroked_box(ZEM_MODE_STROKE_BOX, x, y, w, h, 0); }

// A sweep turns once every 1.6 s on the monotonic clock.
static float zem_sweep_phase(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    long long ms = (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
    return (float)(ms % 1600) / 1600.0f;
}

// Glow: r packs the corner radius (low byte), the glow depth (second byte, 0 meaning 1) and
// the sweep (bit 17).
static void zem_glow_rect(int x, int y, int w, int h, int r) {
    if (w < 1 || h < 1) return;
    int radius = zem_box_radius(w, h, r & 255);
    int depth = (r >> 8) & 255;
    ZemVertex s = zem_shape(ZEM_MODE_GLOW, x + w / 2.0f, y + h / 2.0f, w / 2.0f, h / 2.0f, (float)radius,
                            (float)(depth ? depth : 1), zem_pack_rgba(g_fill_rgba));
    float t = (r & 131072) ? zem_sweep_phase() : 0.0f;
    float v = (r & 131072) ? 1.0f : 0.0f;
    const float uv[4][2] = {{t, v}, {t, v}, {t, v}, {t, v}};
    zem_push_quad_uv(&s, x - 1.0f, y - 1.0f, w + 2.0f, h + 2.0f, uv);
}

void zemui_fill_rounded_rect(int x, int y, int w, int h, int r) {
    if (r >= 65536) {
        zem_glow_rect(x, y, w, h, r);
        return;
    }
    zem_filled_box(ZEM_MODE_FILL_BOX, x, y, w, h, zem_box_radius(w, h, r));
}

void zemui_stroke_rounded_rect(int x, int y, int w, int h, int r) {
    zem_stroked_box(ZEM_MODE_STROKE_BOX, x, y, w, h, zem_box_radius(w, h, r));
}

void zemui_fill_ellipse(int x, int y, int w, int h) { zem_filled_box(ZEM_MODE_FILL_ELLIPSE, x, y, w, h, 0); }

void zemui_stroke_ellipse(int x, int y, int w, int h) {
    zem_stroked_box(ZEM_MODE_STROKE_ELLIPSE, x, y, w, h, 0);
}

void zemui_draw_line(int x0, int y0, int x1, int y1) {
    float hw = g_line_width / 2;
    float p = 1 + hw;
    float left = (float)(x0 < x1 ? x0 : x1), right = (float)(x0 < x1 ? x1 : x0);
    float top = (float)(y0 < y1 ? y0 : y1), bottom = (float)(y0 < y1 ? y1 : y0);
    zem_push_shape(ZEM_MODE_LINE, left - p, top - p, right - left + 2 * p, bottom - top + 2 * p, (float)x0,
                   (float)y0, (float)x1, (float)y1, 0, hw, zem_pack_rgba(g_stroke_rgba));
}

int zemui_draw_icon(int icon, int x, int y, int w, int h) {
    if (icon < 11 || icon > 30 || w <= 0 || h <= 0) return 0;
    float s = w / 24.0f;
    if (s < 0.5f) s = 0.5f;
    float p = 1 + s;
    zem_push_shape(ZEM_MODE_ICON, x - p, y - p, w + 2 * p, h + 2 * p, x + w / 2.0f, y + h / 2.0f, w / 2.0f,
                   h / 2.0f, (float)icon, s, zem_pack_rgba(g_stroke_rgba));
    return 1;
}

// ---- frame seams ------------------------------------------------------------------------------

void zem_render_begin_frame(int fb_w, int fb_h, float scale, float dpi_scale, float win_corner_px) {
    g_render.view_w = fb_w;
    g_render.view_h = fb_h;
    g_render.scale = scale > 0 ? scale : 1.0f;
    g_render.dpi_scale = dpi_scale > 0 ? dpi_scale : 1.0f;
    g_render.win_corner = win_corner_px;
    g_render.quads_last = g_render.quads_frame;
    g_render.grids_last = g_render.grids_frame;
    g_render.draws_last = g_render.draws_frame;
    g_render.quads_frame = g_render.grids_frame = g_render.draws_frame = 0;
    g_render.vert_count = 0;
    g_render.batch_features = 0;
    g_render.bound_atlas = -1;
    g_render.bound_image = 0;
    zem_clip_reset();
}

// The frame loop's seam: the window's size, scale and corner for this frame.
void zem_renderer_begin_frame(void) {
    float corner = g_borderless && !zem_window_maximized_by_system() ? g_corner_px : 0.0f;
    zem_render_begin_frame(g_view_w, g_view_h, zem_scale(), g_dpi_scale, corner);
}

int zemui_frame_quads(void) { return g_render.quads_last; }
int zemui_frame_content_quads(void) { return g_render.quads_last; }
int zemui_frame_grids(void) { return g_render.grids_last; }
