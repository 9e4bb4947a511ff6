// The page view: one page of the open document inside the page area, with zoom (instant and
// smoothed), fit, pan and paging. Areas are (x, y, width, height) in pixels; zoom is in
// thousandths of a pixel per point; the origin (the page's top-left corner on screen) is in
// thousandths of a pixel; page sizes are in thousandths of a point.
#ifndef VEMORA_PAGEVIEW_H
#define VEMORA_PAGEVIEW_H

#include <string>
#include <vector>

struct PdfArea {
    int x, y, w, h;
};

struct PdfView {
    unsigned char loaded;
    unsigned char started;
    int frames;
    int page_count;
    int page;
    int page_w, page_h;
    int zoom;
    int target_zoom;
    int focus_x, focus_y;
    long long origin_x, origin_y;  // 64 bits: a 10,700 pt sheet at the largest zoom passes 2^31
    int dragging;
    int last_mx, last_my;
    std::string path;
    int mouse_allowed;
    int pending_page;
    PdfArea pending_area;
    int keyboard_taken;
    int opens;
    unsigned char opening;  // 1 while the client opens `opening_path` on its thread
    std::string opening_path;
    std::string next_path;  // asked for while another open ran: opened after it
};

extern PdfView pv;
extern std::vector<int> g_pv_zoom;
extern std::vector<long long> g_pv_ox, g_pv_oy;

const int PV_MAX_ZOOM = 200000;

void PdfView_init(PdfView* v);
// Starts opening the document (the client works on a thread of its own; the shown page stays
// until the new document has been read, then nothing shows until its first page is built);
// PdfView_poll_open finishes it, once a frame.
void PdfView_open(PdfView* v, const char* path, PdfArea a);
void PdfView_poll_open(PdfView* v, PdfArea a);
// 1 while a document is being opened or its first page is being built: nothing shows yet.
int PdfView_loading(const PdfView* v);
void PdfView_open_dialog(PdfView* v);
void PdfView_close(PdfView* v);
void PdfView_load_page(PdfView* v, int page, PdfArea a);
void PdfView_load_now(PdfView* v, int page, PdfArea a);
void PdfView_step_page(PdfView* v, int delta, PdfArea a);
void PdfView_poll_pending(PdfView* v);
void PdfView_fit(PdfView* v, PdfArea a);
int PdfView_fit_zoom(const PdfView* v, int width, int height);
int PdfView_min_zoom(const PdfView* v);
void PdfView_zoom_at(PdfView* v, int x, int y, int factor);
void PdfView_zoom_smooth(PdfView* v, int x, int y, int factor);
void PdfView_zoom_step(PdfView* v);
void PdfView_clamp(PdfView* v, PdfArea a);
// A frame of the view: PdfView_update (open, input, zoom steps, clamp) then PdfView_draw (the
// paper and the page). The shell calls the two apart to draw what goes over the page in between.
void PdfView_frame(PdfView* v, PdfArea a);
void PdfView_update(PdfView* v, PdfArea a);
void PdfView_draw(PdfView* v, PdfArea a);
// Keyboard steps of the frame (also driven by tests): one typed character, 1 when it closed the
// document; the non-character keys and Ctrl chords.
int PdfView_key(PdfView* v, char c, PdfArea a);
void PdfView_special_keys(PdfView* v, PdfArea a);

#endif
