// The one place that decides which back end serves the open document: documents, pages, snapping
// and the page drawing go to the vector back end while the library serves the document, and to
// the PDFium fallback otherwise (or after the vector upload of a page failed).
#include "pdf_internal.h"
#include "pdf_vector.h"
#include "render_internal.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

int zemui_pdf_open(const char* path) {
    if (!path || !path[0] || !pdfw_init()) return 0;
    size_t len = strlen(path);
    if (len > PDF_DOC_PATH_MAX) return 0;
    // The new document is opened beside the current one first: a broken, password-protected or
    // empty file leaves what the user was looking at in place.
    CpuDoc next;
    int n = cpu_probe(path, &next);
    if (n <= 0) {
        cpu_discard(&next);
        return 0;
    }
    slug_close();
    cpu_close();
    memcpy(g_doc_path, path, len + 1);
    if (g_slug_ok) {
        if (g_vl.set_line_mode)
            g_vl.set_line_mode(g_vl.lines && g_vl.line_groups && !pdfw_env_starts("ZEMUI_PDF_LINES", '0'));
        int m = g_vl.open(path);
        if (m > 0) {
            g_use_slug = 1;
            cpu_discard(&next);
            return m;
        }
        fprintf(stderr, "pdf: GPU back end could not open the file, using CPU\n");
    }
    cpu_adopt(&next);
    return n;
}

void zemui_pdf_close(void) {
    slug_close();
    cpu_close();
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
            return 0;
        }
        fprintf(stderr, "pdf: GPU upload failed (%d), falling back to CPU\n", code);
        slug_close();
        if (!cpu_open(g_doc_path)) return ZEMUI_PDF_LOAD_LOST;
    }
    return cpu_load_page(page);
}

int zemui_pdf_prebuild(int page) {
    if (g_use_slug && g_vl.prebuild) return g_vl.prebuild(page);
    return 0;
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

void zemui_pdf_draw(int x, int y, int w, int h, long long page_x, long long page_y, int zoom) {
    int clip[4];
    zem_clip_scissor_px(clip);
    PdfPlace p;
    if (!pdf_place(x, y, w, h, page_x, page_y, zoom, zemui_pdf_page_w(), zemui_pdf_page_h(), zem_scale(),
                   clip, g_render.view_w, g_render.view_h, &p))
        return;
    if (g_use_slug)
        sl_draw_page(&p);
    else
        tiles_draw_page(&p);
}
