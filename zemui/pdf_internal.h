// pdf_internal.h — state shared by the page rendering client's own files (pdf_*.cpp), not for the
// application: the run-time loader, the two function tables, the fallback document and the tile
// geometry that the tests drive directly.
#pragma once

#include "pdf.h"
#include "pdfium_api.h"
#include "velloid.h"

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
void *zem_lib_open(const char *path, int origin);
void *zem_lib_sym(void *lib, const char *name);
void zem_lib_close(void *lib);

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
};

// [SECTION] Client state ------------------------------------------------------------------------

// Guards every PDFium call of the client, the fallback document and page and the snap list.
// Allocated once and never freed: job and thumbnail threads may still hold it at exit.
extern std::recursive_mutex &g_pdf_cs;
extern PdfiumFns g_pdfium;
extern VelloidFns g_vl;
extern int g_slug_ok;   // the library is loaded with every required export
extern int g_use_slug;  // the open document is served by the library
extern std::atomic<int> g_gen;

// [SECTION] Fallback document (pdf_cpu.cpp) -----------------------------------------------------

// Page count, or 0 with "pdf: cannot read %s" for an unreadable file.
int cpu_open(const char *path);
void cpu_close(void);
// 0, 1 no document, 2 the page cannot be loaded.
int cpu_load_page(int page);
// The fallback half of zemui_pdf_snap: 1 and the corner in thousandths of a point, y down.
int cpu_snap(int x, int y, int r, int *out_x, int *out_y);

// [SECTION] Fallback tile geometry (pdf_tiles.cpp) ----------------------------------------------

enum { PDF_TILE_MAX = 8192, PDF_MARGIN_MIN = 256, PDF_MARGIN_MAX = 1024 };

struct PdfRect {
  int x, y, w, h;
};

// What the page texture holds, and what a job renders.
struct PdfTileCache {
  PdfRect r;       // page pixels
  int pw, ph;      // page size in pixels
  int keep;        // margin the view must keep from inner edges before a new render
  int gen;
};
struct PdfJob {
  PdfRect r;
  int pw, ph, keep, gen;
  int reuse;       // copy the overlap with `prev` from the front buffer
  PdfRect prev;
};

// The page rectangle for a canvas (logical pixels), page origin (thousandths of a logical pixel),
// zoom (thousandths) and device scale f: page origin and size in device pixels, and the visible
// part in page pixels. 1 when the visible part is 1 .. 8192 pixels in both directions.
int pdf_view_px(int x, int y, int w, int h, int page_x, int page_y, int zoom, float page_w_pt,
                float page_h_pt, float f, PdfRect *page_dev, PdfRect *visible);
// 1 when the cache (usable, same page size) still covers `visible` with its keep-margin.
int pdf_cache_covers(const PdfTileCache *c, PdfRect visible, int pw, int ph);
// The job for `visible`: margins only when the cache is usable, reuse when also of this size.
PdfJob pdf_plan_job(const PdfTileCache *c, int usable, PdfRect visible, int pw, int ph, int gen);
// Rectangles still to render after the overlap copy, in page pixels (at most 4: top, bottom,
// left, right); *overlap gets the copied part (w = 0 when nothing is reused).
int pdf_job_strips(const PdfJob *job, PdfRect strips[4], PdfRect *overlap);
// The job body: overlap copy from `front` (the previous rectangle's pixels) into `back`, then the
// remaining strips rendered. 1 success.
int pdf_job_run(const PdfJob *job, const uint8_t *front, uint8_t *back);

// [SECTION] Start-up path (pdf_dialog.cpp) ------------------------------------------------------

// zemui_pdf_startup_path over a NUL-separated argument block of n bytes (program name first).
const char *pdf_startup_from_args(const char *args, size_t n);

// [SECTION] Seam to the quad renderer (pdf_quad.cpp) --------------------------------------------

// Draws one textured quad (logical units) in the quad renderer's image mode, flushing the UI
// quads queued before and after it. uv: left, top, right, bottom.
void zem_pdf_push_page_quad(unsigned texture, float x, float y, float w, float h,
                            const float uv[4]);
