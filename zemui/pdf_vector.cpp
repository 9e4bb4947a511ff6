// The vector page on the window: each frame either draws the page straight onto the window or
// keeps a retained page image (the visible part plus a margin, drawn once) and composites it
// 1:1, so a frame with an unchanged view costs one quad and a pan draws only the strips that
// come into view. A new upload changes g_sl_gen, which the image's record no longer matches.
#include "pdf_vector.h"
#include "render_internal.h"
#include "zemui.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stdlib.h>

SlCacheRec g_sl_ct;
static unsigned g_sl_c[2], g_sl_cfb[2];  // the two images and their framebuffers
static int g_sl_cw, g_sl_ch;
static int g_sl_cur;           // index of the image that holds g_sl_ct
static int g_sl_nocache = -1;  // ZEMUI_PDF_NOCACHE, read once

static int sl_nocache(void) {
    if (g_sl_nocache < 0) {
        const char* v = getenv("ZEMUI_PDF_NOCACHE");
        g_sl_nocache = v && v[0] == '1';
    }
    return g_sl_nocache;
}

// [SECTION] Cache textures ----------------------------------------------------------------------

static void sl_targets_release(void) {
    glDeleteFramebuffers(2, g_sl_cfb);
    glDeleteTextures(2, g_sl_c);
    g_sl_c[0] = g_sl_c[1] = g_sl_cfb[0] = g_sl_cfb[1] = 0;
    g_sl_cw = g_sl_ch = 0;
}

int sl_targets(int w, int h) {
    if (g_sl_c[0] && g_sl_cw == w && g_sl_ch == h) return 1;
    sl_targets_release();
    g_sl_ct.valid = 0;
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    int ok = 1;
    for (int i = 0; i < 2 && ok; i++) {
        // Read back texel for texel: one level, no filtering.
        g_sl_c[i] = zem_gl_texture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, nullptr, ZEM_TEX_NEAREST);
        if (!g_sl_c[i]) {
            ok = 0;
            break;
        }
        glGenFramebuffers(1, &g_sl_cfb[i]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_sl_cfb[i]);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_sl_c[i], 0);
        ok = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
             glGetError() == GL_NO_ERROR;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)draw);
    if (!ok) {
        sl_targets_release();
        return 0;
    }
    g_sl_cw = w;
    g_sl_ch = h;
    return 1;
}

// [SECTION] Frame -------------------------------------------------------------------------------

static int sl_has_content(void) { return g_sl_count > 0 || g_sl_nlines > 0 || g_sl_nimg > 0; }

static void sl_draw_rect_in(ZemRect r, int dx, int dy) {
    sl_draw_scissored(r.x + dx, r.y + dy, r.x + dx + r.w, r.y + dy + r.h);
}

// Brings the retained image up to the plan: a fresh clear, the reusable overlap copied from the
// current image, the rest drawn; the drawn image becomes current.
static void sl_render_cache(const SlCachePlan* p) {
    int to = 1 - g_sl_cur;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_sl_cfb[to]);
    // glClear obeys the scissor; the whole image must go.
    glDisable(GL_SCISSOR_TEST);
    const float clear[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, clear);
    const ZemRect& r = p->r;
    if (p->reuse) {
        const ZemRect &ov = p->overlap, &old = g_sl_ct.r;
        sl_copy(g_sl_cfb[g_sl_cur], g_sl_cfb[to], g_sl_ch, ov.x - old.x, ov.y - old.y, ov.x - r.x, ov.y - r.y,
                ov.w, ov.h);
    }
    sl_bind_slug(g_sl_cfb[to], g_sl_cw, g_sl_ch, -r.x, -r.y, p->s);
    for (int i = 0; i < p->nstrips; i++) sl_draw_rect_in(p->strips[i], -r.x, -r.y);
    sl_unbind_slug();
    if (p->reuse)
        zem_tlog("slug cache: strips %dx%d + %dx%d", r.w - p->overlap.w, p->overlap.h, r.w,
                 r.h - p->overlap.h);
    else
        zem_tlog("slug cache: full %dx%d", r.w, r.h);
    g_sl_cur = to;
    g_sl_ct.valid = 1;
    g_sl_ct.gen = g_sl_gen;
    g_sl_ct.s = p->s;
    g_sl_ct.pw = p->pw;
    g_sl_ct.ph = p->ph;
    g_sl_ct.r = r;
}

// [SECTION] Zoom on a software renderer ------------------------------------------------------------
// A software renderer pays for every pixel of every pass on the CPU: on a heavy sheet one full
// pass takes several frames, and a zoom animation draws a full pass each frame. Where the last
// full pass took longer than a frame, the retained image is put on stretched while the zoom
// moves (soft for a moment) and drawn sharp again on the first frame the zoom holds still. On a
// GPU the pass is not timed and every zoom frame is drawn sharp.
static const float SL_FRAME_MS = 1000.0f / 60.0f;
// Zooming out, the image is drawn at half the zoom over twice the visible extent, so that it
// stays stretchable down to half the zoom, for the pixels of one ordinary pass.
static const float SL_ZOOM_OUT_SCALE = 0.5f;
static float g_sl_full_ms;  // the last full pass on a software renderer; 0 none timed
static float g_sl_prev_s;   // the zoom of the frame before
float g_sl_pass_ms_fixed = -1;

static int sl_pass_too_slow(void) {
    return (g_sl_pass_ms_fixed >= 0 ? g_sl_pass_ms_fixed : g_sl_full_ms) > SL_FRAME_MS;
}

static void sl_render_cache_timed(const SlCachePlan* p) {
    // Timed only where the pass runs on this thread anyway: finishing costs a software renderer
    // nothing it would not pay at the buffer swap.
    int timed = !p->reuse && zem_gl_software();
    if (timed) glFinish();
    long long t0 = timed ? zemui_now_us() : 0;
    sl_render_cache(p);
    if (!timed) return;
    glFinish();
    g_sl_full_ms = (float)(zemui_now_us() - t0) / 1000.0f;
    zem_tlog("slug pass: full %.1f ms", g_sl_full_ms);
}

int sl_draw_page(const PdfPlace* v, const SlOverlay* over) {
    int win_w = g_render.view_w, win_h = g_render.view_h;
    if (!sl_has_content() || !SDL_GL_GetCurrentContext() || win_w < 1 || win_h < 1 || !sl_init()) return 0;
    zem_flush();
    unsigned window = g_render.target_fbo;
    int cw = sl_cache_side(win_w), ch = sl_cache_side(win_h);
    if (sl_nocache() || zem_srgb_linear_enabled() || v->vis.w > cw || v->vis.h > ch || !sl_targets(cw, ch)) {
        sl_bind_slug(window, win_w, win_h, v->page.x, v->page.y, v->s);
        sl_draw_rect_in(v->vis, 0, 0);
        sl_unbind_slug();
        sl_restore();
        return 0;
    }
    SlCachePlan plan = sl_plan_cache(&g_sl_ct, g_sl_gen, v, cw, ch);
    int zooming = g_sl_prev_s > 0 && v->s != g_sl_prev_s, zooming_out = v->s < g_sl_prev_s;
    g_sl_prev_s = v->s;
    ZemRect place;
    int stretched = 0;
    if (!plan.composite_only && zooming && sl_pass_too_slow()) {
        stretched = sl_plan_stretch(&g_sl_ct, g_sl_gen, v, &place);
        if (!stretched && zooming_out) plan = sl_plan_cache_coarse(v, cw, ch, SL_ZOOM_OUT_SCALE);
    }
    if (!plan.composite_only && !stretched) sl_render_cache_timed(&plan);
    const ZemRect& r = g_sl_ct.r;
    if (g_sl_ct.s != v->s && sl_plan_stretch(&g_sl_ct, g_sl_gen, v, &place)) {
        zem_tlog("slug cache: stretched %.3f", v->s / g_sl_ct.s);
        sl_composite(g_sl_c[g_sl_cur], window, win_w, win_h, place, r.w, r.h, v->vis, over);
        zemui_invalidate();  // the frame that finds the zoom still draws it sharp
    } else {
        sl_composite(g_sl_c[g_sl_cur], window, win_w, win_h,
                     ZemRect{v->page.x + r.x, v->page.y + r.y, r.w, r.h}, r.w, r.h, v->vis, over);
    }
    sl_restore();
    return 1;
}
