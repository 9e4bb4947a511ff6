// Lengths and areas of the stored measurements. Cutouts are measured by horizontal slabs: the
// plane is cut at every vertex height and every height where edges of different shapes cross;
// inside one slab the covered width varies linearly, so its width at the slab's middle line times
// the slab's height is the slab's area.
#include "area.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app.h"
#include "measure.h"
#include "zemui.h"

int g_cut_hit = 0;

static int clamp_int(long long v) {
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483647LL) return -2147483647;
    return (int)v;
}

static int clamp_int128(__int128 v) {
    if (v > 2147483647) return 2147483647;
    if (v < -2147483647) return -2147483647;
    return (int)v;
}

// [SECTION] Lengths -----------------------------------------------------------------------------

int line_len(int x0, int y0, int x1, int y1) {
    // Extents of up to 2^32 - 1: unsigned 64 bits, so no difference overflows.
    unsigned long long dx = (unsigned long long)llabs((long long)x1 - x0);
    unsigned long long dy = (unsigned long long)llabs((long long)y1 - y0);
    int k = 0;
    while (dx > 20000 || dy > 20000) {
        dx >>= 1;
        dy >>= 1;
        k++;
    }
    unsigned long long s = dx * dx + dy * dy;
    if (s == 0) return 0;
    unsigned long long r = dx + dy;
    for (int round = 0; round < 40; round++) {
        unsigned long long next = (r + s / r) / 2;
        if (next >= r) break;
        r = next;
    }
    return clamp_int((long long)(r << k));
}

int path_len(const int* xs, const int* ys, int n, int closed) {
    long long sum = 0;
    for (int k = 0; k + 1 < n; k++) sum += line_len(xs[k], ys[k], xs[k + 1], ys[k + 1]);
    if (closed && n > 1) sum += line_len(xs[n - 1], ys[n - 1], xs[0], ys[0]);
    return clamp_int(sum);
}

// A polyline's run in the vertex pool, cut to the pool: a count loaded from a damaged file never
// reads past it.
static void pl_run(int p, int* start, int* count) {
    long long s = g_pl_s[p], n = g_pl_n[p], pool = (long long)g_pv_x.size();
    if (s < 0 || s > pool || n < 0) s = n = 0;
    if (s + n > pool) n = pool - s;
    *start = (int)s;
    *count = (int)n;
}

int poly_len(int p) {
    int s, n;
    pl_run(p, &s, &n);
    return path_len(g_pv_x.data() + s, g_pv_y.data() + s, n, g_pl_closed[p]);
}

// [SECTION] Gross areas -------------------------------------------------------------------------

// A page distance in milli units of the scale, or milli paper inches without one.
static long long scaled(long long d) {
    int s = g_core.scale;
    return s > 0 ? zemui_pdf_muldiv64(d, s, 1000000) : d / 72;
}

// Width times height (page units) in milli square units; the rectangle and the slab formula.
static long long area_of(long long w, long long h) {
    int s = g_core.scale;
    if (s <= 0) return zemui_pdf_muldiv64(w, h, 5184000);  // 72 * 72 * 1000
    return zemui_pdf_muldiv64(zemui_pdf_muldiv64(w, s, 1000000), zemui_pdf_muldiv64(h, s, 1000000), 1000);
}

int rect_area_dims(int w, int h) { return clamp_int(area_of(llabs((long long)w), llabs((long long)h))); }

int rect_area_milli(int r) {
    long long w = llabs((long long)g_rc_x1[r] - g_rc_x0[r]), h = llabs((long long)g_rc_y1[r] - g_rc_y0[r]);
    return clamp_int(area_of(w, h));
}

// The shoelace fan around vertex 0, each product truncated on its own, in 128 bits: scaled
// coordinates of a large sheet at a coarse scale pass 2^31, and their products 2^63.
int poly_area_milli(int p) {
    int s, n;
    pl_run(p, &s, &n);
    if (n < 3) return 0;
    const int* x = g_pv_x.data() + s;
    const int* y = g_pv_y.data() + s;
    __int128 sum = 0;
    long long px = scaled((long long)x[1] - x[0]), py = scaled((long long)y[1] - y[0]);
    for (int k = 2; k < n; k++) {
        long long cx = scaled((long long)x[k] - x[0]), cy = scaled((long long)y[k] - y[0]);
        sum += (__int128)px * cy / 1000 - (__int128)cx * py / 1000;
        px = cx;
        py = cy;
    }
    if (sum < 0) sum = -sum;
    return clamp_int128(sum / 2);
}

static int rect_count(void) { return (int)g_rc_page.size(); }

int sh_area(int k) { return k < rect_count() ? rect_area_milli(k) : poly_area_milli(k - rect_count()); }

int sh_is_area(int k) {
    int r = rect_count();
    if (k < 0) return 0;
    if (k < r) return 1;
    return k - r < (int)g_pl_page.size() && g_pl_closed[k - r];
}

int sh_is_cutout(int k) { return k < rect_count() ? g_rc_neg[k] : g_pl_neg[k - rect_count()]; }
int sh_page(int k) { return k < rect_count() ? g_rc_page[k] : g_pl_page[k - rect_count()]; }

void sh_bbox(int k, int* xmin, int* xmax, int* ymin, int* ymax) {
    int r = rect_count();
    if (k < r) {
        *xmin = std::min(g_rc_x0[k], g_rc_x1[k]);
        *xmax = std::max(g_rc_x0[k], g_rc_x1[k]);
        *ymin = std::min(g_rc_y0[k], g_rc_y1[k]);
        *ymax = std::max(g_rc_y0[k], g_rc_y1[k]);
        return;
    }
    int s, n;
    pl_run(k - r, &s, &n);
    *xmin = *xmax = *ymin = *ymax = 0;
    for (int i = 0; i < n; i++) {
        int x = g_pv_x[s + i], y = g_pv_y[s + i];
        if (i == 0 || x < *xmin) *xmin = x;
        if (i == 0 || x > *xmax) *xmax = x;
        if (i == 0 || y < *ymin) *ymin = y;
        if (i == 0 || y > *ymax) *ymax = y;
    }
}

int sh_bbox_hit(int a, int b) {
    int ax0, ax1, ay0, ay1, bx0, bx1, by0, by1;
    sh_bbox(a, &ax0, &ax1, &ay0, &ay1);
    sh_bbox(b, &bx0, &bx1, &by0, &by1);
    return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}

// [SECTION] Edges and crossings -----------------------------------------------------------------

// The outline of one area shape: a polyline's edges with the closing one, a rectangle's four
// around its normalised box.
static void sh_edges(int k, int owner, std::vector<ShEdge>* out) {
    int r = rect_count();
    if (k < r) {
        int x0, x1, y0, y1;
        sh_bbox(k, &x0, &x1, &y0, &y1);
        out->push_back({x0, y0, x1, y0, owner});
        out->push_back({x1, y0, x1, y1, owner});
        out->push_back({x1, y1, x0, y1, owner});
        out->push_back({x0, y1, x0, y0, owner});
        return;
    }
    int s, n;
    pl_run(k - r, &s, &n);
    for (int i = 0; i < n; i++) {
        int j = i + 1 < n ? i + 1 : 0;
        out->push_back({g_pv_x[s + i], g_pv_y[s + i], g_pv_x[s + j], g_pv_y[s + j], owner});
    }
}

// Coordinates divided by 64 keep the crossing test's products small; they are formed in 64 bits
// all the same, so sheets past 41 inches give the same answers instead of wrapped ones.
int edge_cross_at(const ShEdge* a, const ShEdge* b, int* y) {
    long long dx1 = ((long long)a->x1 - a->x0) / 64, dy1 = ((long long)a->y1 - a->y0) / 64;
    long long dx2 = ((long long)b->x1 - b->x0) / 64, dy2 = ((long long)b->y1 - b->y0) / 64;
    long long ex = b->x0 / 64 - a->x0 / 64, ey = b->y0 / 64 - a->y0 / 64;
    long long den = dx1 * dy2 - dy1 * dx2;
    if (den == 0) return 0;
    long long t = ex * dy2 - ey * dx2, u = ex * dy1 - ey * dx1;
    if (den < 0) {
        den = -den;
        t = -t;
        u = -u;
    }
    if (t < 0 || t > den || u < 0 || u > den) return 0;
    *y = clamp_int(a->y0 + zemui_pdf_muldiv64((long long)a->y1 - a->y0, t, den));
    return 1;
}

int edge_cross_y(const ShEdge* a, const ShEdge* b) {
    int y;
    return edge_cross_at(a, b, &y) ? y : -1;
}

// [SECTION] Slabs -------------------------------------------------------------------------------

struct Interval {
    long long lo, hi;
};

// Even-odd intervals of one owner's outline at height y (half-open edge spans: horizontal edges
// never count).
static void owner_intervals(const std::vector<ShEdge>& edges, int owner, int y, std::vector<long long>* xs,
                            std::vector<Interval>* out) {
    xs->clear();
    for (const ShEdge& e : edges) {
        if (e.owner != owner) continue;
        int lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
        if (y < lo || y >= hi) continue;
        xs->push_back(e.x0 + ((long long)e.x1 - e.x0) * ((long long)y - e.y0) / ((long long)e.y1 - e.y0));
    }
    std::sort(xs->begin(), xs->end());
    for (size_t i = 0; i + 1 < xs->size(); i += 2) out->push_back({(*xs)[i], (*xs)[i + 1]});
}

static int covers(const std::vector<Interval>& list, long long g, long long h) {
    for (const Interval& iv : list)
        if (iv.lo <= g && iv.hi >= h) return 1;
    return 0;
}

// Width of the subject's intervals covered by the union of the others' at height y.
static long long slab_len(const std::vector<ShEdge>& edges, int y, int others) {
    std::vector<long long> xs, ends;
    std::vector<Interval> a, b;
    owner_intervals(edges, 0, y, &xs, &a);
    for (int o = 1; o <= others; o++) owner_intervals(edges, o, y, &xs, &b);
    if (a.empty() || b.empty()) return 0;
    for (const std::vector<Interval>* list : {&a, &b})
        for (const Interval& iv : *list) {
            ends.push_back(iv.lo);
            ends.push_back(iv.hi);
        }
    std::sort(ends.begin(), ends.end());
    long long width = 0;
    for (size_t i = 0; i + 1 < ends.size(); i++) {
        long long g = ends[i], h = ends[i + 1];
        if (g < h && covers(a, g, h) && covers(b, g, h)) width += h - g;
    }
    return width;
}

int shape_cut_milli(int subject, const int* others, int n) {
    g_cut_hit = 0;
    std::vector<ShEdge> edges;
    sh_edges(subject, 0, &edges);
    for (int i = 0; i < n; i++) sh_edges(others[i], i + 1, &edges);
    int xmin, xmax, ymin, ymax;
    sh_bbox(subject, &xmin, &xmax, &ymin, &ymax);
    std::vector<int> cuts = {ymin, ymax};
    for (const ShEdge& e : edges)
        if (e.y0 > ymin && e.y0 < ymax) cuts.push_back(e.y0);
    for (size_t i = 0; i < edges.size(); i++)
        for (size_t j = i + 1; j < edges.size(); j++) {
            int y;
            if (edges[i].owner != edges[j].owner && edge_cross_at(&edges[i], &edges[j], &y) && y > ymin &&
                y < ymax)
                cuts.push_back(y);
        }
    std::sort(cuts.begin(), cuts.end());
    __int128 sum = 0;
    for (size_t i = 0; i + 1 < cuts.size(); i++) {
        long long l = cuts[i], h = (long long)cuts[i + 1] - l;
        if (h <= 0) continue;
        long long w = slab_len(edges, (int)(l + h / 2), n);
        if (w <= 0) continue;
        g_cut_hit = 1;
        sum += area_of(w, h);
    }
    return clamp_int128(sum);
}

// [SECTION] Net areas and overlaps --------------------------------------------------------------

static int area_count(void) { return rect_count() + (int)g_pl_page.size(); }

std::vector<int> sh_cutouts(void) {
    std::vector<int> out;
    for (int i = 0; i < area_count(); i++)
        if (sh_is_area(i) && sh_is_cutout(i)) out.push_back(i);
    return out;
}

int shape_net_among(int k, const std::vector<int>& cutouts) {
    int gross = sh_area(k);
    if (sh_is_cutout(k)) return gross;
    std::vector<int> near;
    for (int i : cutouts)
        if (i != k && sh_page(i) == sh_page(k) && sh_bbox_hit(i, k)) near.push_back(i);
    if (near.empty()) return gross;
    long long net = (long long)gross - shape_cut_milli(k, near.data(), (int)near.size());
    return net > 0 ? (int)net : 0;
}

int shape_net_milli(int k) { return shape_net_among(k, sh_cutouts()); }

int shape_overlaps_any(int k) {
    for (int i = 0; i < area_count(); i++) {
        if (i == k || !sh_is_area(i) || sh_is_cutout(i) || sh_page(i) != sh_page(k) || !sh_bbox_hit(i, k))
            continue;
        shape_cut_milli(i, &k, 1);
        if (g_cut_hit) return 1;
    }
    return 0;
}
