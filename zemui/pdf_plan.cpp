// View planning shared by both page back ends and the page's paper: where the page lies on the
// window, what of it is visible, and which strips a retained image must still draw after a pan.
// Pure arithmetic, no GL, so tests drive it with tables.
//
//   previous rectangle             next rectangle
//   +-----------+                  +----------------+
//   |           |                  |      above     |
//   |     +-----+---------+        +----+------+----+
//   |     |overlap|       |  ==>   |left|copied|rght|
//   +-----+-----+         |        +----+------+----+
//         |   new         |        |      below     |
//         +---------------+        +----------------+
#include "pdf_vector.h"

#include <math.h>

static int clamp_int(double v) {
    if (!(v > -2147483647.0)) return -2147483647;
    if (v > 2147483647.0) return 2147483647;
    return (int)v;
}

static int round_int(double v) { return clamp_int(floor(v + 0.5)); }

ZemRect pdf_page_px(long long page_x, long long page_y, int zoom, int page_w, int page_h, float f) {
    double s = (double)zoom / 1000.0 * f;
    return ZemRect{round_int((double)page_x / 1000.0 * f), round_int((double)page_y / 1000.0 * f),
                   round_int((double)page_w / 1000.0 * s), round_int((double)page_h / 1000.0 * s)};
}

int pdf_place(int x, int y, int w, int h, long long page_x, long long page_y, int zoom, int page_w,
              int page_h, float f, const int clip[4], int win_w, int win_h, PdfPlace* p) {
    if (w < 1 || h < 1 || !(f > 0)) return 0;
    p->s = (float)zoom / 1000.0f * f;
    p->page = pdf_page_px(page_x, page_y, zoom, page_w, page_h, f);
    if (p->page.w < 1 || p->page.h < 1) return 0;
    int x0 = clamp_int(floor(x * (double)f)), y0 = clamp_int(floor(y * (double)f));
    int x1 = clamp_int(ceil(((double)x + w) * f)), y1 = clamp_int(ceil(((double)y + h) * f));
    ZemRect r = zem_rect_meet(ZemRect{x0, y0, x1 - x0, y1 - y0}, ZemRect{clip[0], clip[1], clip[2], clip[3]});
    r = zem_rect_meet(r, p->page);
    r = zem_rect_meet(r, ZemRect{0, 0, win_w, win_h});
    p->vis = r;
    return r.w > 0 && r.h > 0;
}

ZemRect pdf_place_visible_on_page(const PdfPlace* p) {
    return ZemRect{p->vis.x - p->page.x, p->vis.y - p->page.y, p->vis.w, p->vis.h};
}

int pdf_plan_strips(ZemRect prev, int reuse, ZemRect r, ZemRect strips[4], ZemRect* overlap) {
    ZemRect o = reuse ? zem_rect_meet(prev, r) : ZemRect{0, 0, 0, 0};
    if (o.w == 0 || o.h == 0) {
        *overlap = ZemRect{0, 0, 0, 0};
        strips[0] = r;
        return 1;
    }
    *overlap = o;
    const ZemRect cand[4] = {
        {r.x, r.y, r.w, o.y - r.y},
        {r.x, o.y + o.h, r.w, r.y + r.h - (o.y + o.h)},
        {r.x, o.y, o.x - r.x, o.h},
        {o.x + o.w, o.y, r.x + r.w - (o.x + o.w), o.h},
    };
    int n = 0;
    for (const ZemRect& s : cand)
        if (s.w > 0 && s.h > 0) strips[n++] = s;
    return n;
}

// [SECTION] Vector back end: the retained page image ---------------------------------------------

static int imin(int a, int b) { return a < b ? a : b; }
static int imax(int a, int b) { return a > b ? a : b; }

int sl_cache_side(int window_side) { return imin(window_side, SL_CACHE_MAX_SIDE) + SL_CACHE_SLACK; }

SlCachePlan sl_plan_cache(const SlCacheRec* c, unsigned gen, const PdfPlace* v, int cw, int ch) {
    SlCachePlan p = {};
    p.s = v->s;
    p.pw = v->page.w;
    p.ph = v->page.h;
    ZemRect vis = pdf_place_visible_on_page(v);
    int reusable = c->valid && c->gen == gen && c->s == v->s && c->pw == v->page.w && c->ph == v->page.h;
    if (reusable && zem_rect_contains(c->r, vis)) {
        p.composite_only = 1;
        p.r = c->r;
        return p;
    }
    // A margin only once the view holds still at one zoom: a zoom step needs the visible part
    // now, a pan is likely to continue.
    int m = reusable ? SL_MARGIN : 0;
    int my = imax(imin(m, (ch - vis.h) / 2), 0), mx = imax(imin(m, (cw - vis.w) / 2), 0);
    p.r = zem_rect_meet(ZemRect{vis.x - mx, vis.y - my, vis.w + 2 * mx, vis.h + 2 * my},
                        ZemRect{0, 0, v->page.w, v->page.h});
    p.nstrips = pdf_plan_strips(c->r, reusable, p.r, p.strips, &p.overlap);
    p.reuse = p.overlap.w > 0;
    return p;
}

int sl_plan_stretch(const SlCacheRec* c, unsigned gen, const PdfPlace* v, ZemRect* place) {
    if (!c->valid || c->gen != gen || !(c->s > 0) || c->pw < 1 || c->ph < 1) return 0;
    double q = (double)v->s / c->s;
    if (!(q >= 0.5 && q <= 2.0)) return 0;
    const ZemRect &r = c->r, &pg = v->page;
    // An edge on the page's own edge stays there: the two page sizes are rounded apart.
    int x0 = r.x == 0 ? pg.x : round_int(pg.x + r.x * q);
    int y0 = r.y == 0 ? pg.y : round_int(pg.y + r.y * q);
    int x1 = r.x + r.w == c->pw ? pg.x + pg.w : round_int(pg.x + (r.x + r.w) * q);
    int y1 = r.y + r.h == c->ph ? pg.y + pg.h : round_int(pg.y + (r.y + r.h) * q);
    const ZemRect& vis = v->vis;
    if (x0 > vis.x || y0 > vis.y || x1 < vis.x + vis.w || y1 < vis.y + vis.h) return 0;
    *place = ZemRect{x0, y0, x1 - x0, y1 - y0};
    return 1;
}

SlCachePlan sl_plan_cache_coarse(const PdfPlace* v, int cw, int ch, float k) {
    SlCachePlan p = {};
    p.s = v->s * k;
    p.pw = imax(round_int(v->page.w * (double)k), 1);
    p.ph = imax(round_int(v->page.h * (double)k), 1);
    ZemRect vis = pdf_place_visible_on_page(v);
    int w = imin(imin(vis.w, cw), p.pw), h = imin(imin(vis.h, ch), p.ph);
    double cx = (vis.x + vis.w * 0.5) * k, cy = (vis.y + vis.h * 0.5) * k;
    int x = imin(imax(round_int(cx - w * 0.5), 0), p.pw - w);
    int y = imin(imax(round_int(cy - h * 0.5), 0), p.ph - h);
    p.r = ZemRect{x, y, w, h};
    p.strips[0] = p.r;
    p.nstrips = 1;
    return p;
}

// [SECTION] Fallback back end: the tile bitmap ---------------------------------------------------

int pdf_cache_covers(const PdfTileCache* c, ZemRect v, int pw, int ph) {
    if (c->pw != pw || c->ph != ph) return 0;
    const ZemRect& r = c->r;
    // An edge that is the page's own edge needs no margin: nothing lies beyond it.
    int left = r.x == 0 ? v.x >= 0 : v.x - r.x >= c->keep;
    int top = r.y == 0 ? v.y >= 0 : v.y - r.y >= c->keep;
    int right = r.x + r.w == pw ? v.x + v.w <= pw : r.x + r.w - (v.x + v.w) >= c->keep;
    int bottom = r.y + r.h == ph ? v.y + v.h <= ph : r.y + r.h - (v.y + v.h) >= c->keep;
    return left && top && right && bottom;
}

static int tile_margin(int visible) {
    return imin(imin(imax(visible / 4, PDF_MARGIN_MIN), (PDF_TILE_MAX - visible) / 2), PDF_MARGIN_MAX);
}

PdfJob pdf_plan_job(const PdfTileCache* c, int usable, ZemRect v, int pw, int ph, int gen) {
    int mx = usable ? tile_margin(v.w) : 0, my = usable ? tile_margin(v.h) : 0;
    PdfJob j = {};
    j.r = zem_rect_meet(ZemRect{v.x - mx, v.y - my, v.w + 2 * mx, v.h + 2 * my}, ZemRect{0, 0, pw, ph});
    j.pw = pw;
    j.ph = ph;
    j.keep = imin(mx, my) / 2;
    j.gen = gen;
    j.reuse = usable && c->pw == pw && c->ph == ph;
    if (j.reuse) j.prev = c->r;
    return j;
}

// [SECTION] Cost of a full vector pass ----------------------------------------------------------

double pdf_vector_pass_px(const VelloidInst* inst, int n_inst, const VelloidLine* lines, int n_lines,
                          const VelloidImage* images, int n_images, double s, double view_w, double view_h) {
    double view = view_w * view_h, diag = hypot(view_w, view_h);
    // A quad's box, each side at most the view's.
    auto box = [&](double w, double h) { return fmin(w, view_w) * fmin(h, view_h); };
    double px = 0;
    for (int i = 0; i < n_inst; i++) {
        const VelloidInst& r = inst[i];
        double bw = fabs((double)r.x1 - r.x0), bh = fabs((double)r.y1 - r.y0);
        px += box((fabs((double)r.m0) * bw + fabs((double)r.m2) * bh) * s + 2,
                  (fabs((double)r.m1) * bw + fabs((double)r.m3) * bh) * s + 2);
    }
    for (int i = 0; i < n_lines; i++) {
        const VelloidLine& l = lines[i];
        // A line crosses the view along at most its diagonal.
        double len = fmin(hypot((double)l.x1 - l.x0, (double)l.y1 - l.y0) * s, diag);
        double wid = fmax((double)l.w * s, 1.0);
        px += fmin((len + 2) * (wid + 2), view);
    }
    for (int i = 0; i < n_images; i++) {
        const VelloidImage& m = images[i];
        px +=
            box((fabs((double)m.m0) + fabs((double)m.m2)) * s, (fabs((double)m.m1) + fabs((double)m.m3)) * s);
    }
    return px;
}
