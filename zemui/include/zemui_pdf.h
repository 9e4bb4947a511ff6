// zemui_pdf.h — the page rendering client as the application sees it: open a drawing, load and
// draw its pages in whichever back end serves it (the vector back end of the page geometry
// library, or PDFium bitmap tiles), snap to its corners, and the ways a path arrives (command
// line, file drop, open dialog).
//
// USAGE
//   zemui_pdf_open_start(path);              // opens on a thread (binds on first use), then
//   int n = zemui_pdf_open_poll();           // every frame: page count, 0 = cannot open
//   int n = zemui_pdf_open(path);            // the same, waiting (tests, tools)
//   switch (zemui_pdf_prebuild(p)) {         // 1 = still building: ask again next frame
//     case 0: zemui_pdf_load_page(p); break; // 0 = load now; -1 = the page cannot be built
//   }
//   every frame: zemui_pdf_page_rect(...) for the paper, then zemui_pdf_draw(...) for the page.
//   if (zemui_pdf_snap(x, y, r)) use zemui_pdf_snap_x(), zemui_pdf_snap_y();
//   zemui_pdf_close();
//
//   zemui_pdf_muldiv (zemui.h) is the one scaled product used with all these values.
//
// UNITS
//   Page values crossing this interface are integers in thousandths of a point, x from the left
//   edge, y downward from the top edge of the page as displayed. Zoom is in thousandths of a pixel
//   per point at interface scale 1; page origins in thousandths of a logical pixel; canvas
//   rectangles in logical pixels.
//
// RESULTS
//   Each function states its codes; nothing here throws or shows a message box. The log lines are
//   "pdf: " and "[pdf] " lines on standard error.
//
// THREADS
//   Everything is called on the UI thread. Nothing here waits for PDFium while another thread
//   holds it (a page build of the library, a page load or tile render of the fallback: some
//   drawings keep it busy for tens of seconds), except zemui_pdf_open and zemui_pdf_load_page of
//   a page that zemui_pdf_prebuild did not report ready. Both back ends build or load pages on
//   threads of their own; closing or opening another document never waits for them.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] Documents and pages -----------------------------------------------------------------

// Page count, or 0 when the file cannot be opened or has no page; then the document open before
// stays open and current. Served by the vector back end when it can, else by PDFium. Waits for
// the open to finish: zemui_pdf_open_start and _poll are the same without waiting.
int zemui_pdf_open(const char* path);
// Starts opening path on a thread of its own: 1 started; 0 for a null, empty or too long path or
// when binding fails; -1 while an earlier open is still finishing (ask again after a poll).
int zemui_pdf_open_start(const char* path);
enum { ZEMUI_PDF_OPEN_NONE = -2, ZEMUI_PDF_OPENING = -1 };
// Advances the open in flight; call once a frame (it asks for frames while it runs).
// ZEMUI_PDF_OPENING while it runs; once it ends, its page count (the new document is current,
// the one before closed) or 0 (it cannot be opened: the document before stays open and current);
// ZEMUI_PDF_OPEN_NONE when none runs or zemui_pdf_close dropped it. While it runs the document
// before stays shown until the new one has been read and parsed, then nothing is open.
int zemui_pdf_open_poll(void);
// Closes the open document, and drops an open in flight. Never waits for a page build.
void zemui_pdf_close(void);
// zemui_pdf_load_page: the vector upload failed and the fallback could not reopen the file, so no
// document is open any more.
enum { ZEMUI_PDF_LOAD_LOST = 3 };
// 0 loaded; -1 / -2 the library's codes; 1 no fallback document; 2 the fallback page cannot be
// loaded; ZEMUI_PDF_LOAD_LOST.
int zemui_pdf_load_page(int page);
// Starts building the page on a thread unless it is ready: the vector back end queues it for the
// library's worker, the fallback loads it (a request for another page replaces the one before).
// 1 still running: ask again next frame; 0 ready (or the page shown): zemui_pdf_load_page now;
// -1 the page cannot be loaded (no document, no such page, or loading it failed). The vector back
// end answers the library's codes, 0 when the library cannot build ahead.
int zemui_pdf_prebuild(int page);
// Size of the loaded page, thousandths of a point; 0 without a page.
int zemui_pdf_page_w(void);
int zemui_pdf_page_h(void);
// 1 and the corner nearest to (x, y) within r stored for zemui_pdf_snap_x/_y; 0 leaves them.
int zemui_pdf_snap(int x, int y, int r);
int zemui_pdf_snap_x(void);
int zemui_pdf_snap_y(void);
// Always "": the library's statistics line is printed when a page loads.
const char* zemui_pdf_stats(void);

// [SECTION] Drawing -----------------------------------------------------------------------------

// Where the loaded page lies for a page origin and zoom: out = x, y, w, h in logical pixels,
// rounded exactly as both back ends place the page's content, so paper and content meet.
void zemui_pdf_page_rect(long long page_x, long long page_y, int zoom, int out[4]);
// Draws the loaded page inside the canvas (logical pixels) in the back end that serves it.
void zemui_pdf_draw(int x, int y, int w, int h, long long page_x, long long page_y, int zoom);
// Asks the next zemui_pdf_draw to put retained layer `layer` (zemui_draw.h), placed at x, y,
// w, h logical pixels and cut to clip (x, y, w, h), over the page in the page's own pass: a
// software renderer pays for every pixel of every pass, and one pass for both costs it little
// more than the page alone. The layer must be drawn already this frame.
void zemui_pdf_overlay(int layer, int x, int y, int w, int h, const int clip[4]);
// After that draw: 1 and out = the rectangle (logical pixels) in which the layer was put on with
// the page (put the rest on with zemui_layer_draw_outside); 0 when it was not (put it all on).
int zemui_pdf_overlay_taken(int out[4]);

// [SECTION] Thumbnails --------------------------------------------------------------------------

// Starts a thread that writes a preview of the first page of pdf_path, its larger side max_dim
// pixels, as binary PPM under thumb_path with the last three characters replaced by "ppm" (the
// program names its cache ".png" and zemui_load_image reads the ".ppm" twin). Nothing starts when
// an argument is empty, max_dim is below 8, thumb_path is shorter than 5 or longer than 2,046
// bytes, the document does not exist, or the preview is not older than the document. Silent:
// a failure leaves no file. Several requests may run at once; the last to finish wins.
void zemui_pdf_thumbnail_async(const char* pdf_path, const char* thumb_path, int max_dim);

// [SECTION] Start-up path, dropped files and the open dialog -----------------------------------

// The first program argument longer than four bytes ending in ".pdf" (any case), else
// $VEMORA_PDF, else "". Static buffer.
const char* zemui_pdf_startup_path(void);
// A copy of the first PDF of the latest file drop, else of the file chosen in a dialog started by
// zemui_pdf_open_dialog_start (then forgotten), or "". Static buffer.
const char* zemui_pdf_take_opened(void);
// Starts the open dialog without blocking: the frames go on, and the chosen file arrives through
// zemui_pdf_take_opened. 1 started, 0 no dialog program, -1 a dialog is already open.
int zemui_pdf_open_dialog_start(void);
// 1 while a dialog started by zemui_pdf_open_dialog_start is open.
int zemui_pdf_open_dialog_running(void);
// Runs the dialog program (zenity, else yad, else kdialog) and answers the chosen existing file,
// or "" on cancel or when no dialog program exists. Blocks the calling thread. Static buffer.
const char* zemui_pdf_open_dialog(void);

#ifdef __cplusplus
}
#endif
