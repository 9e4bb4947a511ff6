// Clip geometry: the areas clip paths keep, outlines clipped to them (checked by winding numbers
// at sample points), segment runs, and cuts into strips.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "clip.h"

namespace {

using Curve = slughorn::Atlas::Curve;
using Path = std::vector<P>;
using Inside = std::function<bool(double, double)>;

// A straight edge is stored as a quadratic whose control point sits on its end. Its slope in y is
// then 2(y1 - y0)(1 - t), which keeps one sign for every t below 1, so winding() counts at most
// one crossing per edge.
Curve line(double x0, double y0, double x1, double y1) {
    return {{(float)x0, (float)y0}, {(float)x1, (float)y1}, {(float)x1, (float)y1}};
}

// The modulo adds the edge from the last point back to the first. Both edges at a corner round the
// same double to float, so their ends match exactly, as contours_closed needs.
Curves polygon(const Path& pts) {
    Curves c;
    for (size_t i = 0; i < pts.size(); i++) {
        const P &a = pts[i], &b = pts[(i + 1) % pts.size()];
        c.push_back(line(a.x, a.y, b.x, b.y));
    }
    return c;
}

// Counterclockwise with y pointing up. Passing false lists the same corners in the opposite turn,
// which is how the cases below make holes.
Path rect_path(double x0, double y0, double x1, double y1, bool ccw = true) {
    if (ccw) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// A circle of n quadratic arcs, exactly connected.
Curves circle(double cx, double cy, double r, bool ccw = true, int n = 16) {
    Curves c;
    // The control point of an arc lies where the tangents at its two ends meet, at distance r /
    // cos(step / 2). For 16 arcs that is about 1.02 r. A negative step turns the circle clockwise
    // and leaves rc unchanged, as cosine is even.
    double step = (ccw ? 1 : -1) * 2 * std::numbers::pi / n, rc = r / std::cos(step / 2);
    for (int i = 0; i < n; i++) {
        double a0 = step * i, a1 = step * (i + 1), am = (a0 + a1) / 2;
        Curve q{{(float)(cx + r * std::cos(a0)), (float)(cy + r * std::sin(a0))},
                {(float)(cx + rc * std::cos(am)), (float)(cy + rc * std::sin(am))},
                {(float)(cx + r * std::cos(a1)), (float)(cy + r * std::sin(a1))}};
        // Ends are copied from the neighbouring arc, because contours_closed starts a new contour
        // wherever two points differ at all, even by rounding.
        if (i > 0) q.p0 = c.back().p2;
        if (i == n - 1) q.p2 = c.front().p0;
        c.push_back(q);
    }
    return c;
}

// Takes a by value, so the caller's curves stay as they were. The contours simply follow one
// another; the jump between them is what separates them.
Curves concat(Curves a, const Curves& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Winding number of closed quadratic contours around (px, py): crossings of the ray towards +x.
int winding(const Curves& cs, double px, double py) {
    int w = 0;
    for (const Curve& q : cs) {
        // The height above the ray is A t² + B t + C, so its roots are the parameters where the
        // curve meets the ray's line.
        double A = q.p0.y - 2.0 * q.p1.y + q.p2.y, B = 2.0 * (q.p1.y - q.p0.y), C = q.p0.y - py;
        double ts[2];
        int n = 0;
        if (std::fabs(A) < 1e-12) {
            // With A near zero the height is linear in t. If B is zero too, the curve runs level
            // and cannot cross the ray.
            if (B != 0) ts[n++] = -C / B;
        } else {
            double D = B * B - 4 * A * C;
            if (D >= 0) ts[n++] = (-B - std::sqrt(D)) / (2 * A), ts[n++] = (-B + std::sqrt(D)) / (2 * A);
        }
        for (int i = 0; i < n; i++) {
            double t = ts[i];
            // The range is half open, so a joint lying exactly on the ray belongs to the curve
            // that starts there and is not counted twice.
            if (t < 0 || t >= 1) continue;
            double u = 1 - t, x = u * u * q.p0.x + 2 * u * t * q.p1.x + t * t * q.p2.x;
            double dy = 2 * A * t + B;
            // Upward crossings count +1 and downward ones -1, which gives a counterclockwise
            // contour winding 1 inside. A curve that only touches the ray has dy = 0 and adds
            // nothing.
            if (x > px && dy != 0) w += dy > 0 ? 1 : -1;
        }
    }
    return w;
}

// True when every contour (a run of curves each starting where the last ended) ends where it
// started.
bool contours_closed(const Curves& c) {
    size_t start = 0;
    // i runs one past the last curve so that the final contour is checked too. An empty list skips
    // the loop and counts as closed.
    for (size_t i = 1; i <= c.size(); i++) {
        if (i < c.size() && c[i].p0.x == c[i - 1].p2.x && c[i].p0.y == c[i - 1].p2.y) continue;
        // Joints within a contour must match exactly, but the closing gap may be up to 1e-3. A
        // break in the middle of a contour splits it into two runs, whose ends then fail this
        // test.
        if (std::hypot(c[i - 1].p2.x - c[start].p0.x, c[i - 1].p2.y - c[start].p0.y) > 1e-3) return false;
        start = i;
    }
    return true;
}

// Each outer element is one clip path with all its sub-paths, and becomes one area. Areas added to
// the same clip intersect: the case with DIAMOND and a rectangle expects only what lies in both.
Clip clip_of(const std::vector<std::vector<Path>>& paths) {
    Clip c;
    for (const auto& p : paths) clip_add(c, std::make_shared<const ClipArea>(clip_area_from_paths(p)));
    return c;
}

// Shoelace sum over all pieces. It is signed, so a clockwise piece would subtract and overlapping
// pieces would count twice; the expected areas therefore also check turn and overlap.
double pieces_area(const ClipArea& a) {
    double s = 0;
    for (const ClipPiece& p : a.pieces)
        for (size_t i = 0; i < p.pts.size(); i++) {
            const P &u = p.pts[i], &v = p.pts[(i + 1) % p.pts.size()];
            s += (u.x * v.y - v.x * u.y) / 2;
        }
    return s;
}

// An L: the 100 x 100 square without its upper right 60 x 60.
const Path L_SHAPE = {{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}};
const Path DIAMOND = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};

// A star of n points between radii 40 and 50 around (50, 50): not convex.
Path star(int n) {
    Path p;
    for (int i = 0; i < n; i++) {
        // Even points lie at radius 50 and odd ones at 40. n should be even, or the last and first
        // points would both be outer ones.
        double a = 2 * std::numbers::pi * i / n, r = i % 2 ? 40 : 50;
        p.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
    }
    return p;
}

// Both predicates include their edges. The winding test samples no point on an edge, so that
// choice does not affect it.
bool in_l(double x, double y) { return x >= 0 && x <= 100 && y >= 0 && y <= 100 && (x <= 40 || y <= 40); }
bool in_diamond(double x, double y) { return std::fabs(x - 50) + std::fabs(y - 50) <= 50; }

}  // namespace

// An exact area must match the region itself, while an inexact one falls back to the bounding box.
// The L splits into 100 x 40 and 40 x 60, giving 4000 + 2400 = 6400. The bow tie's two triangles
// of 100 turn opposite ways, yet must add up to 200 rather than cancel.
TEST(ClipAreas, PiecesCoverWhatThePathKeeps) {
    struct Case {
        const char* what;
        std::vector<Path> subpaths;
        bool exact;
        size_t pieces;  // 0 = do not check
        double area;
    } cases[] = {
        {"rectangle: one piece", {rect_path(0, 0, 100, 50)}, true, 1, 5000},
        {"clockwise rectangle turns round", {rect_path(0, 0, 100, 50, false)}, true, 1, 5000},
        {"diamond: one convex piece", {DIAMOND}, true, 1, 5000},
        {"L: trapezoids", {L_SHAPE}, true, 2, 6400},
        {"two squares apart", {rect_path(0, 0, 10, 10), rect_path(20, 0, 30, 10)}, true, 0, 200},
        {"a hole of opposite turn",
         {rect_path(0, 0, 30, 30), rect_path(10, 10, 20, 20, false)},
         true,
         0,
         800},
        {"crossed bow tie", {{{0, 0}, {20, 20}, {20, 0}, {0, 20}}}, true, 0, 200},
        // Nested squares turning the same way wind twice inside: even-odd keeps a hole there,
        // nonzero does not, and PDFium does not say which.
        {"same turn nested: by box", {rect_path(0, 0, 30, 30), rect_path(10, 10, 20, 20)}, false, 1, 900},
        {"a star of 40 points: trapezoids", {star(40)}, true, 0, -1},
        {"a star of 2000 points is too large: its box", {star(2000)}, false, 1, 10000},
        {"a line keeps nothing", {{{0, 0}, {10, 10}}}, true, 0, 0},
        {"no area keeps nothing", {{{0, 0}, {10, 10}, {20, 20}}}, true, 0, 0},
    };
    for (const Case& c : cases) {
        ClipArea a = clip_area_from_paths(c.subpaths);
        EXPECT_EQ(a.exact, c.exact) << c.what;
        if (c.pieces) {
            EXPECT_EQ(a.pieces.size(), c.pieces) << c.what;
        }
        // Only the 40-point star uses this sum. It turns counterclockwise, so its shoelace area is
        // positive like that of the pieces.
        double polygonArea = 0;  // area < 0: the one sub-path's own area
        for (size_t i = 0; i < c.subpaths[0].size(); i++) {
            const P &u = c.subpaths[0][i], &v = c.subpaths[0][(i + 1) % c.subpaths[0].size()];
            polygonArea += (u.x * v.y - v.x * u.y) / 2;
        }
        EXPECT_NEAR(pieces_area(a), c.area < 0 ? polygonArea : c.area, 1e-6) << c.what;
    }
}

// The repeated L must return the same shared object, not an equal copy, and must leave the
// counters alone: three lookups, but one exact area and one box.
TEST(ClipAreas, CacheDecomposesAndCountsEachPathOnce) {
    ClipCache cache;
    auto a = clip_cache_area(cache, {L_SHAPE});
    auto b = clip_cache_area(cache, {rect_path(0, 0, 30, 30), rect_path(10, 10, 20, 20)});
    EXPECT_EQ(clip_cache_area(cache, {L_SHAPE}), a);
    EXPECT_NE(a, b);
    EXPECT_EQ(cache.exact, 1);
    EXPECT_EQ(cache.byBox, 1);
}

// Clipped outlines stay closed, and wind exactly as the input inside the clip and not at all
// outside: a nonzero fill of them is the clipped fill.
TEST(ClipOutlines, WindingInsideKeptOutsideGone) {
    Curves square = polygon(rect_path(20, 20, 80, 80));
    // The inner circle turns the other way, so the hole winds 1 - 1 = 0.
    Curves ring = concat(circle(50, 50, 45), circle(50, 50, 20, false));
    Curves u = polygon({{10, 10}, {90, 10}, {90, 90}, {70, 90}, {70, 30}, {30, 30}, {30, 90}, {10, 90}});
    // The squares overlap between 40 and 60 on both axes and wind 2 there. Clipping must keep that
    // 2, not flatten it to 1.
    Curves twice = concat(polygon(rect_path(10, 10, 60, 60)), polygon(rect_path(40, 40, 90, 90)));
    struct Case {
        const char* what;
        Curves shape;
        std::vector<std::vector<Path>> clip;
        Inside inside;
    } cases[] = {
        {"square in a rectangle",
         square,
         {{rect_path(0, 50, 100, 100)}},
         [](double, double y) { return y >= 50; }},
        {"ring in a diamond", ring, {{DIAMOND}}, in_diamond},
        {"U across a band: its arms leave and come back",
         u,
         {{rect_path(0, 20, 100, 60)}},
         [](double, double y) { return y >= 20 && y <= 60; }},
        {"ring in an L", ring, {{L_SHAPE}}, in_l},
        {"overlap winding twice, in an L", twice, {{L_SHAPE}}, in_l},
        {"two clip paths meet",
         ring,
         {{DIAMOND}, {rect_path(0, 0, 60, 100)}},
         [](double x, double y) { return in_diamond(x, y) && x <= 60; }},
        {"two squares apart",
         ring,
         {{rect_path(0, 0, 40, 100), rect_path(60, 0, 100, 100)}},
         [](double x, double) { return x <= 40 || x >= 60; }},
        {"a hole in the clip",
         ring,
         {{rect_path(0, 0, 100, 100), rect_path(30, 30, 70, 70, false)}},
         [](double x, double y) { return !(x > 30 && x < 70 && y > 30 && y < 70); }},
        {"a clip the fill rule decides: its box",
         ring,
         {{rect_path(0, 0, 60, 60), rect_path(10, 10, 20, 20)}},
         [](double x, double y) { return x <= 60 && y <= 60; }},
        {"wholly outside", ring, {{rect_path(200, 200, 300, 300)}}, [](double, double) { return false; }},
    };
    for (const Case& c : cases) {
        Clip clip = clip_of(c.clip);
        Curves out = c.shape;
        clip_curves(clip, out);
        EXPECT_TRUE(contours_closed(out)) << c.what;
        int bad = 0;
        for (int i = 0; i < 57; i++)
            for (int j = 0; j < 57; j++) {
                // The samples run from about -4.9 to 101.5, a little beyond the shapes on every
                // side. The offsets 0.123 and 0.0571 keep them off whole coordinates, where the
                // straight edges and clip borders lie and winding is ambiguous.
                double x = -5 + i * 1.9 + 0.123, y = -5 + j * 1.9 + 0.0571;
                int want = c.inside(x, y) ? winding(c.shape, x, y) : 0;
                if (winding(out, x, y) != want) bad++;
            }
        EXPECT_EQ(bad, 0) << c.what;
    }
}

// The first clip coincides with the square and the second surrounds it. Either way the curves must
// come back in the same number and order, with start points equal to the last bit.
TEST(ClipOutlines, InsideUntouchedAndEdgesOnTheClipAddNothing) {
    Curves square = polygon(rect_path(20, 20, 80, 80));
    Clip same = clip_of({{rect_path(20, 20, 80, 80)}}), around = clip_of({{rect_path(0, 0, 100, 100)}});
    for (const Clip* c : {&same, &around}) {
        Curves out = square;
        clip_curves(*c, out);
        ASSERT_EQ(out.size(), square.size());
        for (size_t i = 0; i < out.size(); i++) {
            EXPECT_EQ(out[i].p0.x, square[i].p0.x);
            EXPECT_EQ(out[i].p0.y, square[i].p0.y);
        }
    }
}

TEST(ClipSegments, VisibleRuns) {
    using Runs = std::vector<std::pair<double, double>>;
    // Runs are fractions of the way from a to b. Corner to corner, the diamond is entered at (25,
    // 25) and left at (75, 75), hence 0.25 to 0.75. In the notch case the segment leaves the L at
    // x = 40, after 20 of its 80 units, hence 0.25. A segment of zero length inside the clip
    // counts as one full run.
    struct Case {
        const char* what;
        std::vector<std::vector<Path>> clip;
        P a, b;
        Runs want;
    } cases[] = {
        {"through a rectangle", {{rect_path(20, 0, 60, 100)}}, {0, 50}, {100, 50}, {{0.2, 0.6}}},
        {"inside", {{rect_path(0, 0, 100, 100)}}, {10, 10}, {90, 20}, {{0, 1}}},
        {"outside", {{rect_path(0, 0, 10, 10)}}, {20, 20}, {90, 20}, {}},
        {"along the edge counts as inside", {{rect_path(0, 0, 100, 100)}}, {0, 0}, {100, 0}, {{0, 1}}},
        {"across a diamond", {{DIAMOND}}, {0, 50}, {100, 50}, {{0, 1}}},
        {"corner to corner of a diamond", {{DIAMOND}}, {0, 0}, {100, 100}, {{0.25, 0.75}}},
        {"in and out of an L", {{L_SHAPE}}, {20, 80}, {20, 0}, {{0, 1}}},
        {"the L's notch cuts a run out", {{L_SHAPE}}, {20, 60}, {100, 60}, {{0, 0.25}}},
        {"between two squares",
         {{rect_path(0, 0, 40, 100), rect_path(60, 0, 100, 100)}},
         {0, 50},
         {100, 50},
         {{0, 0.4}, {0.6, 1}}},
        {"a box clip keeps runs by winding",
         {{rect_path(0, 0, 60, 60), rect_path(10, 10, 20, 20)}},
         {0, 15},
         {100, 15},
         {{0, 0.6}}},
        {"a point inside", {{rect_path(0, 0, 10, 10)}}, {5, 5}, {5, 5}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        Runs got;
        clip_segment(clip_of(c.clip), c.a, c.b, got);
        // Stops the test on a wrong count, since the loop below indexes both lists by got's size.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_NEAR(got[i].first, c.want[i].first, 1e-6) << c.what;
            EXPECT_NEAR(got[i].second, c.want[i].second, 1e-6) << c.what;
        }
    }
}

// The nested squares are kept by their box, so a point in the inner square is inside. A clip with
// no areas restricts nothing, which the last check shows with a far point.
TEST(ClipPoints, InsideUnderEitherRule) {
    Clip l = clip_of({{L_SHAPE}}), nested = clip_of({{rect_path(0, 0, 30, 30), rect_path(10, 10, 20, 20)}});
    EXPECT_TRUE(clip_contains(l, {20, 80}));
    EXPECT_TRUE(clip_contains(l, {40, 40}));  // on the edge
    EXPECT_FALSE(clip_contains(l, {60, 60}));
    EXPECT_TRUE(clip_contains(nested, {15, 15}));  // even-odd would leave it out, nonzero not
    EXPECT_FALSE(clip_contains(nested, {40, 15}));
    EXPECT_TRUE(clip_contains(Clip(), {1e6, 1e6}));
}

// Strips of an outline cover exactly what it covers: at every point each strip whose range holds
// it winds as the outline does there, and every other strip not at all. The shapes stress the
// cut in one pass: arcs, rows that cross every cut and jump back across the page, spikes in and
// out of strips, bars wholly inside one strip; along both axes.
TEST(ClipStrips, StripsCoverTheWholeAndNothingElse) {
    Path zigzag;  // rows of teeth, each row joined to the next by a line back across
    for (int r = 0; r < 9; r++)
        for (int i = 0; i < 30; i++) zigzag.push_back({5 + i * 3.0, 8 + r * 9.5 + (i % 2) * 5.0});
    Curves hatch;
    for (int k = 0; k < 12; k++) hatch = concat(hatch, polygon(rect_path(3 + 8 * k, 4, 8 + 8 * k, 96)));
    struct Shape {
        const char* what;
        Curves curves;
    } shapes[] = {
        {"ring", concat(circle(50, 50, 45), circle(50, 50, 20, false))},
        {"zigzag rows", polygon(zigzag)},
        {"star", polygon(star(14))},
        {"hatch of bars", hatch},
    };
    // Swapping x and y mirrors the outline, which also flips the sign of its windings. That is
    // harmless here, because the expected values are taken from the swapped outline itself.
    auto transposed = [](Curves c) {
        for (Curve& q : c)
            for (auto* p : {&q.p0, &q.p1, &q.p2}) std::swap(p->x, p->y);
        return c;
    };
    // Cuts are listed in ascending order. The strip between 50 and 51 is narrower than the overlap
    // of 3, so more than two strips can hold the same point.
    const std::vector<std::vector<double>> cutSets = {{20, 50, 51, 80},
                                                      {9, 18, 27, 36, 45, 54, 63, 72, 81, 90}};
    for (const Shape& sh : shapes)
        for (int axis = 0; axis < 2; axis++)
            for (const std::vector<double>& at : cutSets)
                for (double overlap : {0.0, 3.0}) {
                    SCOPED_TRACE(std::string(sh.what) + " axis " + std::to_string(axis) + ", " +
                                 std::to_string(at.size()) + " cuts, overlap " + std::to_string(overlap));
                    // Axis 0 cuts along x and gets the swapped outline, axis 1 cuts along y and
                    // gets the original. Both axes thus face the same layout relative to the cuts.
                    Curves whole = axis ? sh.curves : transposed(sh.curves);
                    std::vector<ClipCut> cuts;
                    for (double a : at) cuts.push_back({a, overlap});
                    std::vector<Curves> strips;
                    clip_cut(whole, axis, cuts, strips);
                    EXPECT_GT(strips.size(), 1u);
                    int bad = 0, covered = 0;
                    for (int i = 0; i < 57; i++)
                        for (int j = 0; j < 57; j++) {
                            double x = -5 + i * 1.9 + 0.123, y = -5 + j * 1.9 + 0.0571, v = axis ? y : x;
                            int reach = 0;  // strips whose range holds v
                            for (size_t k = 0; k <= cuts.size(); k++) {
                                // A strip reaches from its lower cut less the overlap up to its
                                // upper cut; the first and last are open ended. With cuts 20, 50,
                                // 51, 80 and overlap 3, v = 49 lies in 17..50, 47..51 and 48..80,
                                // so reach is 3. Without overlap it is 1.
                                double lo = k ? cuts[k - 1].at - overlap : -1e9,
                                       hi = k < cuts.size() ? cuts[k].at : 1e9;
                                reach += v >= lo && v <= hi;
                            }
                            int want = winding(whole, x, y), winding_strips = 0;
                            for (const Curves& s : strips) {
                                int w = winding(s, x, y);
                                // A strip may miss a point, but where it covers one it must wind
                                // exactly as the whole outline does.
                                if (w != 0 && w != want) bad++;
                                winding_strips += w != 0;
                            }
                            // Strips are counted, not matched to their ranges, so the test does
                            // not depend on their order. Where the outline winds 0, no strip may
                            // wind at all.
                            if (winding_strips != (want ? reach : 0)) bad++;
                            covered += want != 0;
                        }
                    EXPECT_EQ(bad, 0);
                    // Guards against passing emptily: more than 200 of the 3249 samples must fall
                    // inside the outline.
                    EXPECT_GT(covered, 200);
                }
}
