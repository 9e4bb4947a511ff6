// pdf_vector.h — the vector page drawer's pieces, shared by its files (pdf_vector*.cpp) and its
// tests: the frame geometry, the retained page image's plan and the GL passes.
//
// Rectangles (ZemRect) are device pixels with the origin top-left: "window pixels" on the window,
// "page pixels" from the page's top-left corner at the current zoom, "target pixels" on whatever
// is being drawn into. GL's bottom-left origin appears only where a rectangle reaches GL, through
// zem_gl_rect_from_top_left.
#pragma once

#include "pdf_internal.h"

// [SECTION] Retained image plan (pdf_plan.cpp) -------------------------------------------------

// The largest retained image side follows the window up to this, plus the pan margin twice.
enum { SL_CACHE_MAX_SIDE = 7680, SL_CACHE_SLACK = 512, SL_MARGIN = 256 };

// min(window side, 7680) + 512.
int sl_cache_side(int window_side);

// What the retained page image holds.
struct SlCacheRec {
    int valid;
    unsigned gen;  // g_sl_gen when drawn
    float s;       // pixels per point
    int pw, ph;    // page size in pixels
    ZemRect r;     // cached rectangle, page pixels; its origin sits at the texture's top-left
};

struct SlCachePlan {
    int composite_only;  // the cache already holds the visible part: nothing to draw
    float s;             // pixels per point to draw at (the view's, or less: sl_plan_cache_coarse)
    int pw, ph;          // the page's size in pixels at s
    ZemRect r;           // the new cached rectangle, page pixels
    int reuse;           // copy `overlap` from the current image before drawing the strips
    ZemRect overlap;     // page pixels
    ZemRect strips[4];   // page pixels still to draw (non-empty; see pdf_plan_strips)
    int nstrips;
};

// The plan for a frame from the record, the current page generation, the view and the cache
// texture size cw x ch. Without reuse the single strip is the whole new rectangle.
SlCachePlan sl_plan_cache(const SlCacheRec* c, unsigned gen, const PdfPlace* v, int cw, int ch);

// While the zoom moves on a renderer where one full pass costs more than a frame, the retained
// image drawn at another zoom is put on stretched instead of drawn again. 1 and the window
// rectangle it goes to when it is of this page, within a factor of two of the view's zoom and
// still covers the visible part; 0 when it must be drawn again.
int sl_plan_stretch(const SlCacheRec* c, unsigned gen, const PdfPlace* v, ZemRect* place);
// The drawing while the zoom moves out: the view's visible area of texels at `k` times its
// zoom (0 < k <= 1), centred on what is visible and moved inside the page, so that stretched it
// still covers the view down to k times the zoom. It costs what a full pass at the view's zoom
// costs.
SlCachePlan sl_plan_cache_coarse(const PdfPlace* v, int cw, int ch, float k);

// [SECTION] Programs and passes (pdf_vector_gl.cpp) ---------------------------------------------

// 1 when every program and shared object is ready; a failure is remembered and never retried.
int sl_init(void);
// sl_init when a GL context is current, else 0 (the upload's check that the page can be drawn).
int sl_prepare(void);
// Compiles one stage of an entry point ("SlugVS", "SlugPS", "LineVS", ...) of the embedded
// sources; kind is GL_VERTEX_SHADER or GL_FRAGMENT_SHADER. 1 and *out, or 0 after printing the
// compiler's message.
int sl_compile(const char* entry, unsigned kind, unsigned* out);
// Writes the 16 floats of constants P.
void sl_set_params(const float p[16]);
// The least width of a line record in pixels: 1, so hairlines never thin out below a device
// pixel (as PDFium draws them); 0 with ZEMUI_PDF_EXACT_WIDTH=1 (read once), for exact comparisons.
float sl_least_line_px(void);
// Binds the shape pass to framebuffer fbo (w x h pixels) with the page's top-left at (left, top)
// target pixels and s pixels per point.
void sl_bind_slug(unsigned fbo, int w, int h, int left, int top, float s);
// Images, then shapes and lines in paint order, inside the target rectangle [x0, x1) x [y0, y1)
// of the bound shape pass.
void sl_draw_scissored(int x0, int y0, int x1, int y1);
// Releases the shape pass's texture units (t0, t1, t4, t5).
void sl_unbind_slug(void);
// A retained layer put over the page in the composite's pass: its image, its placement and the
// part of the window it may cover (window pixels).
struct SlOverlay {
    unsigned tex;
    ZemRect place, clip;
};
// Puts the src_w x src_h texels at the top-left of the retained image `tex` onto the window
// rectangle `place` of the fbo (win_w x win_h), premultiplied, inside the clip rectangle: texel
// for pixel when the sizes are equal, filtered when stretched.
void sl_composite(unsigned tex, unsigned fbo, int win_w, int win_h, ZemRect place, int src_w, int src_h,
                  ZemRect clip, const SlOverlay* over);
// Copies a w x h block between two framebuffers of height fb_h, target pixels.
void sl_copy(unsigned from, unsigned to, int fb_h, int sx, int sy, int dx, int dy, int w, int h);
// Leaves GL as the quad renderer expects to find it between its own draws.
void sl_restore(void);

// [SECTION] Retained page image and the frame (pdf_vector.cpp) ----------------------------------

// Draws the uploaded page in the placed view, through the retained image when it can; 1 when it
// did, with `over` (may be null) put on in the same pass.
int sl_draw_page(const PdfPlace* p, const SlOverlay* over);

// (Re)creates the two cache textures when their size is not w x h (the record becomes invalid).
// 1 ready, 0 they cannot be made.
int sl_targets(int w, int h);
extern SlCacheRec g_sl_ct;
// The time of one full pass the zoom decisions use instead of the measured one when >= 0
// (tests: 0 never stretches, a large value always does); -1, the default, measures.
extern float g_sl_pass_ms_fixed;
