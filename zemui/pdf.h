// pdf.h — the page rendering client: PDFium and the page geometry library bound at run time, the
// vector back end's GPU upload, the PDFium bitmap-tile fallback, snapping and the open dialog.
//
// USAGE
//   int n = zemui_pdf_open(path);            // page count; 0 = cannot open (binds on first use)
//   switch (zemui_pdf_prebuild(p)) {         // 1 = still building: ask again next frame
//     case 0: zemui_pdf_load_page(p); break; // 0 = load now; -1 = the page cannot be built
//   }
//   every frame: zemui_pdf_draw(...) draws the page; in the fallback back end it calls
//   pdfw_draw_fallback(...) with the same arguments.
//   if (zemui_pdf_snap(x, y, r)) use zemui_pdf_snap_x(), zemui_pdf_snap_y();
//   zemui_pdf_close();
//
//   zemui_pdf_muldiv (zemui.h) is the one scaled product used with all these values.
//
// UNITS
//   Page values crossing this interface are integers in thousandths of a point, x from the left
//   edge, y downward from the top edge of the page as displayed. Zoom is in thousandths of a pixel
//   per point at interface scale 1; page origins in thousandths of a logical pixel. Fallback tile
//   geometry is in "page pixels": device pixels at the current zoom from the page's top-left.
//
// RESULTS
//   Each function states its codes; nothing here throws or shows a message box. The log lines are
//   "pdf: " and "[pdf] " lines on standard error.
//
// THREADS
//   Everything is called on the UI thread. The fallback tile job and thumbnail threads call
//   PDFium too; every PDFium call of this client, on any thread, holds the client's PDFium lock.
#pragma once

#include <stdint.h>

struct VelloidImage;
struct VelloidInst;
struct VelloidLine;
struct VelloidLineGroup;

extern "C" {

// [SECTION] Binding and documents --------------------------------------------------------------

// Binds PDFium (program directory, then the system search) and libvelloid.so (program directory
// only, unless ZEMUI_PDF_CPU starts with "1") once; later calls answer the first result. 1 = PDFium
// is usable; a missing or incomplete libvelloid.so only leaves the vector back end off.
int pdfw_init(void);
// Vector back end first, then PDFium. Page count, or 0 when neither can open the file.
int zemui_pdf_open(const char *path);
void zemui_pdf_close(void);
// 0 loaded; -1 / -2 the library's codes; 1 no fallback document; 2 the fallback page cannot be
// loaded; 3 the vector upload failed and the fallback could not reopen the file.
int zemui_pdf_load_page(int page);
// Vector back end: the library's answer (0 ready, 1 pending, -1 failed). Otherwise 0.
int zemui_pdf_prebuild(int page);
int zemui_pdf_page_w(void);
int zemui_pdf_page_h(void);
// 1 and the corner nearest to (x, y) within r stored for zemui_pdf_snap_x/_y; 0 leaves them.
int zemui_pdf_snap(int x, int y, int r);
int zemui_pdf_snap_x(void);
int zemui_pdf_snap_y(void);
// Always "": the library's statistics line is printed when a page loads.
const char *zemui_pdf_stats(void);
int pdfw_gpu_active(void);
int pdfw_gen(void);
float pdfw_page_w(void);
float pdfw_page_h(void);

// Test seam: points the library binding at another folder (closing any open document first) and
// answers whether all required exports were found there. pdfw_init uses the program folder.
int pdfw_bind_library(const char *dir);

// [SECTION] Start-up path, dropped files and the open dialog -----------------------------------

// The first program argument longer than four bytes ending in ".pdf" (any case), else
// $VEMORA_PDF, else "". Static buffer.
const char *zemui_pdf_startup_path(void);
// A copy of the first PDF of the latest file drop (then forgotten), or "". Static buffer.
const char *zemui_pdf_take_opened(void);
// Runs the dialog program (zenity, else yad, else kdialog) and answers the chosen existing file,
// or "" on cancel or when no dialog program exists. Blocks the calling thread. Static buffer.
const char *zemui_pdf_open_dialog(void);

// [SECTION] Vector page upload ------------------------------------------------------------------

// Needs the GL context current. 0 success (also with nothing to upload); 1 nothing to upload and
// no shaders; 2 no shaders; 3 a texture side above 16384; 4 resource creation failed.
int zemui_pdf_gpu_upload(const void *curve, int cw, int ch, const void *band, int bw, int bh,
                         const VelloidInst *instances, int count, int log2, float page_w,
                         float page_h);
// 0 success or nothing to add; 1 no shaders; 2 buffer creation failed; 3 buffer view failed;
// 4 out of memory for the group copy.
int zemui_pdf_gpu_add_lines(const VelloidLine *lines, int n, const VelloidLineGroup *groups,
                            int m);
// 0 success; 1 table full (256), a side of 0 or above 16384, or no shaders; 2 texture failed.
int zemui_pdf_gpu_add_image(const VelloidImage *record, int width, int height,
                            const uint8_t *pixels);
void zemui_pdf_gpu_clear(void);

// [SECTION] Fallback tiles ----------------------------------------------------------------------

// Renders the fallback page into a BGRA buffer of `stride` pixels a row. (x, y) is the page's
// top-left corner in buffer pixels (minus the buffer's page-pixel origin), rectangles are in
// buffer pixels and must lie inside it; the page is page_w x page_h pixels. 1 when every
// rectangle was rendered; 0 without a fallback page or when `generation` is no longer current.
int pdfw_render_rects(uint8_t *buffer, int stride, int x, int y, int page_w, int page_h,
                      int generation, const int (*rects)[4], int count);
// One rectangle covering a w x h buffer.
int pdfw_render(uint8_t *buffer, int stride, int x, int y, int w, int h, int page_w, int page_h,
                int generation);
// The fallback branch of the page drawing: canvas in logical pixels, page origin in thousandths
// of a logical pixel, zoom in thousandths. Renders what the view needs (synchronously when
// nothing usable is cached, else on the job thread) and draws the cached bitmap.
void pdfw_draw_fallback(int x, int y, int w, int h, int page_x, int page_y, int zoom);

// [SECTION] Seams to the vector page drawer -----------------------------------------------------

// Compiles the vector page programs once per process; 1 ready, 0 not. Provided by the drawer.
int zem_slug_prepare(void);
// Forgets the drawer's retained page image. Provided by the drawer.
void zem_slug_invalidate_cache(void);
}

// [SECTION] Uploaded vector page (UI thread; read by the vector page drawer) --------------------
//
// GL object names, 0 when absent. The curve texture is GL_RGBA32F and the band texture GL_RG16UI
// (sample it with a usampler2D), both NEAREST with a single level, 2^g_sl_log2 texels wide.
// Instances and lines are texture buffers over the library's records, byte for byte: an
// instance is 5 GL_RGBA32UI texels (80 bytes), a line 3 GL_RG32UI texels (24 bytes); floats come
// back with uintBitsToFloat. Images are GL_RGBA8 with mipmaps holding premultiplied colour.

enum { ZEM_SL_MAX_IMAGES = 256, ZEM_SL_MAX_SIDE = 16384 };

struct ZemSlugImage {
  unsigned tex;
  float m[6];  // unit square -> page space, as the library's image record
};

extern unsigned g_sl_curve_tex, g_sl_band_tex;
extern unsigned g_sl_inst_buf, g_sl_inst_tex;
extern unsigned g_sl_line_buf, g_sl_line_tex;
extern int g_sl_count, g_sl_nlines, g_sl_ngroups, g_sl_nimg, g_sl_log2;
extern VelloidLineGroup *g_sl_groups;
extern ZemSlugImage g_sl_img[ZEM_SL_MAX_IMAGES];
extern float g_sl_pw, g_sl_ph;
// Incremented whenever the uploaded page, its lines or its images change.
extern unsigned g_sl_gen;
