// The one place that decides which back end serves the open document: documents, pages, snapping
// and the page drawing go to the vector back end while the library serves the document, and to
// the PDFium fallback otherwise (or after the vector upload of a page failed).
#include "pdf_internal.h"
#include "pdf_vector.h"
#include "render_internal.h"
#include "zem.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <thread>
#include <vector>

int g_use_slug;

enum { PDF_DOC_PATH_MAX = 2047 };

static char g_doc_path[PDF_DOC_PATH_MAX + 1];
static int g_snap_x, g_snap_y;

int pdfw_env_starts(const char* name, char c) {
    const char* v = getenv(name);
    return v && v[0] == c;
}

// [SECTION] Documents and pages -----------------------------------------------------------------

static void slug_close(void) {
    if (!g_use_slug) return;
    pdfw_gpu_clear();
    g_vl.close();
    g_use_slug = 0;
}

// [SECTION] Opening on a thread ------------------------------------------------------------------
//
// Opening waits for PDFium, which a page build of the previous document may hold for tens of
// seconds, so it runs on a thread of its own while the frames go on. Two steps, the UI thread in
// between: the probe reads and parses the new file beside the current document (a file that
// cannot be opened leaves that document in place); then the UI thread closes the current
// document, which never waits, and the library opens the new one on the thread again. The UI
// thread makes no library call while that second step runs: nothing is open on its side.

enum { OPEN_IDLE, OPEN_PROBING, OPEN_PROBED, OPEN_LIBRARY, OPEN_LIBRARY_DONE };

static std::atomic<int> g_open_state{OPEN_IDLE};
static char g_open_path[PDF_DOC_PATH_MAX + 1];
static CpuDoc g_open_probe;  // written by the thread before it publishes the next state
static int g_open_pages, g_open_lib_pages;
static int g_open_abandoned;  // UI thread: zemui_pdf_close came while the open ran

static void open_probe_thread(void) {
    zem_lib_thread_enter();
    g_open_pages = cpu_probe(g_open_path, &g_open_probe);
    g_open_state.store(OPEN_PROBED);
    zemui_invalidate();
}

static void open_library_thread(void) {
    zem_lib_thread_enter();
    g_open_lib_pages = g_vl.open(g_open_path);
    // Beside the library's own document the probe is not needed.
    if (g_open_lib_pages > 0) cpu_discard(&g_open_probe);
    g_open_state.store(OPEN_LIBRARY_DONE);
    zemui_invalidate();
}

static int start_thread(void (*body)(void)) {
    try {
        std::thread(body).detach();
        return 1;
    } catch (...) {
        return 0;
    }
}

// Closing the probed document takes PDFium, which the library's worker may hold: the UI thread
// leaves it to a thread of its own (or does it itself when no thread starts).
static void discard_probe_later(void) {
    CpuDoc d = g_open_probe;
    g_open_probe = CpuDoc{nullptr, nullptr, 0};
    if (!d.doc && !d.bytes) return;
    try {
        std::thread([d]() mutable {
            zem_lib_thread_enter();
            cpu_discard(&d);
        }).detach();
    } catch (...) {
        cpu_discard(&d);
    }
}

int zemui_pdf_open_start(const char* path) {
    if (!path || !path[0]) return 0;
    size_t len = strlen(path);
    if (len > PDF_DOC_PATH_MAX || !pdfw_init()) return 0;
    if (g_open_state.load() != OPEN_IDLE) return -1;
    memcpy(g_open_path, path, len + 1);
    g_open_abandoned = 0;
    g_open_state.store(OPEN_PROBING);
    if (!start_thread(open_probe_thread)) {
        g_open_state.store(OPEN_IDLE);
        return 0;
    }
    return 1;
}

int zemui_pdf_open_poll(void) {
    int state = g_open_state.load();
    if (state == OPEN_IDLE) return ZEMUI_PDF_OPEN_NONE;
    if (state == OPEN_PROBING || state == OPEN_LIBRARY) return ZEMUI_PDF_OPENING;
    if (state == OPEN_PROBED) {
        int n = g_open_pages;
        if (n <= 0 || g_open_abandoned) {
            discard_probe_later();
            g_open_state.store(OPEN_IDLE);
            return g_open_abandoned ? ZEMUI_PDF_OPEN_NONE : 0;
        }
        slug_close();
        cpu_close();
        memcpy(g_doc_path, g_open_path, strlen(g_open_path) + 1);
        if (g_slug_ok) {
            if (g_vl.set_line_mode)
                g_vl.set_line_mode(g_vl.lines && g_vl.line_groups &&
                                   !pdfw_env_starts("ZEMUI_PDF_LINES", '0'));
            g_open_state.store(OPEN_LIBRARY);
            if (start_thread(open_library_thread)) return ZEMUI_PDF_OPENING;
            g_open_lib_pages = 0;
        }
    } else if (g_open_abandoned) {  // OPEN_LIBRARY_DONE after a close: drop what it opened
        if (g_open_lib_pages > 0) g_vl.close();
        discard_probe_later();
        g_open_state.store(OPEN_IDLE);
        return ZEMUI_PDF_OPEN_NONE;
    }
    g_open_state.store(OPEN_IDLE);
    if (g_slug_ok && g_open_lib_pages > 0) {
        g_use_slug = 1;
        return g_open_lib_pages;
    }
    if (g_slug_ok) fprintf(stderr, "pdf: GPU back end could not open the file, using CPU\n");
    int n = g_open_pages;
    return cpu_adopt(&g_open_probe) ? n : 0;
}

int zemui_pdf_open(const char* path) {
    int r = zemui_pdf_open_start(path);
    while (r < 0) {  // an open that was dropped by a close is still finishing
        while (zemui_pdf_open_poll() == ZEMUI_PDF_OPENING) zem_sleep_us(1000);
        r = zemui_pdf_open_start(path);
    }
    if (!r) return 0;
    for (;;) {
        int n = zemui_pdf_open_poll();
        if (n != ZEMUI_PDF_OPENING) return n > 0 ? n : 0;
        zem_sleep_us(1000);
    }
}

void zemui_pdf_close(void) {
    if (g_open_state.load() != OPEN_IDLE) g_open_abandoned = 1;
    slug_close();
    cpu_close();
}

// Pixels a full pass over the library's current page shades at fit in the window.
static double slug_pass_px(void) {
    int n = 0, nl = 0;
    const VelloidInst* inst = g_vl.instances(&n);
    const VelloidLine* lines = g_vl.lines ? g_vl.lines(&nl) : nullptr;
    std::vector<VelloidImage> images;
    int count = g_vl.image_count && g_vl.image ? g_vl.image_count() : 0;
    for (int i = 0; i < count; i++) {
        VelloidImage im;
        if (g_vl.image(i, &im) == 1) images.push_back(im);
    }
    double pw = g_vl.page_width(), ph = g_vl.page_height();
    double vw = g_render.view_w > 0 ? g_render.view_w : 1600,
           vh = g_render.view_h > 0 ? g_render.view_h : 1000;
    if (!(pw > 0) || !(ph > 0)) return 0;
    double s = fmin(vw / pw, vh / ph);
    return pdf_vector_pass_px(inst, inst ? n : 0, lines, lines ? nl : 0, images.data(), (int)images.size(), s,
                              vw, vh);
}

// The library's current page onto the GPU; 0 or the failing step's code.
static int slug_upload(void) {
    int cw = 0, ch = 0, bw = 0, bh = 0, n = 0;
    const void* curve = g_vl.curve_texture(&cw, &ch);
    const void* band = g_vl.band_texture(&bw, &bh);
    const VelloidInst* inst = g_vl.instances(&n);
    int code = pdfw_gpu_upload(curve, cw, ch, band, bw, bh, inst, n, g_vl.texture_log2_width(),
                               g_vl.page_width(), g_vl.page_height());
    if (code == 0 && g_vl.lines && g_vl.line_groups) {
        int nl = 0, ng = 0;
        const VelloidLine* lines = g_vl.lines(&nl);
        const VelloidLineGroup* groups = g_vl.line_groups(&ng);
        if (nl && ng) code = pdfw_gpu_add_lines(lines, nl, groups, ng);
    }
    if (code == 0 && g_vl.image_count && g_vl.image) {
        int count = g_vl.image_count();
        for (int i = 0; i < count; i++) {
            VelloidImage im;
            if (g_vl.image(i, &im) == 1) pdfw_gpu_add_image(&im, im.width, im.height, im.pixels);
        }
    }
    return code;
}

int zemui_pdf_load_page(int page) {
    if (g_use_slug) {
        int r = g_vl.load_page(page);
        if (r != 0) return r;
        int code = slug_upload();
        if (code == 0) {
            const char* stats = g_vl.stats();
            fprintf(stderr, "pdf: page %d (gpu) %s\n", page + 1, stats ? stats : "");
            double px = zem_gl_software() ? slug_pass_px() : 0;
            if (px <= PDF_SOFTWARE_PASS_PX) return 0;
            // A page that would hold a software renderer for seconds a frame: PDFium's tiles draw it
            // on a thread and the frames go on.
            fprintf(stderr,
                    "pdf: page %d shades about %.0f million pixels a pass, too many for a software renderer: "
                    "PDFium tiles draw this document\n",
                    page + 1, px / 1e6);
        } else {
            fprintf(stderr, "pdf: GPU upload failed (%d), falling back to CPU\n", code);
        }
        slug_close();
        if (!cpu_open(g_doc_path)) return ZEMUI_PDF_LOAD_LOST;
    }
    return cpu_load_page(page);
}

int zemui_pdf_prebuild(int page) {
    if (g_use_slug) return g_vl.prebuild ? g_vl.prebuild(page) : 0;
    return cpu_prebuild(page);
}

static int milli_round(float v) { return (int)lround((double)v * 1000.0); }

int zemui_pdf_page_w(void) { return milli_round(g_use_slug ? g_vl.page_width() : pdfw_page_w()); }
int zemui_pdf_page_h(void) { return milli_round(g_use_slug ? g_vl.page_height() : pdfw_page_h()); }

// [SECTION] Snapping ----------------------------------------------------------------------------

int zemui_pdf_snap(int x, int y, int r) {
    int sx = 0, sy = 0;
    if (g_use_slug) {
        float h = g_vl.page_height();
        float cx = 0, cy = 0;
        if (!g_vl.snap((float)x / 1000.0f, h - (float)y / 1000.0f, (float)r / 1000.0f, &cx, &cy)) return 0;
        sx = milli_round(cx);
        sy = milli_round(h - cy);
    } else if (!cpu_snap(x, y, r, &sx, &sy)) {
        return 0;
    }
    g_snap_x = sx;
    g_snap_y = sy;
    return 1;
}

int zemui_pdf_snap_x(void) { return g_snap_x; }
int zemui_pdf_snap_y(void) { return g_snap_y; }
const char* zemui_pdf_stats(void) { return ""; }
int pdfw_gpu_active(void) { return g_use_slug; }
int pdfw_gen(void) { return g_gen.load(); }

// [SECTION] Drawing -----------------------------------------------------------------------------

void zemui_pdf_page_rect(long long page_x, long long page_y, int zoom, int out[4]) {
    float f = zem_scale();
    ZemRect d = pdf_page_px(page_x, page_y, zoom, zemui_pdf_page_w(), zemui_pdf_page_h(), f);
    // Logical pixels that cover exactly the device pixels the content is drawn into (at scale 1
    // they are the same pixels).
    int x0 = (int)floor(d.x / f), y0 = (int)floor(d.y / f);
    out[0] = x0;
    out[1] = y0;
    out[2] = (int)ceil((d.x + d.w) / f) - x0;
    out[3] = (int)ceil((d.y + d.h) / f) - y0;
}

// The overlay asked for the next draw, and what that draw did with it.
struct PendingOverlay {
    int layer;  // -1: none
    int x, y, w, h;
    int clip[4];
};
static PendingOverlay g_overlay_next = {-1, 0, 0, 0, 0, {0, 0, 0, 0}};
static int g_overlay_taken;
static ZemRect g_overlay_rect;

void zemui_pdf_draw(int x, int y, int w, int h, long long page_x, long long page_y, int zoom) {
    PendingOverlay overlay = g_overlay_next;
    g_overlay_next.layer = -1;
    g_overlay_taken = 0;
    int clip[4];
    zem_clip_scissor_px(clip);
    PdfPlace p;
    if (!pdf_place(x, y, w, h, page_x, page_y, zoom, zemui_pdf_page_w(), zemui_pdf_page_h(), zem_scale(),
                   clip, g_render.view_w, g_render.view_h, &p))
        return;
    if (!g_use_slug) {
        tiles_draw_page(&p);
        return;
    }
    SlOverlay ov{};
    if (overlay.layer >= 0) {
        // Whole device pixels only: a fractional scale would leave the edge pixels of the hole
        // to both passes.
        float f = zem_scale();
        unsigned tex = zem_layer_texture(overlay.layer);
        if (tex && f == floorf(f) && f >= 1) {
            ov.tex = tex;
            ov.place =
                ZemRect{(int)f * overlay.x, (int)f * overlay.y, (int)f * overlay.w, (int)f * overlay.h};
            ov.clip = zem_rect_meet(ZemRect{(int)f * overlay.clip[0], (int)f * overlay.clip[1],
                                            (int)f * overlay.clip[2], (int)f * overlay.clip[3]},
                                    p.vis);
        }
    }
    if (sl_draw_page(&p, ov.tex ? &ov : nullptr) && ov.tex) {
        float f = zem_scale();
        g_overlay_taken = 1;
        g_overlay_rect =
            ZemRect{(int)(p.vis.x / f), (int)(p.vis.y / f), (int)(p.vis.w / f), (int)(p.vis.h / f)};
    }
}

void zemui_pdf_overlay(int layer, int x, int y, int w, int h, const int clip[4]) {
    g_overlay_next = PendingOverlay{layer, x, y, w, h, {clip[0], clip[1], clip[2], clip[3]}};
}

int zemui_pdf_overlay_taken(int out[4]) {
    if (!g_overlay_taken) return 0;
    out[0] = g_overlay_rect.x, out[1] = g_overlay_rect.y, out[2] = g_overlay_rect.w,
    out[3] = g_overlay_rect.h;
    return 1;
}
