// The fallback back end's document: PDFium opened from the file's bytes, the current page, its
// lazily built snap list and the tile rendering that the job thread and the page draw share.
#include "pdf_internal.h"
#include "render_guard.h"
#include "zemui.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

std::atomic<int> g_gen;

static FPDF_DOCUMENT g_doc;
static uint8_t* g_doc_bytes;
static FPDF_PAGE g_page;
static float g_pw, g_ph;

// Snap points of the current page: (x, y) pairs in points, y down.
enum { SNAP_MAX_FLOATS = 4000000, SNAP_FIRST_CAP = 4096 };
static float* g_snap_pts;
static int g_snap_n, g_snap_cap, g_snap_built;

static void snap_drop(void) {
    free(g_snap_pts);
    g_snap_pts = nullptr;
    g_snap_n = g_snap_cap = g_snap_built = 0;
}

// [SECTION] Document and page -------------------------------------------------------------------

int cpu_probe(const char* path, CpuDoc* out) {
    *out = CpuDoc{nullptr, nullptr};
    size_t size = 0;
    // PDFium takes the size as an int.
    uint8_t* bytes = (uint8_t*)zemui_read_file(path, INT_MAX, &size);
    if (!bytes) {
        fprintf(stderr, "pdf: cannot read %s\n", path);
        return 0;
    }
    PdfiumHold hold(1);
    FPDF_DOCUMENT doc = g_pdfium.LoadMemDocument(bytes, (int)size, nullptr);
    if (!doc) {
        free(bytes);
        return 0;
    }
    *out = CpuDoc{doc, bytes};
    return g_pdfium.GetPageCount(doc);
}

void cpu_discard(CpuDoc* d) {
    if (!d->doc && !d->bytes) return;  // nothing to close: no wait for the lock
    PdfiumHold hold(1);
    if (d->doc) g_pdfium.CloseDocument((FPDF_DOCUMENT)d->doc);
    free(d->bytes);
    *d = CpuDoc{nullptr, nullptr};
}

void cpu_adopt(CpuDoc* d) {
    cpu_close();
    std::lock_guard<std::recursive_mutex> hold(g_pdf_cs);
    g_doc = (FPDF_DOCUMENT)d->doc;
    g_doc_bytes = d->bytes;
    *d = CpuDoc{nullptr, nullptr};
}

int cpu_open(const char* path) {
    CpuDoc d;
    int n = cpu_probe(path, &d);
    if (!d.doc) return 0;
    cpu_adopt(&d);
    return n;
}

void cpu_close(void) {
    // Nothing open (the library serves the document): no wait for a lock its worker may hold.
    if (!g_doc && !g_page) {
        g_gen.fetch_add(1);
        snap_drop();
        return;
    }
    PdfiumHold hold(1);
    g_gen.fetch_add(1);
    snap_drop();
    if (g_page) g_pdfium.ClosePage(g_page);
    if (g_doc) g_pdfium.CloseDocument(g_doc);
    free(g_doc_bytes);
    g_page = nullptr;
    g_doc = nullptr;
    g_doc_bytes = nullptr;
    g_pw = g_ph = 0;
}

// The render guard over the bound table: every tile of the page is rendered by PDFium.
namespace {
struct Bound {
    const PdfiumFns& f;
    int count(FPDF_PAGE p) const { return f.Page_CountObjects(p); }
    FPDF_PAGEOBJECT object(FPDF_PAGE p, int i) const { return f.Page_GetObject(p, i); }
    int type(FPDF_PAGEOBJECT o) const { return f.PageObj_GetType(o); }
    bool matrix(FPDF_PAGEOBJECT o, FS_MATRIX* m) const { return f.PageObj_GetMatrix(o, m) != 0; }
    int form_count(FPDF_PAGEOBJECT o) const { return f.FormObj_CountObjects(o); }
    FPDF_PAGEOBJECT form_object(FPDF_PAGEOBJECT o, int i) const {
        return f.FormObj_GetObject(o, (unsigned long)i);
    }
    bool bounds(FPDF_PAGEOBJECT o, float b[4]) const {
        return f.PageObj_GetBounds(o, &b[0], &b[1], &b[2], &b[3]) != 0;
    }
    bool deactivate(FPDF_PAGEOBJECT o) const { return f.PageObj_SetIsActive(o, 0) != 0; }
};
}  // namespace

static void guard_page(FPDF_PAGE p) {
    const PdfiumFns& f = g_pdfium;
    if (f.FormObj_CountObjects && f.FormObj_GetObject && f.PageObj_GetBounds && f.PageObj_SetIsActive)
        render_guard_page(Bound{f}, p);
}

int cpu_load_page(int page) {
    if (!g_doc) return 1;
    PdfiumHold hold(1);
    FPDF_PAGE p = g_pdfium.LoadPage(g_doc, page);
    if (!p) return 2;
    guard_page(p);
    if (g_page) g_pdfium.ClosePage(g_page);
    // Inside the lock, so a job that checked the generation cannot meet the new page.
    g_gen.fetch_add(1);
    g_page = p;
    g_pw = g_pdfium.GetPageWidthF(p);
    g_ph = g_pdfium.GetPageHeightF(p);
    snap_drop();
    return 0;
}

float pdfw_page_w(void) { return g_pw; }
float pdfw_page_h(void) { return g_ph; }

// [SECTION] Snap list ---------------------------------------------------------------------------

static void snap_push(float x, float y) {
    if (g_snap_n >= 2 && g_snap_pts[g_snap_n - 2] == x && g_snap_pts[g_snap_n - 1] == y) return;
    if (g_snap_n + 2 > g_snap_cap) {
        int cap = g_snap_cap ? g_snap_cap * 2 : SNAP_FIRST_CAP;
        float* grown = (float*)realloc(g_snap_pts, (size_t)cap * sizeof(float));
        if (!grown) return;
        g_snap_pts = grown;
        g_snap_cap = cap;
    }
    g_snap_pts[g_snap_n++] = x;
    g_snap_pts[g_snap_n++] = y;
}

// Points on the outline as the library collects them: moves, line ends and the end point of
// each curve (a cubic arrives as three Bezier segments; the third is on the path).
static void snap_build(void) {
    g_snap_built = 1;
    int dev_w = (int)lround((double)g_pw * 1000.0), dev_h = (int)lround((double)g_ph * 1000.0);
    int count = g_pdfium.Page_CountObjects(g_page);
    for (int i = 0; i < count && g_snap_n < SNAP_MAX_FLOATS; i++) {
        FPDF_PAGEOBJECT obj = g_pdfium.Page_GetObject(g_page, i);
        if (!obj || g_pdfium.PageObj_GetType(obj) != FPDF_PAGEOBJ_PATH) continue;
        FS_MATRIX m = {1, 0, 0, 1, 0, 0};
        if (!g_pdfium.PageObj_GetMatrix(obj, &m)) m = FS_MATRIX{1, 0, 0, 1, 0, 0};
        int segs = g_pdfium.Path_CountSegments(obj), bezier = 0;
        for (int s = 0; s < segs; s++) {
            FPDF_PATHSEGMENT seg = g_pdfium.Path_GetPathSegment(obj, s);
            int type = seg ? g_pdfium.PathSegment_GetType(seg) : -1;
            bezier = type == FPDF_SEGMENT_BEZIERTO ? bezier + 1 : 0;
            int on_path = type == FPDF_SEGMENT_MOVETO || type == FPDF_SEGMENT_LINETO || bezier == 3;
            if (bezier == 3) bezier = 0;
            float px, py;
            if (!on_path || !g_pdfium.PathSegment_GetPoint(seg, &px, &py)) continue;
            float x = m.a * px + m.c * py + m.e;
            float y = m.b * px + m.d * py + m.f;
            int dx = 0, dy = 0;
            if (!g_pdfium.PageToDevice(g_page, 0, 0, dev_w, dev_h, 0, x, y, &dx, &dy)) continue;
            snap_push((float)dx / 1000.0f, (float)dy / 1000.0f);
        }
    }
}

int cpu_snap(int x, int y, int r, int* out_x, int* out_y) {
    // Asked every frame the pointer moves: no snapping rather than a frame that waits for PDFium.
    PdfiumHold hold(0);
    if (!hold.held || !g_page) return 0;
    if (!g_snap_built) snap_build();
    float qx = (float)x / 1000.0f, qy = (float)y / 1000.0f, qr = (float)r / 1000.0f;
    float best = qr * qr, bx = 0, by = 0;
    int found = 0;
    for (int i = 0; i + 1 < g_snap_n; i += 2) {
        float cx = g_snap_pts[i], cy = g_snap_pts[i + 1];
        if (fabsf(cx - qx) > qr) continue;
        float d = (cx - qx) * (cx - qx) + (cy - qy) * (cy - qy);
        if (d <= best) {
            best = d;
            bx = cx;
            by = cy;
            found = 1;
        }
    }
    if (!found) return 0;
    *out_x = (int)lround((double)bx * 1000.0);
    *out_y = (int)lround((double)by * 1000.0);
    return 1;
}

// [SECTION] Tile rendering ----------------------------------------------------------------------

int pdfw_render_rects(uint8_t* buffer, int stride, int x, int y, int page_w, int page_h, int generation,
                      const int (*rects)[4], int count, int wait) {
    zem_lib_thread_enter();
    PdfiumHold hold(wait);
    if (!hold.held) return -1;
    if (!g_page || generation != g_gen.load() || !buffer) return 0;
    for (int i = 0; i < count; i++) {
        int rx = rects[i][0], ry = rects[i][1], rw = rects[i][2], rh = rects[i][3];
        if (rw <= 0 || rh <= 0) continue;
        uint8_t* first = buffer + ((size_t)ry * stride + rx) * 4;
        FPDF_BITMAP bmp = g_pdfium.Bitmap_CreateEx(rw, rh, FPDFBitmap_BGRA, first, stride * 4);
        if (!bmp) return 0;
        g_pdfium.Bitmap_FillRect(bmp, 0, 0, rw, rh, 0xFFFFFFFFul);
        g_pdfium.RenderPageBitmap(bmp, g_page, x - rx, y - ry, page_w, page_h, 0, FPDF_ANNOT);
        g_pdfium.Bitmap_Destroy(bmp);
    }
    return 1;
}

int pdfw_render(uint8_t* buffer, int stride, int x, int y, int w, int h, int page_w, int page_h,
                int generation, int wait) {
    const int rect[1][4] = {{0, 0, w, h}};
    return pdfw_render_rects(buffer, stride, x, y, page_w, page_h, generation, rect, 1, wait);
}
