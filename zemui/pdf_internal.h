// pdf_internal.h — the page rendering client's own files (pdf_*.cpp) and their tests, not the
// application: the run-time loader, the two function tables, the client's state, the shared view
// planning of both back ends, the vector upload, the fallback document and its tiles.
//
// Prefixes: pdfw_ the client's internals (binding, upload, fallback rendering), pdf_ the view
// planning and tile geometry, cpu_ the fallback document, sl_ the vector page drawer (its own
// header pdf_vector.h), tiles_ the fallback page drawer. One file, pdf_client.cpp, decides which
// back end serves the open document.
#pragma once

#include "pdfium_api.h"
#include "rect.h"
#include "velloid.h"
#include "zemui_pdf.h"

#include <atomic>
#include <mutex>
#include <stddef.h>

// [SECTION] Loader ------------------------------------------------------------------------------
//
// Every library of the client is loaded here. PDFium exports a FreeType of its own and calls it
// through its PLT; loaded plainly next to the system FreeType (fontconfig brings it) its glyphs
// would come from the wrong library. So PDFium, and libvelloid.so which links PDFium, go into one
// private link-map namespace where no other FreeType exists. Sanitizer builds cannot put our own
// instrumented libraries there (a second sanitizer runtime refuses to start): those load plainly.

enum { ZEM_LIB_FOREIGN = 0, ZEM_LIB_BUILT_HERE = 1 };

// Handle or null. `origin` says whether the file comes from this build (sanitizer builds load
// such files plainly).
void* zem_lib_open(const char* path, int origin);
void* zem_lib_sym(void* lib, const char* name);
// Makes the calling thread ready to call into the loaded libraries: every thread that calls
// PDFium, other than the UI thread, calls this first (once is enough; later calls are free).
void zem_lib_thread_enter(void);
void zem_lib_close(void* lib);

// [SECTION] Function tables ---------------------------------------------------------------------

struct PdfiumFns {
    decltype(&FPDF_InitLibraryWithConfig) InitLibraryWithConfig;
    decltype(&FPDF_LoadMemDocument) LoadMemDocument;
    decltype(&FPDF_GetPageCount) GetPageCount;
    decltype(&FPDF_LoadPage) LoadPage;
    decltype(&FPDF_GetPageWidthF) GetPageWidthF;
    decltype(&FPDF_GetPageHeightF) GetPageHeightF;
    decltype(&FPDF_ClosePage) ClosePage;
    decltype(&FPDF_CloseDocument) CloseDocument;
    decltype(&FPDFBitmap_CreateEx) Bitmap_CreateEx;
    decltype(&FPDFBitmap_FillRect) Bitmap_FillRect;
    decltype(&FPDF_RenderPageBitmap) RenderPageBitmap;
    decltype(&FPDFBitmap_Destroy) Bitmap_Destroy;
    decltype(&FPDFPage_CountObjects) Page_CountObjects;
    decltype(&FPDFPage_GetObject) Page_GetObject;
    decltype(&FPDFPageObj_GetType) PageObj_GetType;
    decltype(&FPDFPageObj_GetMatrix) PageObj_GetMatrix;
    decltype(&FPDFPath_CountSegments) Path_CountSegments;
    decltype(&FPDFPath_GetPathSegment) Path_GetPathSegment;
    decltype(&FPDFPathSegment_GetType) PathSegment_GetType;
    decltype(&FPDFPathSegment_GetPoint) PathSegment_GetPoint;
    decltype(&FPDF_PageToDevice) PageToDevice;
    // optional, may be null: without them the render guard (render_guard.h) stays off
    decltype(&FPDFFormObj_CountObjects) FormObj_CountObjects;
    decltype(&FPDFFormObj_GetObject) FormObj_GetObject;
    decltype(&FPDFPageObj_GetBounds) PageObj_GetBounds;
    decltype(&FPDFPageObj_SetIsActive) PageObj_SetIsActive;
};

struct VelloidFns {
    // required
    decltype(&velloid_open) open;
    decltype(&velloid_close) close;
    decltype(&velloid_load_page) load_page;
    decltype(&velloid_page_width) page_width;
    decltype(&velloid_page_height) page_height;
    decltype(&velloid_curve_texture) curve_texture;
    decltype(&velloid_band_texture) band_texture;
    decltype(&velloid_instances) instances;
    decltype(&velloid_texture_log2_width) texture_log2_width;
    decltype(&velloid_stats) stats;
    decltype(&velloid_snap) snap;
    decltype(&velloid_thumbnail) thumbnail;
    decltype(&velloid_free) free;
    // optional, may be null
    decltype(&velloid_image_count) image_count;
    decltype(&velloid_image) image;
    decltype(&velloid_prebuild) prebuild;
    decltype(&velloid_set_line_mode) set_line_mode;
    decltype(&velloid_lines) lines;
    decltype(&velloid_line_groups) line_groups;
    decltype(&velloid_pdfium_lock) pdfium_lock;
};

// [SECTION] Client state ------------------------------------------------------------------------

// Guards the binding; with the library's lock (PdfiumHold) every PDFium call of the client. The
// fallback's document, page and snap list belong to the UI thread, which never waits for this
// lock once bound. Allocated once and never freed: load, job and thumbnail threads may still hold
// it at exit.
extern std::recursive_mutex& g_pdf_cs;

// One PDFium serves the client and the library, and PDFium is not thread-safe: a client call
// holds g_pdf_cs and then the library's document lock (velloid_pdfium_lock, when the bound
// library has it), the order every thread keeps. The library's worker may hold that lock for
// tens of seconds inside one page, so the UI thread only tries (wait 0) and does without PDFium
// for that frame when it is busy.
struct PdfiumHold {
    explicit PdfiumHold(int wait);
    ~PdfiumHold();
    PdfiumHold(const PdfiumHold&) = delete;
    PdfiumHold& operator=(const PdfiumHold&) = delete;
    int held;
    int (*lib_lock)(int);  // the library's lock this hold took, or null
};
extern PdfiumFns g_pdfium;
extern VelloidFns g_vl;
extern int g_slug_ok;   // the library is loaded with every required export
extern int g_use_slug;  // the open document is served by the library
extern std::atomic<int> g_gen;

// [SECTION] Binding (pdf_bind.cpp) -------------------------------------------------------------

// Binds PDFium (program directory, then the system search) and libvelloid.so (program directory
// only, unless ZEMUI_PDF_CPU starts with "1") once; later calls answer the first result. 1 = PDFium
// is usable; a missing or incomplete libvelloid.so only leaves the vector back end off.
int pdfw_init(void);
// Test seam: points the library binding at another folder (closing any open document first) and
// answers whether all required exports were found there. pdfw_init uses the program folder.
int pdfw_bind_library(const char* dir);

// [SECTION] Back end in use (pdf_client.cpp) ----------------------------------------------------

// 1 when the environment variable is set and starts with c.
int pdfw_env_starts(const char* name, char c);
// 1 while the open document is served by the vector back end.
int pdfw_gpu_active(void);
// The fallback document's generation (changes with every open, close and page load).
int pdfw_gen(void);

// [SECTION] View planning of both back ends (pdf_plan.cpp) --------------------------------------
//
// Rectangles are device pixels with the origin top-left: "window pixels" on the window, "page
// pixels" from the page's top-left corner at the current zoom.

struct PdfPlace {
    float s;       // pixels per point
    ZemRect page;  // the whole page, window pixels
    ZemRect vis;   // its visible part: canvas, UI clip and window met, window pixels
};

// The page's device rectangle for a page origin (thousandths of a logical pixel), zoom
// (thousandths), page size (thousandths of a point) and device scale f. Both back ends and the
// page's paper use this one rounding.
ZemRect pdf_page_px(long long page_x, long long page_y, int zoom, int page_w, int page_h, float f);
// The place for a canvas (logical pixels) inside the clip (window pixels x, y, w, h) of a
// win_w x win_h window. 1 when some of the page is visible.
int pdf_place(int x, int y, int w, int h, long long page_x, long long page_y, int zoom, int page_w,
              int page_h, float f, const int clip[4], int win_w, int win_h, PdfPlace* p);
// The visible part in page pixels.
ZemRect pdf_place_visible_on_page(const PdfPlace* p);
// What a retained image moving from `prev` to `next` (page pixels) must still draw after copying
// their overlap: at most 4 non-empty strips (above, below, left, right of the overlap); without
// `reuse` or without overlap, the one strip `next`. *overlap gets the copied part (w 0 if none).
int pdf_plan_strips(ZemRect prev, int reuse, ZemRect next, ZemRect strips[4], ZemRect* overlap);

// [SECTION] Vector page upload (pdf_upload.cpp) -------------------------------------------------

// Needs the GL context current. 0 success (also with nothing to upload); 1 nothing to upload and
// no shaders; 2 no shaders; 3 a texture side above 16384; 4 resource creation failed.
int pdfw_gpu_upload(const void* curve, int cw, int ch, const void* band, int bw, int bh,
                    const VelloidInst* instances, int count, int log2, float page_w, float page_h);
// 0 success or nothing to add; 1 no shaders; 2 buffer creation failed; 3 buffer view failed;
// 4 out of memory for the group copy.
int pdfw_gpu_add_lines(const VelloidLine* lines, int n, const VelloidLineGroup* groups, int m);
// 0 success; 1 table full (256), a side of 0 or above 16384, or no shaders; 2 texture failed.
int pdfw_gpu_add_image(const VelloidImage* record, int width, int height, const uint8_t* pixels);
void pdfw_gpu_clear(void);

// GL object names of the uploaded page, 0 when absent, read by the vector page drawer. The curve
// texture is GL_RGBA32F and the band texture GL_RG16UI (sample it with a usampler2D), both
// NEAREST with a single level, 2^g_sl_log2 texels wide. Instances and lines are texture buffers
// over the library's records, byte for byte: an instance is 5 GL_RGBA32UI texels (80 bytes), a
// line 3 GL_RG32UI texels (24 bytes); floats come back with uintBitsToFloat. Images are GL_RGBA8
// with mipmaps holding premultiplied colour.

enum { ZEM_SL_MAX_IMAGES = 256, ZEM_SL_MAX_SIDE = 16384 };

// An image's texture is padded to whole mip blocks (IMAGE_MIP_BLOCK texels a side, the edge
// texels repeated): a mip chain of odd sizes drops a row or column at each level, so the levels
// drift apart across the image and a minified line of text came out bold in one word and faint in
// the next. uv scales the unit square to the image's own texels within the padded texture.
enum { ZEM_SL_IMAGE_MIP_BLOCK = 16 };

struct ZemSlugImage {
    unsigned tex;
    float m[6];   // unit square -> page space, as the library's image record
    float uv[2];  // the image's share of its padded texture, across and down
    // The library's pixels it was made from, and whether tex is this record's own: placements
    // of one image share its pixels, and then one texture.
    const uint8_t* src;
    int w, h;
    int owns;
};

extern unsigned g_sl_curve_tex, g_sl_band_tex;
extern unsigned g_sl_inst_buf, g_sl_inst_tex;
extern unsigned g_sl_line_buf, g_sl_line_tex;
extern int g_sl_count, g_sl_nlines, g_sl_ngroups, g_sl_nimg, g_sl_log2;
extern VelloidLineGroup* g_sl_groups;
extern ZemSlugImage g_sl_img[ZEM_SL_MAX_IMAGES];
extern float g_sl_pw, g_sl_ph;
// Incremented whenever the uploaded page, its lines or its images change; the drawer's retained
// image is valid only for the generation it was drawn from.
extern unsigned g_sl_gen;

// [SECTION] Fallback document (pdf_cpu.cpp) -----------------------------------------------------

// A document opened beside the current one, not yet in use.
struct CpuDoc {
    void* doc;       // FPDF_DOCUMENT
    uint8_t* bytes;  // the file, kept for the document's life
    int pages;
};
// Opens the file into *out (doc null when it cannot be read or parsed, with "pdf: cannot read %s"
// for an unreadable file); the page count, 0 on failure. The current document is untouched.
int cpu_probe(const char* path, CpuDoc* out);
// Closes a probed document that will not be used.
void cpu_discard(CpuDoc* d);
// Closes the current document and makes the probed one current (*d is emptied); 1, or 0 out of
// memory (the probe is closed and no document is current).
int cpu_adopt(CpuDoc* d);
// cpu_probe + cpu_adopt: the page count, or 0 (the current document is kept).
int cpu_open(const char* path);
// Never waits for PDFium: what it closes is closed by the next holder of the lock, and a page
// load still running closes its page (and the document, when it is the last user) itself.
void cpu_close(void);
// Starts loading the page on a thread of its own (replacing a request for another page): 1 while
// it runs, 0 when it is ready (or already the current page), -1 when it cannot be loaded (no
// document, out of range, or PDFium fails it). Never waits for PDFium.
int cpu_prebuild(int page);
// Makes the page current: 0, 1 no document, 2 the page cannot be loaded. Swaps a page that
// cpu_prebuild reported ready without waiting for PDFium; otherwise waits for the load.
int cpu_load_page(int page);
// The fallback half of zemui_pdf_snap: 1 and the corner in thousandths of a point, y down.
int cpu_snap(int x, int y, int r, int* out_x, int* out_y);
// Deactivates the objects of a loaded page that would stall PDFium's render (the render guard);
// call under the PDFium lock before rendering any page. Nothing without the optional exports.
void pdfw_guard_page(FPDF_PAGE p);
// The fallback page's size in points, 0 without a page.
float pdfw_page_w(void);
float pdfw_page_h(void);
// Renders the fallback page into a BGRA buffer of `stride` pixels a row. (x, y) is the page's
// top-left corner in buffer pixels (minus the buffer's page-pixel origin), rectangles are in
// buffer pixels and must lie inside it; the page is page_w x page_h pixels. 1 when every
// rectangle was rendered; 0 without a fallback page or when `generation` is no longer current;
// -1 when wait is 0 and PDFium is busy on another thread.
int pdfw_render_rects(uint8_t* buffer, int stride, int x, int y, int page_w, int page_h, int generation,
                      const int (*rects)[4], int count, int wait);
// One rectangle covering a w x h buffer.
int pdfw_render(uint8_t* buffer, int stride, int x, int y, int w, int h, int page_w, int page_h,
                int generation, int wait);

// [SECTION] Fallback tiles (pdf_tiles.cpp) ------------------------------------------------------

enum { PDF_TILE_MAX = 8192, PDF_MARGIN_MIN = 256, PDF_MARGIN_MAX = 1024 };

// What the page texture holds, and what a job renders.
struct PdfTileCache {
    ZemRect r;   // page pixels
    int pw, ph;  // page size in pixels
    int keep;    // margin the view must keep from inner edges before a new render
    int gen;
};
struct PdfJob {
    ZemRect r;
    int pw, ph, keep, gen;
    int reuse;  // copy the overlap with `prev` from the front buffer
    ZemRect prev;
};

// 1 when the cache (usable, same page size) still covers `visible` with its keep-margin.
int pdf_cache_covers(const PdfTileCache* c, ZemRect visible, int pw, int ph);
// The job for `visible`: margins only when the cache is usable, reuse when also of this size.
PdfJob pdf_plan_job(const PdfTileCache* c, int usable, ZemRect visible, int pw, int ph, int gen);
// Pixels one pass over the whole page at s pixels a point shades, roughly: every instance's,
// line's and image's quad, cut by a view_w x view_h view (a line crosses it along at most its
// diagonal).
double pdf_vector_pass_px(const VelloidInst* inst, int n_inst, const VelloidLine* lines, int n_lines,
                          const VelloidImage* images, int n_images, double s, double view_w, double view_h);
// A software renderer shades about 30 million of the page shaders' pixels a second on two cores:
// a page whose full pass at fit shades more than this is drawn by PDFium tiles there.
const double PDF_SOFTWARE_PASS_PX = 30e6;
// The job body: overlap copy from `front` (the previous rectangle's pixels) into `back`, then the
// remaining strips rendered. 1 success.
int pdf_job_run(const PdfJob* job, const uint8_t* front, uint8_t* back);
// The fallback page in the placed view: renders what the view needs (in the frame when nothing
// usable is cached and PDFium is free at once, else on the job thread) and draws the cached
// bitmap; until the first render arrives the page shows only its paper.
void tiles_draw_page(const PdfPlace* p);

// [SECTION] Thumbnails (pdf_thumb.cpp) ----------------------------------------------------------

// The cache file a thumbnail request writes: thumb_path with its last three characters replaced
// by "ppm" into out (at least ZEM_THUMB_PATH_MAX + 1 bytes). 0, or -1 for a path shorter than 5
// or longer than ZEM_THUMB_PATH_MAX bytes.
enum { ZEM_THUMB_PATH_MAX = 2046 };
int pdfw_thumb_file(const char* thumb_path, char* out);
// Writes BGRx pixels (4 bytes a pixel, w * 4 bytes a row) as binary PPM through "<path>.tmp"
// renamed over path, so a reader never sees a partial file. 0, or -1 (no file replaced).
int pdfw_write_ppm(const char* path, const uint8_t* bgrx, int w, int h);

// [SECTION] Start-up path (pdf_dialog.cpp) ------------------------------------------------------

// zemui_pdf_startup_path over a NUL-separated argument block of n bytes (program name first).
const char* pdf_startup_from_args(const char* args, size_t n);

// [SECTION] Seam to the quad renderer (pdf_quad.cpp) --------------------------------------------

// Draws one textured quad (logical units) in the quad renderer's image mode, flushing the UI
// quads queued before and after it. uv: left, top, right, bottom.
void zem_pdf_push_page_quad(unsigned texture, float x, float y, float w, float h, const float uv[4]);
