// The fallback back end's document: PDFium opened from the file's bytes, the current page, its
// lazily built snap list and the tile rendering that the job thread and the page draw share.
//
// Pages load on a thread of their own: FPDF_LoadPage of some drawings runs for tens of seconds,
// and the UI thread never waits for it. The document is shared by the current state and the load
// in flight, and PDFium objects the UI thread lets go of are closed later by whoever holds the
// PDFium lock next, so neither a close nor a page change waits for a load that is stuck.
#include "pdf_internal.h"
#include "render_guard.h"
#include "zem.h"
#include "zemui.h"

#include <limits.h>
#include <math.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <thread>

std::atomic<int> g_gen;

// The open document; the current state and each page load on it are its users, and the last one
// to let go has it closed.
struct SharedDoc {
    FPDF_DOCUMENT doc;
    uint8_t* bytes;
    int pages;
    std::atomic<int> users;
};

static SharedDoc* g_doc;  // UI thread
// Set by the UI thread, read by tile jobs under the PDFium lock: the UI thread advances g_gen
// before it stores a page, and a job reads the page before it checks its generation, so a job
// never renders a page newer than its generation. A page it read stays open while it holds the
// lock (pages let go of are closed by a holder of the lock).
static std::atomic<FPDF_PAGE> g_page;
static int g_page_index = -1;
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

// [SECTION] Closing later -----------------------------------------------------------------------
//
// Pages and documents let go of by a thread that must not wait for the PDFium lock, closed in the
// order given by the next holder of the lock (a page always comes before its document: its owner
// queues it before letting go of the document).

struct Retired {
    FPDF_PAGE page;
    SharedDoc* doc;
    Retired* next;
};

static std::mutex g_retired_mx;
static Retired *g_retired_first, *g_retired_last;
static std::atomic<int> g_closer;  // 1 from a closing thread's start until it takes the queue

static void close_doc_now(SharedDoc* d) {
    g_pdfium.CloseDocument(d->doc);
    free(d->bytes);
    delete d;
}

// Needs the PDFium lock.
static void retired_close_all(void) {
    Retired* r;
    {
        std::lock_guard<std::mutex> lk(g_retired_mx);
        r = g_retired_first;
        g_retired_first = g_retired_last = nullptr;
    }
    while (r) {
        if (r->page) g_pdfium.ClosePage(r->page);
        if (r->doc) close_doc_now(r->doc);
        Retired* next = r->next;
        free(r);
        r = next;
    }
}

static void retire(FPDF_PAGE page, SharedDoc* doc) {
    Retired* r = (Retired*)malloc(sizeof(Retired));
    if (!r) {  // no memory for the queue: close it here, waiting, rather than leak it
        PdfiumHold hold(1);
        retired_close_all();
        if (page) g_pdfium.ClosePage(page);
        if (doc) close_doc_now(doc);
        return;
    }
    *r = Retired{page, doc, nullptr};
    std::lock_guard<std::mutex> lk(g_retired_mx);
    (g_retired_last ? g_retired_last->next : g_retired_first) = r;
    g_retired_last = r;
}

static void doc_release(SharedDoc* d) {
    if (d && d->users.fetch_sub(1) == 1) retire(nullptr, d);
}

// The UI thread's way to have the queue closed: now when PDFium is free at once, else on a thread
// that waits for the lock (or, when none starts, by the next holder).
static void retired_flush(void) {
    {
        std::lock_guard<std::mutex> lk(g_retired_mx);
        if (!g_retired_first) return;
    }
    {
        PdfiumHold hold(0);
        if (hold.held) {
            retired_close_all();
            return;
        }
    }
    // A closer that has not taken the queue yet takes what was just queued too: it clears the
    // flag before it takes the queue.
    if (g_closer.exchange(1)) return;
    try {
        std::thread([] {
            zem_lib_thread_enter();
            PdfiumHold hold(1);
            g_closer.store(0);
            retired_close_all();
        }).detach();
    } catch (...) {
        g_closer.store(0);
    }
}

// [SECTION] Render guard ------------------------------------------------------------------------
//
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

void pdfw_guard_page(FPDF_PAGE p) {
    const PdfiumFns& f = g_pdfium;
    if (f.FormObj_CountObjects && f.FormObj_GetObject && f.PageObj_GetBounds && f.PageObj_SetIsActive)
        render_guard_page(Bound{f}, p);
}

// [SECTION] Page loads --------------------------------------------------------------------------
//
// One request at a time: a newer one drops the older. The thread and the UI thread each end their
// part with one exchange of `state`, so exactly one of them cleans up a dropped load: the UI
// thread when the load had ended, the thread when the load was dropped before it ended.

enum { LOAD_RUNNING, LOAD_READY, LOAD_FAILED, LOAD_DROPPED };

struct PageLoad {
    SharedDoc* doc;  // one of its users
    int page;
    std::atomic<int> state;
    FPDF_PAGE result;  // written by the thread before it publishes the state
    float w, h;
};

static PageLoad* g_load;  // UI thread: the latest request, until taken or dropped

static void load_run(PageLoad* load) {
    zem_lib_thread_enter();
    {
        PdfiumHold hold(1);
        retired_close_all();
        FPDF_PAGE p = nullptr;
        if (load->state.load() == LOAD_RUNNING) {  // else dropped while waiting for the lock
            p = g_pdfium.LoadPage(load->doc->doc, load->page);
            if (p) {
                pdfw_guard_page(p);
                load->w = g_pdfium.GetPageWidthF(p);
                load->h = g_pdfium.GetPageHeightF(p);
            }
        }
        load->result = p;
        if (load->state.exchange(p ? LOAD_READY : LOAD_FAILED) == LOAD_DROPPED) {
            if (p) retire(p, nullptr);
            doc_release(load->doc);
            delete load;
            retired_close_all();
        }
    }
    zemui_invalidate();
}

// Drops the request in flight; a page it loaded is closed later.
static void load_drop(void) {
    PageLoad* load = g_load;
    if (!load) return;
    g_load = nullptr;
    if (load->state.exchange(LOAD_DROPPED) == LOAD_RUNNING) return;  // the thread cleans up
    if (load->result) retire(load->result, nullptr);
    doc_release(load->doc);
    delete load;
    retired_flush();
}

static int load_answer(const PageLoad* load) {
    int s = load->state.load();
    return s == LOAD_RUNNING ? 1 : s == LOAD_READY ? 0 : -1;
}

int cpu_prebuild(int page) {
    if (!g_doc || page < 0 || page >= g_doc->pages) return -1;
    if (g_load && g_load->page == page) return load_answer(g_load);
    load_drop();
    if (page == g_page_index) return 0;
    PageLoad* load = new (std::nothrow) PageLoad;
    if (!load) return -1;
    load->doc = g_doc;
    load->page = page;
    load->state.store(LOAD_RUNNING);
    load->result = nullptr;
    load->w = load->h = 0;
    g_doc->users.fetch_add(1);
    g_load = load;
    try {
        std::thread(load_run, load).detach();
    } catch (...) {
        load_run(load);  // no thread: load here, waiting
    }
    return load_answer(load);
}

// [SECTION] Document and page -------------------------------------------------------------------

int cpu_probe(const char* path, CpuDoc* out) {
    *out = CpuDoc{nullptr, nullptr, 0};
    size_t size = 0;
    // PDFium takes the size as an int.
    uint8_t* bytes = (uint8_t*)zemui_read_file(path, INT_MAX, &size);
    if (!bytes) {
        fprintf(stderr, "pdf: cannot read %s\n", path);
        return 0;
    }
    PdfiumHold hold(1);
    retired_close_all();
    FPDF_DOCUMENT doc = g_pdfium.LoadMemDocument(bytes, (int)size, nullptr);
    if (!doc) {
        free(bytes);
        return 0;
    }
    int pages = g_pdfium.GetPageCount(doc);
    *out = CpuDoc{doc, bytes, pages};
    return pages;
}

void cpu_discard(CpuDoc* d) {
    if (!d->doc && !d->bytes) return;  // nothing to close: no wait for the lock
    PdfiumHold hold(1);
    if (d->doc) g_pdfium.CloseDocument((FPDF_DOCUMENT)d->doc);
    free(d->bytes);
    *d = CpuDoc{nullptr, nullptr, 0};
}

int cpu_adopt(CpuDoc* d) {
    cpu_close();
    SharedDoc* shared = new (std::nothrow) SharedDoc;
    if (!shared) {  // not even a few bytes left: close the probe here, waiting
        fprintf(stderr, "pdf: out of memory\n");
        cpu_discard(d);
        return 0;
    }
    shared->doc = (FPDF_DOCUMENT)d->doc;
    shared->bytes = d->bytes;
    shared->pages = d->pages;
    shared->users.store(1);
    g_doc = shared;
    *d = CpuDoc{nullptr, nullptr, 0};
    return 1;
}

int cpu_open(const char* path) {
    CpuDoc d;
    int n = cpu_probe(path, &d);
    if (!d.doc || !cpu_adopt(&d)) return 0;
    return n;
}

void cpu_close(void) {
    // The generation first: a job that still finds the old page refuses it by its generation.
    g_gen.fetch_add(1);
    snap_drop();
    load_drop();
    FPDF_PAGE page = g_page.exchange(nullptr);
    if (page) retire(page, nullptr);
    doc_release(g_doc);
    g_doc = nullptr;
    g_page_index = -1;
    g_pw = g_ph = 0;
    retired_flush();
}

int cpu_load_page(int page) {
    if (!g_doc) return 1;
    int r = cpu_prebuild(page);
    // Not asked for beforehand: wait for it (tests and tools; the page view asks first).
    while (r == 1) {
        zem_sleep_us(1000);
        r = cpu_prebuild(page);
    }
    if (r < 0) return 2;
    if (page == g_page_index) return 0;
    PageLoad* load = g_load;
    g_load = nullptr;
    g_gen.fetch_add(1);
    FPDF_PAGE old = g_page.exchange(load->result);
    g_page_index = page;
    g_pw = load->w;
    g_ph = load->h;
    snap_drop();
    if (old) retire(old, nullptr);
    doc_release(load->doc);  // the current state stays a user
    delete load;
    retired_flush();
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
static void snap_build(FPDF_PAGE page) {
    g_snap_built = 1;
    int dev_w = (int)lround((double)g_pw * 1000.0), dev_h = (int)lround((double)g_ph * 1000.0);
    int count = g_pdfium.Page_CountObjects(page);
    for (int i = 0; i < count && g_snap_n < SNAP_MAX_FLOATS; i++) {
        FPDF_PAGEOBJECT obj = g_pdfium.Page_GetObject(page, i);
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
            if (!g_pdfium.PageToDevice(page, 0, 0, dev_w, dev_h, 0, x, y, &dx, &dy)) continue;
            snap_push((float)dx / 1000.0f, (float)dy / 1000.0f);
        }
    }
}

int cpu_snap(int x, int y, int r, int* out_x, int* out_y) {
    // Asked every frame the pointer moves: no snapping rather than a frame that waits for PDFium.
    PdfiumHold hold(0);
    FPDF_PAGE page = g_page.load();
    if (!hold.held || !page) return 0;
    if (!g_snap_built) snap_build(page);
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
    retired_close_all();
    FPDF_PAGE page = g_page.load();  // before the generation: see g_page
    if (!page || generation != g_gen.load() || !buffer) return 0;
    for (int i = 0; i < count; i++) {
        int rx = rects[i][0], ry = rects[i][1], rw = rects[i][2], rh = rects[i][3];
        if (rw <= 0 || rh <= 0) continue;
        uint8_t* first = buffer + ((size_t)ry * stride + rx) * 4;
        FPDF_BITMAP bmp = g_pdfium.Bitmap_CreateEx(rw, rh, FPDFBitmap_BGRA, first, stride * 4);
        if (!bmp) return 0;
        g_pdfium.Bitmap_FillRect(bmp, 0, 0, rw, rh, 0xFFFFFFFFul);
        g_pdfium.RenderPageBitmap(bmp, page, x - rx, y - ry, page_w, page_h, 0, FPDF_ANNOT);
        g_pdfium.Bitmap_Destroy(bmp);
    }
    return 1;
}

int pdfw_render(uint8_t* buffer, int stride, int x, int y, int w, int h, int page_w, int page_h,
                int generation, int wait) {
    const int rect[1][4] = {{0, 0, w, h}};
    return pdfw_render_rects(buffer, stride, x, y, page_w, page_h, generation, rect, 1, wait);
}
