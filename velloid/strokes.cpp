// Stroke outline geometry. Every polygon is emitted counter-clockwise (page space, y up) so
// overlapping pieces of one stroke add up under the nonzero rule instead of cancelling.
#include "strokes.h"

#include "budget.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// The shoelace sum gives twice the signed area, and its sign tells the winding: (0,0), (0,1),
// (1,1), (1,0) sums to -2, so it runs clockwise and is reversed. Fewer than three points, or an
// area of almost nothing, adds no curves.
void emitPoly(Curves& out, const std::vector<P>& pts) {
    size_t n = pts.size();
    if (n < 3) return;
    double area2 = 0;
    for (size_t i = 0; i < n; i++) {
        const P& a = pts[i];
        const P& b = pts[(i + 1) % n];
        area2 += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area2) < 1e-12) return;
    std::vector<P> q(pts);
    if (area2 < 0) std::reverse(q.begin(), q.end());
    // Non-finite points get past the area test, as NaN and infinity both fail the less-than. The
    // start is checked here because it is assigned to the decomposer directly, not through lineTo.
    if (!std::isfinite(q[0].x) || !std::isfinite(q[0].y))
        throw std::runtime_error("CurveDecomposer: non-finite coordinate in path data");
    slughorn::CurveDecomposer dec(out, 0.001f);
    dec.curX = (float)q[0].x;
    dec.curY = (float)q[0].y;
    for (size_t i = 1; i < n; i++) dec.lineTo((float)q[i].x, (float)q[i].y);
    if (std::fabs(q[n - 1].x - q[0].x) > 1e-6 || std::fabs(q[n - 1].y - q[0].y) > 1e-6)
        dec.lineTo((float)q[0].x, (float)q[0].y);
}

// The circle is a polygon of chords. At radius 4 its 16 sides stay within about 0.08 of the true
// arc; larger radii get 32 sides.
void emitCircle(Curves& out, P c, double r) {
    int n = r > 4 ? 32 : 16;
    std::vector<P> pts(n);
    for (int k = 0; k < n; k++) {
        double a = 2 * M_PI * k / n;
        pts[k] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
    }
    emitPoly(out, pts);
}

// The points must differ, or the division by l yields NaN; strokePolyline drops repeated points
// first for this reason.
static P unit(P a, P b) {
    double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    return {dx / l, dy / l};
}

// Fills the outer gap between two segment rectangles. For a left turn from (1,0) to (0,1) at the
// origin, c = 0 and s = 1, so sg = -1, I = (0,-h), J = (h,0) and the miter tip is (h,-h).
static void emitJoin(Curves& out, P o, P uin, P uout, double h, const StrokeStyle& st) {
    double c = uin.x * uout.x + uin.y * uout.y;
    double s = uin.x * uout.y - uin.y * uout.x;
    // A full reversal also has a sine near zero, so the cosine must be positive for the join to be
    // skipped.
    if (c > 0 && std::fabs(s) < 1e-6) return;  // straight on
    if (st.join == 1) {
        emitCircle(out, o, h);
        return;
    }
    double sg = s > 0 ? -1 : 1;  // the outer side of the turn
    P I = {o.x + sg * h * -uin.y, o.y + sg * h * uin.x};
    P J = {o.x + sg * h * -uout.y, o.y + sg * h * uout.x};
    // Miter length over stroke width. A limit of 10 admits cosines down to -0.98; near a reversal
    // 1 + c approaches zero, so a huge ratio stands in and ordinary limits fall through to the
    // bevel.
    double ratio = c > -0.9999 ? std::sqrt(2 / (1 + c)) : 1e9;
    if (st.join == 0 && ratio <= st.miterLimit) {
        P tip = {o.x + (I.x - o.x + J.x - o.x) / (1 + c), o.y + (I.y - o.y + J.y - o.y) / (1 + c)};
        emitPoly(out, {o, I, tip, J});
    } else {
        emitPoly(out, {o, I, J});
    }
}

void strokePolyline(Curves& out, std::vector<P> in, bool closed, const StrokeStyle& st, size_t maxCurves) {
    double h = st.width / 2;
    std::vector<P> pts;
    pts.reserve(in.size());
    for (const P& p : in)
        if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-9) pts.push_back(p);
    if (closed && pts.size() > 1 && std::hypot(pts.back().x - pts[0].x, pts.back().y - pts[0].y) <= 1e-9)
        pts.pop_back();
    size_t n = pts.size();
    if (n == 0) return;
    if (n == 1) {
        if (st.cap == 1) emitCircle(out, pts[0], h);
        return;
    }
    size_t nseg = closed ? n : n - 1;
    for (size_t i = 0; i < nseg; i++) {
        P a = pts[i], b = pts[(i + 1) % n];
        P t = unit(a, b);
        // Square caps lengthen the end rectangles: width 2 from (0,0) to (10,0) covers x from -1
        // to 11. A lone segment is both first and last and grows at both ends.
        if (!closed && st.cap == 2) {
            if (i == 0) a = {a.x - h * t.x, a.y - h * t.y};
            if (i == nseg - 1) b = {b.x + h * t.x, b.y + h * t.y};
        }
        P nu = {-t.y, t.x};
        emitPoly(out, {{a.x + h * nu.x, a.y + h * nu.y},
                       {a.x - h * nu.x, a.y - h * nu.y},
                       {b.x - h * nu.x, b.y - h * nu.y},
                       {b.x + h * nu.x, b.y + h * nu.y}});
        // The pieces added so far stay in out when this throws.
        if (out.size() > maxCurves) throw BudgetExceeded();
    }
    size_t first = closed ? 0 : 1, last = closed ? n : n - 1;
    for (size_t i = first; i < last; i++) {
        P o = pts[i];
        P prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
        emitJoin(out, o, unit(prev, o), unit(o, next), h, st);
        if (out.size() > maxCurves) throw BudgetExceeded();
    }
    if (!closed && st.cap == 1) {
        emitCircle(out, pts[0], h);
        emitCircle(out, pts[n - 1], h);
    }
}

std::vector<std::vector<P>> dash_pieces(std::vector<P> pts, bool closed, const std::vector<double>& d,
                                        double phase, size_t* budget) {
    std::vector<std::vector<P>> pieces;
    if (closed && !pts.empty()) pts.push_back(pts[0]);
    double sum = 0;
    for (double e : d) sum += e;
    if (sum <= 1e-9 || pts.size() < 2 || d.empty()) {
        pieces.push_back(pts);
        return pieces;
    }
    size_t k = 0, nd = d.size();
    bool drawing = true;
    // Dropping whole cycles keeps drawing right only because the number of entries is even. fmod
    // keeps the sign of phase, hence the correction below.
    double ph = std::fmod(phase, sum);
    if (ph < 0) ph += sum;
    while (ph >= d[k]) {
        ph -= d[k];
        k = (k + 1) % nd;
        drawing = !drawing;
    }
    // r is what remains of entry k and carries over corners, so a dash can bend. With entries 3, 2
    // and phase 4, a line of length 10 starts with 1 of gap left and yields dashes 1 to 4 and 6 to
    // 9.
    double r = d[k] - ph;
    std::vector<P> piece;
    auto add = [&](P p) {
        if (piece.empty() || std::hypot(p.x - piece.back().x, p.y - piece.back().y) > 1e-9)
            piece.push_back(p);
    };
    for (size_t i = 1; i < pts.size(); i++) {
        P a = pts[i - 1], b = pts[i];
        double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len < 1e-12) continue;
        if (drawing && piece.empty()) piece.push_back(a);
        double pos = 0;
        for (;;) {
            double step = std::fmin(len - pos, r);
            pos += step;
            r -= step;
            P q = {a.x + (b.x - a.x) * pos / len, a.y + (b.y - a.y) * pos / len};
            if (drawing) add(q);
            if (r > 1e-12) break;  // segment used up, entry continues on the next one
            if (drawing && !piece.empty()) {
                pieces.push_back(std::move(piece));
                piece.clear();
                // Tiny dashes over a long path: give up before building millions of pieces.
                if (pieces.size() > *budget) {
                    pieces.clear();
                    pieces.push_back(pts);
                    return pieces;
                }
            }
            k = (k + 1) % nd;
            if (!drawing) piece.push_back(q);  // gap -> drawing: the new dash starts here
            drawing = !drawing;
            // The floor makes a zero entry still advance pos, which the loop needs to reach the
            // segment's end.
            r = std::fmax(d[k], 1e-9);
        }
    }
    // A single point here is a dash that began just at the path's end; it is dropped.
    if (drawing && piece.size() >= 2) pieces.push_back(std::move(piece));
    if (pieces.size() > *budget) {
        pieces.clear();
        pieces.push_back(pts);
        return pieces;
    }
    *budget -= pieces.size();
    return pieces;
}

void flatten_cubic(std::vector<P>& out, P p0, P p1, P p2, P p3) {
    double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                 std::hypot(p3.x - p2.x, p3.y - p2.y);
    // A control polygon of length 40 gives 38 points. A non-finite length must not reach the int
    // cast, so it gets 8.
    int n = std::isfinite(len) ? (int)std::ceil(0.75 * len) + 8 : 8;
    if (n > 96) n = 96;
    for (int j = 1; j <= n; j++) {
        double t = (double)j / n, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + e * p3.x, a * p0.y + b * p1.y + c * p2.y + e * p3.y});
    }
}
