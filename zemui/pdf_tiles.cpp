// The fallback back end's page drawing: PDFium renders the visible part of the page plus a margin
// into a CPU buffer, one job thread at a time; a pan copies the overlap with the previous buffer
// and renders only the newly exposed strips; the result goes into one texture that the quad
// renderer draws, stretched while a render for a new zoom is still running. Where the page lies,
// what a job renders and which strips it still needs after the copy are planned in pdf_plan.cpp,
// with the vector back end's retained image.
#include "pdf_internal.h"
#include "zem.h"

#include <epoxy/gl.h>
#include <math.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <utility>

enum { JOB_IDLE = 0, JOB_RENDERING = 1, JOB_DONE = 2, JOB_FAILED = 3 };

static std::atomic<int> g_job_state;
static PdfJob g_pdf_job;
// The job renders into g_back; g_front keeps the pixels of what the texture shows.
static uint8_t *g_back, *g_front;
static size_t g_back_cap, g_front_cap;
static unsigned g_pdf_tex;
static int g_pdf_tw, g_pdf_th;
static PdfTileCache g_pdf_cache;

// [SECTION] Job body ----------------------------------------------------------------------------

int pdf_job_run(const PdfJob* job, const uint8_t* front, uint8_t* back) {
    ZemRect strips[4], o;
    int n = pdf_plan_strips(job->prev, job->reuse, job->r, strips, &o);
    const ZemRect &r = job->r, &p = job->prev;
    for (int row = 0; row < o.h; row++)
        memcpy(back + ((size_t)(o.y - r.y + row) * r.w + (o.x - r.x)) * 4,
               front + ((size_t)(o.y - p.y + row) * p.w + (o.x - p.x)) * 4, (size_t)o.w * 4);
    int rects[4][4];
    for (int i = 0; i < n; i++) {
        rects[i][0] = strips[i].x - r.x;
        rects[i][1] = strips[i].y - r.y;
        rects[i][2] = strips[i].w;
        rects[i][3] = strips[i].h;
    }
    return pdfw_render_rects(back, r.w, -r.x, -r.y, job->pw, job->ph, job->gen, rects, n, 1);
}

// [SECTION] Job thread and texture --------------------------------------------------------------

static void* pdf_job_thread(void*) {
    int64_t t0 = zemui_now_us();
    int ok = pdf_job_run(&g_pdf_job, g_front, g_back);
    zem_tlog("tile job %lld us (%dx%d)", (long long)(zemui_now_us() - t0), g_pdf_job.r.w, g_pdf_job.r.h);
    g_job_state.exchange(ok ? JOB_DONE : JOB_FAILED);
    return nullptr;
}

static int start_job_thread(void) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return 0;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t tid;
    int ok = pthread_create(&tid, &attr, pdf_job_thread, nullptr) == 0;
    pthread_attr_destroy(&attr);
    return ok;
}

// Makes g_back hold at least `bytes`; its old contents are not kept.
static int ensure_back(size_t bytes) {
    if (g_back_cap >= bytes) return 1;
    uint8_t* grown = (uint8_t*)malloc(bytes);
    if (!grown) return 0;
    free(g_back);
    g_back = grown;
    g_back_cap = bytes;
    return 1;
}

// The finished job's pixels into the page texture; the job becomes the cache.
static int pdf_upload(void) {
    const PdfJob& j = g_pdf_job;
    long long need = (long long)j.r.w * j.r.h;
    if (!g_pdf_tex || g_pdf_tw < j.r.w || g_pdf_th < j.r.h || (long long)g_pdf_tw * g_pdf_th > 2 * need) {
        zem_flush();
        if (g_pdf_tex) glDeleteTextures(1, &g_pdf_tex);
        g_pdf_tex = 0;
        g_pdf_tw = g_pdf_th = 0;
        unsigned tex =
            zem_gl_texture(GL_RGBA8, j.r.w, j.r.h, GL_BGRA, GL_UNSIGNED_BYTE, nullptr, ZEM_TEX_LINEAR);
        if (!tex) return 0;
        g_pdf_tex = tex;
        g_pdf_tw = j.r.w;
        g_pdf_th = j.r.h;
    }
    // Quads already queued may still sample the texture's old contents.
    zem_flush();
    glBindTexture(GL_TEXTURE_2D, g_pdf_tex);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, j.r.w, j.r.h, GL_BGRA, GL_UNSIGNED_BYTE, g_back);
    glBindTexture(GL_TEXTURE_2D, 0);
    g_pdf_cache = PdfTileCache{j.r, j.pw, j.ph, j.keep, j.gen};
    std::swap(g_back, g_front);
    std::swap(g_back_cap, g_front_cap);
    return 1;
}

// [SECTION] Frame -------------------------------------------------------------------------------

// The cache stretched from its page size to the current one, clipped to the visible part.
static void draw_cache(ZemRect dev, ZemRect vis, float f) {
    const PdfTileCache& c = g_pdf_cache;
    double sx = (double)dev.w / c.pw, sy = (double)dev.h / c.ph;
    double dx0 = dev.x + c.r.x * sx, dy0 = dev.y + c.r.y * sy;
    double dx1 = dev.x + (c.r.x + c.r.w) * sx, dy1 = dev.y + (c.r.y + c.r.h) * sy;
    double cx0 = fmax(dx0, dev.x + vis.x), cy0 = fmax(dy0, dev.y + vis.y);
    double cx1 = fmin(dx1, dev.x + vis.x + vis.w), cy1 = fmin(dy1, dev.y + vis.y + vis.h);
    if (cx1 <= cx0 || cy1 <= cy0) return;
    const float uv[4] = {(float)((cx0 - dx0) / sx / g_pdf_tw), (float)((cy0 - dy0) / sy / g_pdf_th),
                         (float)((cx1 - dx0) / sx / g_pdf_tw), (float)((cy1 - dy0) / sy / g_pdf_th)};
    zem_pdf_push_page_quad(g_pdf_tex, (float)(cx0 / f), (float)(cy0 / f), (float)((cx1 - cx0) / f),
                           (float)((cy1 - cy0) / f), uv);
}

void tiles_draw_page(const PdfPlace* p) {
    float f = zem_scale();
    ZemRect dev = p->page, vis = pdf_place_visible_on_page(p);
    if (vis.w > PDF_TILE_MAX || vis.h > PDF_TILE_MAX) return;
    int state = g_job_state.load();
    if (state == JOB_DONE || state == JOB_FAILED) {
        if (state == JOB_DONE && g_pdf_job.gen == g_gen.load()) pdf_upload();
        g_job_state.store(JOB_IDLE);
    }
    int usable = g_pdf_cache.r.w > 0 && g_pdf_cache.gen == g_gen.load() && g_pdf_tex;
    if (!usable || !pdf_cache_covers(&g_pdf_cache, vis, dev.w, dev.h)) {
        PdfJob job = pdf_plan_job(&g_pdf_cache, usable, vis, dev.w, dev.h, g_gen.load());
        size_t bytes = (size_t)job.r.w * job.r.h * 4;
        // Always on the job thread, the paper showing meanwhile: one render of a page of large
        // images takes PDFium seconds, and a frame never waits for it.
        if (g_job_state.load() == JOB_IDLE && ensure_back(bytes)) {
            g_pdf_job = job;
            g_job_state.store(JOB_RENDERING);
            if (!start_job_thread()) g_job_state.store(JOB_IDLE);
        }
    }
    if (g_job_state.load() == JOB_RENDERING) zem_request_redraw();
    if (usable) draw_cache(dev, vis, f);
}
