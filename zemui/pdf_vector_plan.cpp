// The vector page's frame geometry: where the page lies on the window, what is visible, and what
// the retained page image must draw to hold the visible part. Pure arithmetic, no GL.
#include "pdf_vector.h"

#include <math.h>

static int clamp_int(double v) {
  if (!(v > -2147483647.0)) return -2147483647;
  if (v > 2147483647.0) return 2147483647;
  return (int)v;
}

static int round_int(double v) { return clamp_int(floor(v + 0.5)); }

static int imin(int a, int b) { return a < b ? a : b; }
static int imax(int a, int b) { return a > b ? a : b; }

// Intersection of two rectangles given by their edges; w or h 0 when empty.
static PdfRect meet(int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1) {
  int l = imax(x0, u0), t = imax(y0, v0), r = imin(x1, u1), b = imin(y1, v1);
  return {l, t, imax(r - l, 0), imax(b - t, 0)};
}

static PdfRect meet_rects(PdfRect a, PdfRect b) {
  return meet(a.x, a.y, a.x + a.w, a.y + a.h, b.x, b.y, b.x + b.w, b.y + b.h);
}

static int contains(PdfRect outer, PdfRect in) {
  return in.x >= outer.x && in.y >= outer.y && in.x + in.w <= outer.x + outer.w &&
         in.y + in.h <= outer.y + outer.h;
}

int sl_view(int x, int y, int w, int h, int page_x, int page_y, int zoom, float page_w_pt,
            float page_h_pt, float f, const int clip[4], int win_w, int win_h, SlView *v) {
  if (w < 1 || h < 1 || !(f > 0)) return 0;
  v->s = (float)zoom / 1000.0f * f;
  v->left = round_int((double)page_x / 1000.0 * f);
  v->top = round_int((double)page_y / 1000.0 * f);
  v->pw = round_int((double)page_w_pt * v->s);
  v->ph = round_int((double)page_h_pt * v->s);
  if (v->pw < 1 || v->ph < 1) return 0;
  PdfRect r = meet(clamp_int(floor(x * (double)f)), clamp_int(floor(y * (double)f)),
                   clamp_int(ceil(((double)x + w) * f)), clamp_int(ceil(((double)y + h) * f)),
                   clip[0], clip[1], clip[0] + clip[2], clip[1] + clip[3]);
  r = meet_rects(r, {v->left, v->top, v->pw, v->ph});
  r = meet_rects(r, {0, 0, win_w, win_h});
  v->vis = r;
  return r.w > 0 && r.h > 0;
}

int sl_cache_side(int window_side) { return imin(window_side, SL_CACHE_MAX_SIDE) + SL_CACHE_SLACK; }

SlCachePlan sl_plan_cache(const SlCacheRec *c, unsigned gen, const SlView *v, int cw, int ch) {
  SlCachePlan p = {};
  PdfRect vis = {v->vis.x - v->left, v->vis.y - v->top, v->vis.w, v->vis.h};
  int reusable = c->valid && c->gen == gen && c->s == v->s && c->pw == v->pw && c->ph == v->ph;
  if (reusable && contains(c->r, vis)) {
    p.composite_only = 1;
    p.r = c->r;
    return p;
  }
  // A margin only once the view holds still at one zoom: a zoom step needs the visible part
  // now, a pan is likely to continue.
  int m = reusable ? SL_MARGIN : 0;
  int my = imax(imin(m, (ch - vis.h) / 2), 0), mx = imax(imin(m, (cw - vis.w) / 2), 0);
  p.r = meet(vis.x - mx, vis.y - my, vis.x + vis.w + mx, vis.y + vis.h + my, 0, 0, v->pw, v->ph);
  PdfRect ov = reusable ? meet_rects(c->r, p.r) : PdfRect{0, 0, 0, 0};
  if (ov.w > 0 && ov.h > 0) {
    const PdfRect &r = p.r;
    p.reuse = 1;
    p.overlap = ov;
    p.strips[0] = {r.x, r.y, r.w, ov.y - r.y};
    p.strips[1] = {r.x, ov.y + ov.h, r.w, r.y + r.h - (ov.y + ov.h)};
    p.strips[2] = {r.x, ov.y, ov.x - r.x, ov.h};
    p.strips[3] = {ov.x + ov.w, ov.y, r.x + r.w - (ov.x + ov.w), ov.h};
    p.nstrips = 4;
  } else {
    p.strips[0] = p.r;
    p.nstrips = 1;
  }
  return p;
}
