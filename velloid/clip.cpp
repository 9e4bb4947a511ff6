// Clip regions and clipping, all in page space. Contents:
//   [areas]     a clip path's kept area as convex pieces: one for a convex path, else trapezoids
//   [tests]     boxes, points and segments against a clip
//   [outlines]  closed quadratic contours against a half-plane, a piece, an area, a clip
//   [strips]    cutting outlines along one axis
#include "clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

using Curve = slughorn::Atlas::Curve;
using Pt = slughorn::Atlas::Point;

// Closer to a clip edge than this (points) counts as on it: curve points are floats, and a fill
// that ends exactly on its clip edge must not grow slivers from rounding.
const double EDGE_EPS = 1e-4;
// A path with more edges keeps its bounding box, for outlines and points alike: finding the
// edges' crossings is quadratic in them, and a point test walks them all.
const size_t MAX_EDGES = 1024;
const double PI = 3.14159265358979323846;

bool box_empty(const double b[4]) { return b[0] > b[2] || b[1] > b[3]; }

// Plain comparisons: this runs over every point of every clipped outline, and std::fmin is a
// library call.
inline void box_add(double b[4], double x, double y) {
    if (x < b[0]) b[0] = x;
    if (x > b[2]) b[2] = x;
    if (y < b[1]) b[1] = y;
    if (y > b[3]) b[3] = y;
}

bool boxes_apart(const double a[4], const double b[4]) {
    return a[2] < b[0] - EDGE_EPS || b[2] < a[0] - EDGE_EPS || a[3] < b[1] - EDGE_EPS ||
           b[3] < a[1] - EDGE_EPS;
}

double cross(P a, P b) { return a.x * b.y - a.y * b.x; }

// Signed distance from the plane's edge, snapped to 0 within EDGE_EPS; positive outside.
double side(const ClipPlane& h, double x, double y) {
    double f = h.nx * x + h.ny * y - h.c;
    return std::fabs(f) <= EDGE_EPS ? 0 : f;
}

// Largest and smallest unsnapped distance of a box's corners from a plane's edge.
void box_range(const ClipPlane& h, const double b[4], double* lo, double* hi) {
    double fx0 = h.nx * b[0], fx1 = h.nx * b[2], fy0 = h.ny * b[1], fy1 = h.ny * b[3];
    *lo = std::fmin(fx0, fx1) + std::fmin(fy0, fy1) - h.c;
    *hi = std::fmax(fx0, fx1) + std::fmax(fy0, fy1) - h.c;
}

// ============================================================================================
// [areas]
// ============================================================================================

ClipPiece piece_from(std::vector<P> pts) {
    ClipPiece p;
    p.box[0] = p.box[1] = 1e300;
    p.box[2] = p.box[3] = -1e300;
    size_t n = pts.size();
    for (size_t i = 0; i < n; i++) {
        const P& a = pts[i];
        const P& b = pts[(i + 1) % n];
        box_add(p.box, a.x, a.y);
        double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (len < 1e-12) continue;
        // Counter-clockwise: the inside lies left of each edge, the outward normal to its right.
        ClipPlane h{dy / len, -dx / len, 0};
        h.c = h.nx * a.x + h.ny * a.y;
        p.planes.push_back(h);
    }
    p.pts = std::move(pts);
    return p;
}

// Drops repeated points and a closing point equal to the start.
std::vector<P> clean(const std::vector<P>& in) {
    std::vector<P> out;
    for (const P& p : in)
        if (out.empty() || std::fabs(p.x - out.back().x) > 1e-9 || std::fabs(p.y - out.back().y) > 1e-9)
            out.push_back(p);
    while (out.size() > 1 && std::fabs(out.back().x - out[0].x) <= 1e-9 &&
           std::fabs(out.back().y - out[0].y) <= 1e-9)
        out.pop_back();
    return out;
}

double area2(const std::vector<P>& pts) {
    double a = 0;
    for (size_t i = 0; i < pts.size(); i++) a += cross(pts[i], pts[(i + 1) % pts.size()]);
    return a;
}

// True when the closed polygon is convex and goes round once; turns it counter-clockwise.
bool make_convex_ccw(std::vector<P>& pts) {
    size_t n = pts.size();
    double a = area2(pts);
    if (n < 3 || a == 0) return false;
    double sign = a > 0 ? 1 : -1, turn = 0;
    for (size_t i = 0; i < n; i++) {
        const P& p0 = pts[(i + n - 1) % n];
        const P& p1 = pts[i];
        const P& p2 = pts[(i + 1) % n];
        P e1{p1.x - p0.x, p1.y - p0.y}, e2{p2.x - p1.x, p2.y - p1.y};
        double cr = cross(e1, e2), dt = e1.x * e2.x + e1.y * e2.y;
        if (sign * cr < -1e-9 * std::hypot(e1.x, e1.y) * std::hypot(e2.x, e2.y)) return false;
        turn += std::atan2(cr, dt);
    }
    if (std::fabs(turn) > 2 * PI + 1e-3) return false;  // a star: convex turns, but twice round
    if (sign < 0) std::reverse(pts.begin(), pts.end());
    return true;
}

struct Edge {
    double x0, y0, x1, y1;  // y0 < y1
    int dir;                // +1 where the path runs upwards
    double at(double y) const { return x0 + (y - y0) * (x1 - x0) / (y1 - y0); }
};

struct Trap {
    int l, r;
    double yb, yt;
};

// Cuts the region of winding 1 or -1 into trapezoids between the heights of the vertices and
// of the edges' crossings. False when some region winds twice or more: there even-odd and nonzero
// disagree, and PDFium does not say which one the path uses.
bool trapezoids(const std::vector<P>& edgePts, std::vector<ClipPiece>& pieces) {
    std::vector<Edge> edges;
    std::vector<double> ys;
    for (size_t i = 0; i + 1 < edgePts.size(); i += 2) {
        const P &a = edgePts[i], &b = edgePts[i + 1];
        ys.push_back(a.y);
        if (a.y == b.y) continue;  // level edges bound no slab
        edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
    }
    for (size_t i = 0; i < edges.size(); i++) {
        const Edge& e = edges[i];
        for (size_t j = i + 1; j < edges.size(); j++) {
            const Edge& f = edges[j];
            if (f.y0 >= e.y1 || e.y0 >= f.y1) continue;
            if (std::fmax(f.x0, f.x1) < std::fmin(e.x0, e.x1) ||
                std::fmax(e.x0, e.x1) < std::fmin(f.x0, f.x1))
                continue;
            P d1{e.x1 - e.x0, e.y1 - e.y0}, d2{f.x1 - f.x0, f.y1 - f.y0}, w{f.x0 - e.x0, f.y0 - e.y0};
            double c = cross(d1, d2);
            if (c == 0) continue;
            double t = cross(w, d2) / c, u = cross(w, d1) / c;
            if (t > 0 && t < 1 && u > 0 && u < 1) ys.push_back(e.y0 + t * d1.y);
        }
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end(), [](double a, double b) { return b - a <= 1e-9; }), ys.end());

    std::vector<Trap> traps;
    std::map<std::pair<int, int>, size_t> open, next;  // bounding edges -> trapezoid ending at yb
    std::vector<std::pair<double, int>> active;
    for (size_t k = 0; k + 1 < ys.size(); k++) {
        double yb = ys[k], yt = ys[k + 1], ym = (yb + yt) / 2;
        active.clear();
        for (size_t i = 0; i < edges.size(); i++)
            if (edges[i].y0 < ym && edges[i].y1 > ym) active.push_back({edges[i].at(ym), (int)i});
        std::sort(active.begin(), active.end());
        next.clear();
        int w = 0, left = -1;
        for (const auto& [x, i] : active) {
            int was = w;
            w += edges[i].dir;
            if (std::abs(w) >= 2) return false;
            if (was == 0) left = i;
            if (w != 0 || was == 0) continue;
            auto it = open.find({left, i});
            if (it != open.end() && traps[it->second].yt == yb) {
                traps[it->second].yt = yt;
                next[{left, i}] = it->second;
            } else {
                traps.push_back({left, i, yb, yt});
                next[{left, i}] = traps.size() - 1;
            }
        }
        open.swap(next);
    }
    for (const Trap& t : traps) {
        const Edge &l = edges[t.l], &r = edges[t.r];
        std::vector<P> pts = {{l.at(t.yb), t.yb}, {r.at(t.yb), t.yb}, {r.at(t.yt), t.yt}, {l.at(t.yt), t.yt}};
        pts = clean(pts);
        if (pts.size() >= 3 && area2(pts) > 0) pieces.push_back(piece_from(std::move(pts)));
    }
    return true;
}

int winding(const std::vector<P>& edgePts, P p) {
    int w = 0;
    for (size_t i = 0; i + 1 < edgePts.size(); i += 2) {
        const P &a = edgePts[i], &b = edgePts[i + 1];
        if ((a.y <= p.y) == (b.y <= p.y)) continue;
        double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) w += b.y > a.y ? 1 : -1;
    }
    return w;
}

// ============================================================================================
// [tests]
// ============================================================================================

ClipSide piece_box_side(const ClipPiece& p, const double b[4]) {
    if (boxes_apart(p.box, b)) return ClipSide::Outside;
    bool in = true;
    for (const ClipPlane& h : p.planes) {
        double lo, hi;
        box_range(h, b, &lo, &hi);
        if (lo > EDGE_EPS) return ClipSide::Outside;
        if (hi > EDGE_EPS) in = false;
    }
    return in ? ClipSide::Inside : ClipSide::Crosses;
}

ClipSide area_box_side(const ClipArea& a, const double b[4]) {
    bool out = true;
    for (const ClipPiece& p : a.pieces) {
        ClipSide s = piece_box_side(p, b);
        if (s == ClipSide::Inside) return s;
        if (s == ClipSide::Crosses) out = false;
    }
    return out ? ClipSide::Outside : ClipSide::Crosses;
}

bool piece_contains(const ClipPiece& p, P q) {
    for (const ClipPlane& h : p.planes)
        if (side(h, q.x, q.y) > 0) return false;
    return true;
}

bool area_contains(const ClipArea& a, P q) {
    if (!a.exact && !a.edges.empty()) return winding(a.edges, q) != 0;
    for (const ClipPiece& p : a.pieces)
        if (piece_contains(p, q)) return true;
    return false;
}

using Intervals = std::vector<std::pair<double, double>>;

void merge(Intervals& iv) {
    std::sort(iv.begin(), iv.end());
    size_t k = 0;
    for (size_t i = 0; i < iv.size(); i++) {
        if (k > 0 && iv[i].first <= iv[k - 1].second + 1e-9)
            iv[k - 1].second = std::fmax(iv[k - 1].second, iv[i].second);
        else
            iv[k++] = iv[i];
    }
    iv.resize(k);
}

Intervals intersect(const Intervals& a, const Intervals& b) {
    Intervals out;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        double lo = std::fmax(a[i].first, b[j].first), hi = std::fmin(a[i].second, b[j].second);
        if (hi > lo) out.push_back({lo, hi});
        if (a[i].second < b[j].second)
            i++;
        else
            j++;
    }
    return out;
}

// Cyrus-Beck: the parameter range of a + t (b - a) inside a convex piece; false when none.
bool piece_segment(const ClipPiece& p, P a, P b, double* t0, double* t1) {
    *t0 = 0, *t1 = 1;
    for (const ClipPlane& h : p.planes) {
        double fa = side(h, a.x, a.y), fb = side(h, b.x, b.y);
        if (fa <= 0 && fb <= 0) continue;
        if (fa > 0 && fb > 0) return false;
        double t = fa / (fa - fb);
        if (fa > 0)
            *t0 = std::fmax(*t0, t);
        else
            *t1 = std::fmin(*t1, t);
        if (*t0 >= *t1) return false;
    }
    return true;
}

// Where the fill rule is unknown, the runs between the segment's crossings with the path that
// lie inside under either rule (winding not 0), as for points.
Intervals area_segment_by_winding(const ClipArea& a, P p, P q) {
    std::vector<double> ts = {0, 1};
    P d1{q.x - p.x, q.y - p.y};
    for (size_t i = 0; i + 1 < a.edges.size(); i += 2) {
        const P &c = a.edges[i], &d = a.edges[i + 1];
        P d2{d.x - c.x, d.y - c.y}, w{c.x - p.x, c.y - p.y};
        double den = cross(d1, d2);
        if (den == 0) continue;
        double t = cross(w, d2) / den, u = cross(w, d1) / den;
        if (u >= 0 && u <= 1 && t > 0 && t < 1) ts.push_back(t);
    }
    std::sort(ts.begin(), ts.end());
    Intervals iv;
    for (size_t i = 0; i + 1 < ts.size(); i++) {
        double m = (ts[i] + ts[i + 1]) / 2;
        if (ts[i + 1] > ts[i] && winding(a.edges, {p.x + m * d1.x, p.y + m * d1.y}) != 0)
            iv.push_back({ts[i], ts[i + 1]});
    }
    merge(iv);
    return iv;
}

Intervals area_segment(const ClipArea& a, P p, P q) {
    if (!a.exact && !a.edges.empty()) return area_segment_by_winding(a, p, q);
    Intervals iv;
    for (const ClipPiece& piece : a.pieces) {
        double t0, t1;
        if (piece_segment(piece, p, q, &t0, &t1)) iv.push_back({t0, t1});
    }
    merge(iv);
    return iv;
}

// ============================================================================================
// [outlines]
// ============================================================================================

Pt lerp(Pt a, Pt b, double t) { return {(float)(a.x + (b.x - a.x) * t), (float)(a.y + (b.y - a.y) * t)}; }

Curve line(Pt a, Pt b) { return {a, b, b}; }

bool is_line(const Curve& q) {
    return (q.p1.x == q.p2.x && q.p1.y == q.p2.y) || (q.p1.x == q.p0.x && q.p1.y == q.p0.y);
}

// The piece of q between parameters t0 < t1 (de Casteljau in double).
Curve sub_curve(const Curve& q, double t0, double t1) {
    auto at = [&](double t, double* x, double* y) {
        double u = 1 - t;
        *x = u * u * q.p0.x + 2 * u * t * q.p1.x + t * t * q.p2.x;
        *y = u * u * q.p0.y + 2 * u * t * q.p1.y + t * t * q.p2.y;
    };
    double ax, ay, bx, by;
    at(t0, &ax, &ay);
    at(t1, &bx, &by);
    // Control point: the tangent lines at t0 and t1 meet at B(t0) + (t1 - t0) B'(t0) / 2.
    double dx = 2 * ((1 - t0) * (q.p1.x - q.p0.x) + t0 * (q.p2.x - q.p1.x));
    double dy = 2 * ((1 - t0) * (q.p1.y - q.p0.y) + t0 * (q.p2.y - q.p1.y));
    double h = (t1 - t0) / 2;
    return {{(float)ax, (float)ay}, {(float)(ax + h * dx), (float)(ay + h * dy)}, {(float)bx, (float)by}};
}

// Roots of A t^2 + B t + C in (0, 1), ascending.
int roots01(double A, double B, double C, double t[2]) {
    int n = 0;
    double r[2];
    int m = 0;
    if (std::fabs(A) <= 1e-12 * std::fmax(std::fabs(B), std::fabs(C))) {
        if (B != 0) r[m++] = -C / B;
    } else {
        double D = B * B - 4 * A * C;
        if (D < 0) return 0;
        double q = -0.5 * (B + std::copysign(std::sqrt(D), B));
        r[m++] = q / A;
        if (q != 0) r[m++] = C / q;
    }
    for (int i = 0; i < m; i++)
        if (r[i] > 0 && r[i] < 1) t[n++] = r[i];
    if (n == 2 && t[0] > t[1]) std::swap(t[0], t[1]);
    if (n == 2 && t[1] - t[0] < 1e-12) n = 1;
    return n;
}

// The parts of q inside one half-plane, in order: at most three (a quadratic crosses a line at
// most twice). A part that reaches q's end keeps q's end point exactly, and one from its start
// its start point, so the parts of a chain still meet where the chain stays inside.
int half_keep(const Curve& q, const ClipPlane& h, Curve kept[3]) {
    double f0 = side(h, q.p0.x, q.p0.y), f1 = side(h, q.p1.x, q.p1.y), f2 = side(h, q.p2.x, q.p2.y);
    if (f0 <= 0 && f1 <= 0 && f2 <= 0) {
        kept[0] = q;
        return 1;
    }
    if (f0 >= 0 && f1 >= 0 && f2 >= 0) return 0;
    if (is_line(q)) {
        Pt x = lerp(q.p0, q.p2, f0 / (f0 - f2));
        kept[0] = f0 < 0 ? line(q.p0, x) : line(x, q.p2);
        return 1;
    }
    double t[2];
    int nr = roots01(f0 - 2 * f1 + f2, 2 * (f1 - f0), f0, t);
    double cuts[4] = {0, 0, 0, 1};
    int nc = 1, n = 0;
    for (int k = 0; k < nr; k++) cuts[nc++] = t[k];
    cuts[nc++] = 1;
    for (int k = 0; k + 1 < nc; k++) {
        double a = cuts[k], b = cuts[k + 1], m = (a + b) / 2, u = 1 - m;
        double fm = u * u * f0 + 2 * u * m * f1 + m * m * f2;
        if (fm > 0) continue;
        kept[n++] = a == 0 && b == 1 ? q : sub_curve(q, a, b);
    }
    return n;
}

// One closed chain of curves against one half-plane (Sutherland-Hodgman on curves), a part at a
// time: the inside parts in order, each run that leaves the half-plane replaced by a line along
// its edge from where it left to where it came back. The replaced run and its chord form a loop
// outside the half-plane, so winding numbers inside are unchanged and outside they become 0.
struct HalfChain {
    bool any = false;
    Pt first, last;  // where the chain's first kept part starts and its last one ends
};

// Appends one kept part, after the chord from where the last one ended when the two are apart.
void chain_add(HalfChain& c, const Curve& part, Curves& out) {
    if (!c.any) {
        c.any = true;
        c.first = part.p0;
    } else if (c.last.x != part.p0.x || c.last.y != part.p0.y) {
        out.push_back(line(c.last, part.p0));
    }
    out.push_back(part);
    c.last = part.p2;
}

// The chord that closes the chain back to its start.
void chain_close(HalfChain& c, Curves& out) {
    if (c.any && (c.last.x != c.first.x || c.last.y != c.first.y)) out.push_back(line(c.last, c.first));
    c.any = false;
}

// One closed chain against one half-plane: one chain out.
void clip_half(const Curve* in, size_t n, const ClipPlane& h, Curves& out) {
    HalfChain chain;
    Curve kept[3];
    for (size_t i = 0; i < n; i++) {
        int k = half_keep(in[i], h, kept);
        for (int j = 0; j < k; j++) chain_add(chain, kept[j], out);
    }
    chain_close(chain, out);
}

struct Contour {
    size_t begin, end;
    double box[4];
};

std::vector<Contour> contours_of(const Curves& c) {
    std::vector<Contour> out;
    for (size_t i = 0; i < c.size(); i++) {
        if (i == 0 || c[i].p0.x != c[i - 1].p2.x || c[i].p0.y != c[i - 1].p2.y)
            out.push_back({i, i, {1e300, 1e300, -1e300, -1e300}});
        Contour& k = out.back();
        k.end = i + 1;
        box_add(k.box, c[i].p0.x, c[i].p0.y);
        box_add(k.box, c[i].p1.x, c[i].p1.y);
        box_add(k.box, c[i].p2.x, c[i].p2.y);
    }
    return out;
}

// One contour against one convex piece, appended to out.
void clip_contour(const Curves& c, const Contour& k, const ClipPiece& piece, Curves& out) {
    ClipSide s = piece_box_side(piece, k.box);
    if (s == ClipSide::Outside) return;
    if (s == ClipSide::Inside) {
        out.insert(out.end(), c.begin() + k.begin, c.begin() + k.end);
        return;
    }
    Curves cur(c.begin() + k.begin, c.begin() + k.end), next;
    for (const ClipPlane& h : piece.planes) {
        double lo, hi;
        box_range(h, k.box, &lo, &hi);
        if (hi <= EDGE_EPS) continue;
        next.clear();
        clip_half(cur.data(), cur.size(), h, next);
        cur.swap(next);
        if (cur.empty()) return;
    }
    out.insert(out.end(), cur.begin(), cur.end());
}

// The pieces of an area are disjoint, so the sum of the contour clipped to each carries the
// contour's winding over the whole area; the chords two neighbouring pieces add along their
// shared edge run in opposite directions and cancel in the coverage sums.
void clip_area_curves(const ClipArea& a, const std::vector<Contour>& ks, Curves& curves) {
    Curves out;
    out.reserve(curves.size());  // mostly the contours lie inside: grown a doubling at a time, a
                                 // fill of a hundred thousand curves was copied over and over
    for (const Contour& k : ks)
        for (const ClipPiece& p : a.pieces) clip_contour(curves, k, p, out);
    curves.swap(out);
}

}  // namespace

// ============================================================================================
// [areas] public
// ============================================================================================

ClipArea clip_area_from_paths(const std::vector<std::vector<P>>& subpaths) {
    ClipArea a;
    std::vector<std::vector<P>> subs;
    for (const auto& sp : subpaths) {
        std::vector<P> c = clean(sp);
        if (c.size() < 3) continue;
        for (size_t i = 0; i < c.size(); i++) {
            a.edges.push_back(c[i]);
            a.edges.push_back(c[(i + 1) % c.size()]);
        }
        subs.push_back(std::move(c));
    }
    if (subs.empty()) return a;  // nothing kept
    if (subs.size() == 1) {
        std::vector<P> pts = subs[0];
        if (make_convex_ccw(pts)) a.pieces.push_back(piece_from(std::move(pts)));
    }
    if (a.pieces.empty()) {
        bool tooLarge = a.edges.size() / 2 > MAX_EDGES;
        if (tooLarge || !trapezoids(a.edges, a.pieces)) {
            a.pieces.clear();
            a.exact = false;
            double b[4] = {1e300, 1e300, -1e300, -1e300};
            for (const P& p : a.edges) box_add(b, p.x, p.y);
            if (tooLarge) a.edges.clear();  // points too go by the box
            a.pieces.push_back(piece_from({{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}}));
        }
    }
    for (const ClipPiece& p : a.pieces) {
        box_add(a.box, p.box[0], p.box[1]);
        box_add(a.box, p.box[2], p.box[3]);
    }
    return a;
}

std::shared_ptr<const ClipArea> clip_cache_area(ClipCache& cache,
                                                const std::vector<std::vector<P>>& subpaths) {
    std::vector<double> key;
    for (const auto& sp : subpaths) {
        key.push_back((double)sp.size());
        for (const P& p : sp) key.push_back(p.x), key.push_back(p.y);
    }
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the coordinates' bytes
    for (double v : key) {
        uint64_t bits;
        memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    auto& bucket = cache.areas[h];
    for (const auto& [k, area] : bucket)
        if (k == key) return area;
    auto area = std::make_shared<const ClipArea>(clip_area_from_paths(subpaths));
    (area->exact ? cache.exact : cache.byBox)++;
    bucket.push_back({std::move(key), area});
    return area;
}

void clip_add(Clip& c, std::shared_ptr<const ClipArea> a) {
    for (const auto& have : c.areas)
        if (have == a) return;  // a form and its objects often repeat the same clip
    c.box[0] = std::fmax(c.box[0], a->box[0]), c.box[1] = std::fmax(c.box[1], a->box[1]);
    c.box[2] = std::fmin(c.box[2], a->box[2]), c.box[3] = std::fmin(c.box[3], a->box[3]);
    c.areas.push_back(std::move(a));
}

bool clip_is_empty(const Clip& c) {
    if (c.areas.empty()) return false;
    if (box_empty(c.box)) return true;
    for (const auto& a : c.areas)
        if (a->pieces.empty()) return true;
    return false;
}

// ============================================================================================
// [tests] public
// ============================================================================================

ClipSide clip_box_side(const Clip& c, const double box[4]) {
    if (c.areas.empty()) return ClipSide::Inside;
    if (box_empty(c.box) || boxes_apart(c.box, box)) return ClipSide::Outside;
    ClipSide r = ClipSide::Inside;
    for (const auto& a : c.areas) {
        ClipSide s = area_box_side(*a, box);
        if (s == ClipSide::Outside) return s;
        if (s == ClipSide::Crosses) r = s;
    }
    return r;
}

bool clip_contains(const Clip& c, P p) {
    for (const auto& a : c.areas)
        if (!area_contains(*a, p)) return false;
    return true;
}

void clip_segment(const Clip& c, P a, P b, std::vector<std::pair<double, double>>& out) {
    out.assign(1, {0.0, 1.0});
    if (c.areas.empty()) return;
    if (std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12) {
        if (!clip_contains(c, a)) out.clear();
        return;
    }
    if (c.areas.size() == 1 && c.areas[0]->exact && c.areas[0]->pieces.size() == 1) {
        // The common clip, one convex piece: no lists to allocate (images ask once a row).
        double t0, t1;
        if (!piece_segment(c.areas[0]->pieces[0], a, b, &t0, &t1))
            out.clear();
        else
            out[0] = {t0, t1};
        return;
    }
    for (const auto& area : c.areas) {
        out = intersect(out, area_segment(*area, a, b));
        if (out.empty()) return;
    }
}

// ============================================================================================
// [outlines] public
// ============================================================================================

void clip_curves(const Clip& c, Curves& curves) {
    if (c.areas.empty() || curves.empty()) return;
    std::vector<Contour> ks = contours_of(curves);
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    for (const Contour& k : ks) box_add(box, k.box[0], k.box[1]), box_add(box, k.box[2], k.box[3]);
    ClipSide s = clip_box_side(c, box);
    if (s == ClipSide::Inside) return;
    if (s == ClipSide::Outside) {
        curves.clear();
        return;
    }
    bool first = true;
    for (const auto& a : c.areas) {
        if (area_box_side(*a, box) == ClipSide::Inside) continue;
        if (!first) ks = contours_of(curves);
        clip_area_curves(*a, ks, curves);
        first = false;
        if (curves.empty()) return;
    }
}

// ============================================================================================
// [strips]
// ============================================================================================

namespace {

// Beyond a strip's bound by more than this (points), every point of a curve lies beyond the
// bound's plane by more than EDGE_EPS, however the plane's distance rounds.
double strip_margin(double v) { return 4 * EDGE_EPS + std::fabs(v) * 1e-9; }

// One strip of a cut: the piece between its cuts (the plane of the cut above it first, then that
// of the cut below), and what it makes of the contour being cut.
struct Strip {
    ClipPiece piece;
    double lo, hi;  // its extent along the axis; infinite where no cut bounds it
    ClipSide side;  // of the current contour's box
    bool on[2];     // per plane: whether the contour reaches past it (else it passes unclipped)
    HalfChain chain[2];
    Curves out;
};

// The second plane's half of a strip's clip.
void strip_put2(Strip& s, const Curve& q) {
    if (s.piece.planes.size() < 2 || !s.on[1]) {
        s.out.push_back(q);
        return;
    }
    Curve kept[3];
    int k = half_keep(q, s.piece.planes[1], kept);
    for (int j = 0; j < k; j++) chain_add(s.chain[1], kept[j], s.out);
}

// One curve of the current contour through both planes of a strip, in the order clip_contour
// takes them, so the strip gets exactly what clipping the contour to its piece gives.
void strip_put(Strip& s, const Curve& q, Curves& tmp) {
    if (!s.on[0]) {
        strip_put2(s, q);
        return;
    }
    Curve kept[3];
    int k = half_keep(q, s.piece.planes[0], kept);
    tmp.clear();
    for (int j = 0; j < k; j++) chain_add(s.chain[0], kept[j], tmp);
    for (const Curve& c : tmp) strip_put2(s, c);
}

void strip_close(Strip& s, Curves& tmp) {
    tmp.clear();
    if (s.on[0]) chain_close(s.chain[0], tmp);
    for (const Curve& c : tmp) strip_put2(s, c);
    if (s.piece.planes.size() > 1 && s.on[1]) chain_close(s.chain[1], s.out);
}

bool finite_curve(const Curve& q) {
    return std::isfinite(q.p0.x) && std::isfinite(q.p0.y) && std::isfinite(q.p1.x) && std::isfinite(q.p1.y) &&
           std::isfinite(q.p2.x) && std::isfinite(q.p2.y);
}

}  // namespace

// Every strip would clip every contour on its own: a million-curve outline cut into 64 strips is
// then walked 64 times. Instead each contour is walked once and each of its curves handed only to
// the strips it can reach; the rest a strip would drop whole (beyond its upper cut) or keep whole
// and drop at the lower cut (below it), and a run of those leaves the strip's chains exactly as
// it finds them: the curves before and after the run meet its ends, which lie inside the upper
// plane and outside the lower one, so the chord that stands in for the run is dropped too. The
// first and last curves of a contour go to every strip it crosses, as the chains close on them.
void clip_cut(const Curves& in, int axis, const std::vector<ClipCut>& cuts, std::vector<Curves>& out) {
    const size_t K = cuts.size();
    std::vector<Strip> strips(K + 1);
    // Passing curves by needs strips in order: ascending bounds, each strip's lower bound below
    // its upper one. Cuts not in that order are clipped strip by strip, every curve to each.
    bool ordered = true;
    for (size_t i = 0; i <= K; i++) {
        Strip& s = strips[i];
        s.piece.box[0] = s.piece.box[1] = -1e300;
        s.piece.box[2] = s.piece.box[3] = 1e300;
        s.hi = INFINITY, s.lo = -INFINITY;
        if (i < K) {
            s.hi = cuts[i].at;
            s.piece.planes.push_back(axis ? ClipPlane{0, 1, s.hi} : ClipPlane{1, 0, s.hi});
        }
        if (i > 0) {
            s.lo = cuts[i - 1].at - cuts[i - 1].overlap;
            s.piece.planes.push_back(axis ? ClipPlane{0, -1, -s.lo} : ClipPlane{-1, 0, -s.lo});
            ordered &= std::isfinite(s.lo) && cuts[i - 1].overlap >= 0 && s.lo >= strips[i - 1].lo;
        }
        if (i > 0 && i < K) ordered &= cuts[i].at > cuts[i - 1].at;
        if (i < K) ordered &= std::isfinite(s.hi);
    }
    // The strips a span [v0, v1] along the axis may reach: first and last index.
    auto reach = [&](double v0, double v1, size_t* a, size_t* b) {
        *a = 0, *b = K;
        if (!ordered) return;
        double lo = v0 - strip_margin(v0), hi = v1 + strip_margin(v1);
        *a = std::partition_point(strips.begin(), strips.end() - 1,
                                  [&](const Strip& s) { return s.hi < lo; }) -
             strips.begin();
        *b = std::partition_point(strips.begin() + 1, strips.end(),
                                  [&](const Strip& s) { return s.lo <= hi; }) -
             strips.begin() - 1;
    };
    Curves tmp;
    for (const Contour& k : contours_of(in)) {
        size_t ca = 0, cb = K;
        bool finite = true;
        for (double v : k.box) finite &= std::isfinite(v);
        if (finite) reach(k.box[axis], k.box[axis + 2], &ca, &cb);
        bool crosses = false;
        for (size_t i = ca; i <= cb; i++) {
            Strip& s = strips[i];
            s.side = piece_box_side(s.piece, k.box);
            if (s.side == ClipSide::Inside)
                s.out.insert(s.out.end(), in.begin() + k.begin, in.begin() + k.end);
            if (s.side != ClipSide::Crosses) continue;
            crosses = true;
            for (size_t j = 0; j < s.piece.planes.size(); j++) {
                double lo, hi;
                box_range(s.piece.planes[j], k.box, &lo, &hi);
                s.on[j] = hi > EDGE_EPS;
                s.chain[j] = HalfChain();
            }
        }
        if (!crosses) continue;
        for (size_t c = k.begin; c < k.end; c++) {
            const Curve& q = in[c];
            size_t a = ca, b = cb;
            if (c != k.begin && c + 1 != k.end && finite_curve(q)) {
                float v0 = axis ? q.p0.y : q.p0.x, v1 = axis ? q.p1.y : q.p1.x, v2 = axis ? q.p2.y : q.p2.x;
                float lo = v0 < v1 ? v0 : v1, hi = v0 < v1 ? v1 : v0;  // finite: plain comparisons
                reach(v2 < lo ? v2 : lo, v2 > hi ? v2 : hi, &a, &b);
                a = std::max(a, ca), b = std::min(b, cb);
            }
            for (size_t i = a; i <= b; i++)
                if (strips[i].side == ClipSide::Crosses) strip_put(strips[i], q, tmp);
        }
        for (size_t i = ca; i <= cb; i++)
            if (strips[i].side == ClipSide::Crosses) strip_close(strips[i], tmp);
    }
    for (Strip& s : strips)
        if (!s.out.empty()) out.push_back(std::move(s.out));
}
