// Dashed lines drawn as many short two-point strokes are recognised and merged, so that snapping
// finds the ends of the whole line and its crossings with other strokes, not every dash.
//
//   candidates --(angle clusters)--> (offset runs) --(gap chains)--> dashed line or plain pieces
#include <algorithm>
#include <cmath>

#include "budget.h"
#include "build_scratch.h"
#include "dashes.h"

namespace {

// A candidate with its direction folded into 0 up to pi, so that drawing it backwards makes no
// difference. Its length is at least 1e-4, as dots are set aside earlier.
struct Seg {
    double ax, ay, bx, by;
    double angle, len;
};

// A piece seen along its cluster's direction: perp is the signed offset of its midpoint from the
// parallel line through the origin, lo and hi its extent along that direction.
struct Iv {
    double perp, lo, hi;
    double sx, sy, ex, ey;  // end points at the lower and upper projection
    double len;
    int idx;
};

// A whole dashed line; plain stroked edges are wrapped in it too, for the crossing test.
struct Merged {
    double x0, y0, x1, y1;
};

// Radians, about 0.57 degrees. Both limits compare sorted neighbours, not first with last, so a
// group can spread wider: offsets 0, 0.3 and 0.6 form one run under PERP_EPS.
const double ANGLE_EPS = 0.01;
const double PERP_EPS = 0.35;

void add_corner(std::vector<float>& c, double x, double y) {
    c.push_back((float)x);
    c.push_back((float)y);
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Crossing of segments a0-a1 and b0-b1, allowing half a point beyond either end.
bool crossing(const Merged& a, const Merged& b, double* x, double* y) {
    double dax = a.x1 - a.x0, day = a.y1 - a.y0, dbx = b.x1 - b.x0, dby = b.y1 - b.y0;
    double hA = std::hypot(dax, day), hB = std::hypot(dbx, dby);
    // A segment without length has no direction, and its zero cross product could not be divided
    // by.
    if (hA < 1e-6 || hB < 1e-6) return false;
    double c = cross(dax, day, dbx, dby);
    // The cross product is both lengths times the sine of the angle between them, so this limit on
    // the sine holds at every scale.
    if (std::fabs(c) < 0.001 * hA * hB) return false;  // nearly parallel
    double wx = b.x0 - a.x0, wy = b.y0 - a.y0;
    // Crossing a0 + t * da = b0 + u * db with db gives t, with da gives u. For a from (0, 0) to
    // (10, 0) and b from (4, 0.3) to (4, 8), t = 0.4 and u * hB = -0.3: b stops short of a but
    // within the slack, so they meet at (4, 0).
    double t = cross(wx, wy, dbx, dby) / c, u = cross(wx, wy, dax, day) / c;
    if (t * hA < -0.5 || t * hA > hA + 0.5 || u * hB < -0.5 || u * hB > hB + 0.5) return false;
    *x = a.x0 + t * dax;
    *y = a.y0 + t * day;
    return true;
}

// One run of nearly collinear pieces, sorted along the line, split into chains.
void chains_of_run(std::vector<Iv>& run, std::vector<float>& corners, std::vector<Merged>& merged) {
    std::sort(run.begin(), run.end(), [](const Iv& a, const Iv& b) { return a.lo < b.lo; });
    size_t i = 0, n = run.size();
    while (i < n) {
        // The farthest upper end so far. Pieces may overlap or lie inside one another, so the last
        // in order need not be the one that ends the line.
        double reach = run[i].hi;
        size_t reachIdx = i, k = i + 1;
        std::vector<double> gaps;
        for (; k < n; k++) {
            double g = run[k].lo - reach;
            // Pieces 3 long stay chained over a gap of 4 and part at 5, the limit being 4.5.
            // Overlaps give a negative gap and do not part.
            if (g > 1.5 * std::max(run[k].len, run[k - 1].len)) break;
            // Smaller gaps count as touching and say nothing about a dash pattern.
            if (g > 0.05) gaps.push_back(g);
            if (run[k].hi > reach) reach = run[k].hi, reachIdx = k;
        }
        bool dashed = false;
        // Dashed means three pieces or more, two real gaps or more, gaps of similar width and no
        // piece far longer than a gap. With pieces of 5, gaps 2, 2, 3 pass; gaps 2, 2, 7 have
        // median 2 and fail, as 7 exceeds 6.
        if (k - i > 2 && gaps.size() >= 2) {
            std::sort(gaps.begin(), gaps.end());
            double median = gaps[gaps.size() / 2];
            dashed = gaps.back() <= 3 * median;
            for (size_t m = i; m < k && dashed; m++) dashed = run[m].len <= 10 * median;
        }
        if (dashed) {
            add_corner(corners, run[i].sx, run[i].sy);
            add_corner(corners, run[reachIdx].ex, run[reachIdx].ey);
            merged.push_back({run[i].sx, run[i].sy, run[reachIdx].ex, run[reachIdx].ey});
        } else {
            // Not a dash pattern: the pieces keep their own ends as corners and take no part in
            // the crossings below.
            for (size_t m = i; m < k; m++) {
                add_corner(corners, run[m].sx, run[m].sy);
                add_corner(corners, run[m].ex, run[m].ey);
            }
        }
        i = k;
    }
}

}  // namespace

// Corners are appended to, and those already there stay. Dots leave first, the rest is grouped by
// direction, then by offset, then chained; crossings come last because they need the complete list
// of merged lines.
DashStats dashes_merge(const BuildScratch& s, std::vector<float>& corners, BudgetCounts* left) {
    DashStats st;
    const std::vector<float>& c = s.dashCands;
    st.candidates = (int)(c.size() / 4);
    std::vector<Seg> segs;
    for (size_t i = 0; i + 3 < c.size(); i += 4) {
        double ax = c[i], ay = c[i + 1], bx = c[i + 2], by = c[i + 3];
        double len = std::hypot(bx - ax, by - ay);
        if (len < 1e-4) {
            add_corner(corners, ax, ay);  // a dot: a corner of its own
            st.dots++;
            continue;
        }
        double a = std::atan2(by - ay, bx - ax);
        if (a < 0) a += M_PI;
        // Catches a segment drawn exactly right to left, whose angle pi becomes 0, and a tiny
        // negative angle that rounds up to pi.
        if (a >= M_PI) a -= M_PI;
        segs.push_back({ax, ay, bx, by, a, len});
    }
    if (segs.empty()) return st;
    std::stable_sort(segs.begin(), segs.end(), [](const Seg& a, const Seg& b) { return a.angle < b.angle; });
    std::vector<std::vector<Seg>> clusters;
    for (const Seg& g : segs) {
        if (clusters.empty() || g.angle - clusters.back().back().angle > ANGLE_EPS) clusters.emplace_back();
        clusters.back().push_back(g);
    }
    // Directions near 0 and near pi are the same line direction.
    if (clusters.size() >= 2 &&
        clusters.front().front().angle + M_PI - clusters.back().back().angle <= ANGLE_EPS) {
        // Appending leaves the front cluster's first segment in place, and that one sets the
        // direction used below.
        clusters.front().insert(clusters.front().end(), clusters.back().begin(), clusters.back().end());
        clusters.pop_back();
    }
    std::vector<Merged> merged;
    for (const auto& cl : clusters) {
        // Dividing by dl is sound because segments shorter than 1e-4 were taken out as dots.
        double dx = cl[0].bx - cl[0].ax, dy = cl[0].by - cl[0].ay, dl = std::hypot(dx, dy);
        dx /= dl, dy /= dl;
        std::vector<Iv> ivs;
        for (size_t m = 0; m < cl.size(); m++) {
            const Seg& g = cl[m];
            double mx = (g.ax + g.bx) / 2, my = (g.ay + g.by) / 2;
            double pa = g.ax * dx + g.ay * dy, pb = g.bx * dx + g.by * dy;
            Iv v;
            v.perp = -dy * mx + dx * my;
            v.len = g.len;
            v.idx = (int)m;
            // Pieces drawn against the cluster's direction are turned round, so that sx, sy
            // belongs to lo and ex, ey to hi.
            if (pa <= pb)
                v.lo = pa, v.hi = pb, v.sx = g.ax, v.sy = g.ay, v.ex = g.bx, v.ey = g.by;
            else
                v.lo = pb, v.hi = pa, v.sx = g.bx, v.sy = g.by, v.ex = g.ax, v.ey = g.ay;
            ivs.push_back(v);
        }
        std::stable_sort(ivs.begin(), ivs.end(), [](const Iv& a, const Iv& b) { return a.perp < b.perp; });
        size_t start = 0;
        // Runs one step past the end so that the last run is flushed too; the size check has to
        // come before ivs[m] is read.
        for (size_t m = 1; m <= ivs.size(); m++) {
            if (m < ivs.size() && ivs[m].perp - ivs[m - 1].perp <= PERP_EPS) continue;
            std::vector<Iv> run(ivs.begin() + start, ivs.begin() + m);
            chains_of_run(run, corners, merged);
            start = m;
        }
    }
    st.dashedLines = (int)merged.size();
    size_t before = corners.size();
    // Crossings with stroked edges (near ones only) and between merged lines.
    const std::vector<float>& e = s.edges;
    // Every merged line against every edge: a dashed grid over a dense sheet would take minutes.
    uint64_t tests = 0, edgeCount = e.size() / 4;
    for (size_t i = 0; i < merged.size(); i++) {
        // Charged before the work, so a merged line is tested against everything or not at all.
        // With 1000 edges and three merged lines the charges are 1002, 1001 and 1000; pairs the
        // box test rejects count as well.
        tests += edgeCount + (merged.size() - i - 1);
        if (tests > BUDGET_CROSSING_TESTS) {
            if (left) left->overBudget++;
            break;
        }
        const Merged& m = merged[i];
        double mx0 = std::min(m.x0, m.x1), mx1 = std::max(m.x0, m.x1);
        double my0 = std::min(m.y0, m.y1), my1 = std::max(m.y0, m.y1);
        for (size_t k = 0; k + 3 < e.size(); k += 4) {
            // The margin of 1 covers the half point crossing allows beyond each of the two
            // segments, so this quick rejection loses no crossing.
            double ex0 = std::min(e[k], e[k + 2]) - 1, ex1 = std::max(e[k], e[k + 2]) + 1;
            double ey0 = std::min(e[k + 1], e[k + 3]) - 1, ey1 = std::max(e[k + 1], e[k + 3]) + 1;
            if (ex1 < mx0 || ex0 > mx1 || ey1 < my0 || ey0 > my1) continue;
            double x, y;
            if (crossing(m, Merged{e[k], e[k + 1], e[k + 2], e[k + 3]}, &x, &y)) add_corner(corners, x, y);
        }
        // Starting past i takes a pair of merged lines once.
        for (size_t j = i + 1; j < merged.size(); j++) {
            double x, y;
            if (crossing(m, merged[j], &x, &y)) add_corner(corners, x, y);
        }
    }
    st.crossings = (int)((corners.size() - before) / 2);
    return st;
}
