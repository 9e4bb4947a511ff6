// layer.cpp: retained layers. The immediate primitives draw into an offscreen image between
// zemui_layer_begin and zemui_layer_end, and zemui_layer_draw puts that image on the target with
// one quad. What stays the same from frame to frame is then drawn once: a software renderer
// pays for every pixel of every shape each frame, and hundreds of translucent fills and labels
// cost it more than the page itself.
//
// The image holds premultiplied colour: it starts transparent and every draw blends into it
// with the renderer's usual factors, which leave colour times coverage in the image. It goes on
// the target with (one, one minus alpha), the same result as drawing the shapes there directly
// up to the rounding of 8-bit channels.
#include <math.h>
#include <string.h>

#include <epoxy/gl.h>

#include "rect.h"
#include "render_internal.h"

struct ZemLayer {
    unsigned tex, fbo;
    int px_w, px_h;  // image size in pixels
    int w, h;        // logical size it was made for
    // What was drawn into it covers at most this box (logical units, layer coordinates; empty
    // when nothing was): only that much is put on the target.
    float ink_x0, ink_y0, ink_x1, ink_y1;
};

static ZemLayer g_layers[ZEM_LAYERS];
static ZemLayer* g_drawing;  // the layer between zemui_layer_begin and _end

// What the frame's target was while a layer is being drawn.
static struct {
    int active;
    unsigned fbo;
    int view_w, view_h;
    float win_corner;
    int clip[ZEM_CLIP_MAX][4];
    int clip_depth;
} g_outer;

static void zem_layer_free(ZemLayer* l) {
    if (l->fbo) glDeleteFramebuffers(1, &l->fbo);
    if (l->tex) glDeleteTextures(1, &l->tex);
    memset(l, 0, sizeof(*l));
}

void zem_layers_release(void) {
    for (ZemLayer& l : g_layers) zem_layer_free(&l);
    g_outer.active = 0;
}

// Makes the image and its framebuffer for px_w x px_h; 0 or -1.
static int zem_layer_make(ZemLayer* l, int px_w, int px_h) {
    if (l->tex && l->px_w == px_w && l->px_h == px_h) return 0;
    zem_layer_free(l);
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (px_w > max_size || px_h > max_size) return -1;
    // One texel per target pixel: at the integer offsets the layer is put at, any filter copies it.
    l->tex = zem_gl_texture(GL_RGBA8, px_w, px_h, GL_RGBA, GL_UNSIGNED_BYTE, nullptr,
                            ZEM_TEX_NEAREST | ZEM_TEX_CLAMP);
    if (!l->tex) return -1;
    GLint outer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &outer);
    glGenFramebuffers(1, &l->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, l->fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l->tex, 0);
    int ok = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
             glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)outer);
    if (!ok) {
        zem_layer_free(l);
        return -1;
    }
    l->px_w = px_w, l->px_h = px_h;
    return 0;
}

int zemui_layer_begin(int id, int w, int h) {
    // In the sRGB-linear mode the image would hold linear values that the image mode decodes
    // again: such targets draw directly.
    if (id < 0 || id >= ZEM_LAYERS || w <= 0 || h <= 0 || g_outer.active || !g_render.ready ||
        zem_srgb_linear_enabled())
        return -1;
    ZemLayer* l = &g_layers[id];
    float s = g_render.scale;
    if (zem_layer_make(l, (int)lroundf(w * s), (int)lroundf(h * s)) != 0) return -1;
    l->w = w, l->h = h;
    l->ink_x0 = l->ink_y0 = 1e30f;
    l->ink_x1 = l->ink_y1 = -1e30f;
    zem_flush();
    g_drawing = l;
    g_outer.active = 1;
    g_outer.fbo = g_render.target_fbo;
    g_outer.view_w = g_render.view_w, g_outer.view_h = g_render.view_h;
    g_outer.win_corner = g_render.win_corner;
    memcpy(g_outer.clip, g_render.clip, sizeof(g_outer.clip));
    g_outer.clip_depth = g_render.clip_depth;
    g_render.target_fbo = l->fbo;
    g_render.view_w = l->px_w, g_render.view_h = l->px_h;
    g_render.win_corner = 0;  // the window's rounded corners are cut when the layer goes on it
    g_render.clip_depth = 0;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, l->fbo);
    glDisable(GL_SCISSOR_TEST);  // the whole image is cleared
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return 0;
}

void zemui_layer_end(void) {
    if (!g_outer.active) return;
    zem_flush();
    g_render.target_fbo = g_outer.fbo;
    g_render.view_w = g_outer.view_w, g_render.view_h = g_outer.view_h;
    g_render.win_corner = g_outer.win_corner;
    memcpy(g_render.clip, g_outer.clip, sizeof(g_outer.clip));
    g_render.clip_depth = g_outer.clip_depth;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_render.target_fbo);
    g_outer.active = 0;
    g_drawing = nullptr;
}

void zem_layer_ink(float x, float y, float w, float h) {
    ZemLayer* l = g_drawing;
    if (!l) return;
    if (x < l->ink_x0) l->ink_x0 = x;
    if (y < l->ink_y0) l->ink_y0 = y;
    if (x + w > l->ink_x1) l->ink_x1 = x + w;
    if (y + h > l->ink_y1) l->ink_y1 = y + h;
}

unsigned zem_layer_texture(int id) {
    if (id < 0 || id >= ZEM_LAYERS || g_outer.active) return 0;
    return g_layers[id].tex;
}

void zemui_layer_draw(int id, int x, int y) {
    if (id >= 0 && id < ZEM_LAYERS) zemui_layer_draw_sized(id, x, y, g_layers[id].w, g_layers[id].h);
}

// The part of the layer placed at x, y, w, h that holds ink, on the target's whole pixels
// (logical units); 0 when none does.
static int ink_box(const ZemLayer* l, int x, int y, int w, int h, ZemRect* out) {
    if (!(l->ink_x1 > l->ink_x0) || !(l->ink_y1 > l->ink_y0)) return 0;
    float sx = (float)w / l->w, sy = (float)h / l->h;
    int x0 = (int)floorf(x + l->ink_x0 * sx), y0 = (int)floorf(y + l->ink_y0 * sy);
    int x1 = (int)ceilf(x + l->ink_x1 * sx), y1 = (int)ceilf(y + l->ink_y1 * sy);
    ZemRect r = zem_rect_meet(ZemRect{x0, y0, x1 - x0, y1 - y0}, ZemRect{x, y, w, h});
    if (r.w <= 0 || r.h <= 0) return 0;
    *out = r;
    return 1;
}

// One quad of the layer placed at x, y, w, h covering part r of it.
static void layer_quad(int x, int y, int w, int h, ZemRect r) {
    ZemVertex s;
    memset(&s, 0, sizeof(s));
    s.center[0] = x + w / 2.0f, s.center[1] = y + h / 2.0f;
    s.extent[0] = w / 2.0f, s.extent[1] = h / 2.0f;
    s.mode = ZEM_MODE_IMAGE;
    for (int i = 0; i < 4; i++) s.color[i] = 1.0f;
    // The image's first row is the bottom of what was drawn (the quads map top-left the way the
    // window does), so the top of the quad reads the last row.
    float u0 = (float)(r.x - x) / w, u1 = (float)(r.x + r.w - x) / w;
    float v0 = 1.0f - (float)(r.y - y) / h, v1 = 1.0f - (float)(r.y + r.h - y) / h;
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    zem_push_quad_uv(&s, (float)r.x, (float)r.y, (float)r.w, (float)r.h, uv);
}

void zemui_layer_draw_sized(int id, int x, int y, int w, int h) {
    zemui_layer_draw_outside(id, x, y, w, h, nullptr);
}

void zemui_layer_draw_outside(int id, int x, int y, int w, int h, const int hole[4]) {
    if (id < 0 || id >= ZEM_LAYERS || g_outer.active || w <= 0 || h <= 0) return;
    const ZemLayer* l = &g_layers[id];
    ZemRect ink;
    if (!l->tex || !ink_box(l, x, y, w, h, &ink)) return;
    // What is left of the ink box around the hole: the bands above and below it, then the parts
    // left and right of it between them.
    ZemRect parts[4];
    int n = 0;
    ZemRect in = hole ? zem_rect_meet(ink, ZemRect{hole[0], hole[1], hole[2], hole[3]}) : ZemRect{0, 0, 0, 0};
    if (in.w <= 0 || in.h <= 0) {
        parts[n++] = ink;
    } else {
        int ix1 = ink.x + ink.w, iy1 = ink.y + ink.h, hx1 = in.x + in.w, hy1 = in.y + in.h;
        if (in.y > ink.y) parts[n++] = ZemRect{ink.x, ink.y, ink.w, in.y - ink.y};
        if (hy1 < iy1) parts[n++] = ZemRect{ink.x, hy1, ink.w, iy1 - hy1};
        if (in.x > ink.x) parts[n++] = ZemRect{ink.x, in.y, in.x - ink.x, in.h};
        if (hx1 < ix1) parts[n++] = ZemRect{hx1, in.y, ix1 - hx1, in.h};
    }
    if (!n) return;
    zem_flush();
    zem_pipeline_bind_image(l->tex);
    g_render.premultiplied = 1;
    for (int i = 0; i < n; i++) layer_quad(x, y, w, h, parts[i]);
    zem_flush();
    g_render.premultiplied = 0;
    zem_pipeline_bind_image(0);
}
