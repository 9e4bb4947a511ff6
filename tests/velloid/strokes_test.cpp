// Stroke outline geometry: joins, caps, dash phase, and the dash cap.
#include <gtest/gtest.h>

#include "strokes.h"

// Checks stroke outlines by counting the curves emitted and measuring the box around them, instead
// of comparing every point. The dash tests reduce each piece to its first and last x with spans,
// so their expected values read as intervals along a horizontal line. The dash budget is passed by
// pointer and lowered by the calls, so a test that shares one between calls depends on their
// order.
struct Box {
    double x0, y0, x1, y1;
};

// Takes the middle control point as well as the end points, so the box can be slightly larger than
// a bent curve. With no curves it stays inverted, from 1e30 to -1e30.
static Box box_of(const Curves& c) {
    Box b{1e30, 1e30, -1e30, -1e30};
    for (const auto& q : c)
        for (const auto& p : {q.p0, q.p1, q.p2}) {
            // The casts give std::min two doubles, since it deduces a single type from both
            // arguments.
            b.x0 = std::min(b.x0, (double)p.x), b.y0 = std::min(b.y0, (double)p.y);
            b.x1 = std::max(b.x1, (double)p.x), b.y1 = std::max(b.y1, (double)p.y);
        }
    return b;
}

// The expected counts are sums of parts: 4 curves for each segment's rectangle, 16 for a disc, 4
// for a miter and 3 for a bevel. The closed square has four segments and four miters, so 4 * 4 + 4
// * 4 = 32.
TEST(Strokes, OutlineOfJoinsAndCaps) {
    std::vector<P> line = {{0, 0}, {10, 0}}, ell = {{0, 0}, {10, 0}, {10, 10}};
    // The corner of sharp is only about 5.7 degrees wide, so with a half width of 1 a miter tip
    // would lie about 20 units away. The expected box ends near x = 10, which shows that the tip
    // was cut.
    std::vector<P> sharp = {{0, 0}, {10, 0}, {0, 1}}, back = {{0, 0}, {10, 0}, {0, 0}};
    std::vector<P> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const char* what;
        std::vector<P> pts;
        bool closed;
        // In the cases, cap 0 is butt, 1 round and 2 square; join 0 is miter, 1 round and 2 bevel.
        int cap, join;
        size_t curves;
        Box box;
    } cases[] = {
        {"butt", line, false, 0, 0, 4, {0, -1, 10, 1}},
        {"square caps extend by half the width", line, false, 2, 0, 4, {-1, -1, 11, 1}},
        {"round caps add two discs", line, false, 1, 0, 4 + 2 * 16, {-1, -1, 11, 1}},
        {"miter join reaches the corner", ell, false, 0, 0, 4 + 4 + 4, {0, -1, 11, 10}},
        {"bevel join is a triangle", ell, false, 0, 2, 4 + 4 + 3, {0, -1, 11, 10}},
        {"round join is a disc", ell, false, 0, 1, 4 + 4 + 16, {0, -1, 11, 10}},
        {"sharp miter over the limit bevels", sharp, false, 0, 0, 4 + 4 + 3, {-0.1, -1, 10.1, 2.0}},
        {"reversal never spikes", back, false, 0, 0, 4 + 4, {0, -1, 10, 1}},
        {"closed square joins every vertex", square, true, 0, 0, 16 + 16, {-1, -1, 11, 11}},
        {"one point, round cap: a dot", {{5, 5}}, false, 1, 0, 16, {4, 4, 6, 6}},
        {"one point, butt cap: nothing", {{5, 5}}, false, 0, 0, 0, {1e30, 1e30, -1e30, -1e30}},
    };
    for (const Case& c : cases) {
        Curves out;
        StrokeStyle st;
        // A width of 2 puts the outline 1 unit to each side of the path, which gives the -1 and 11
        // in the boxes.
        st.width = 2, st.cap = c.cap, st.join = c.join;
        strokePolyline(out, c.pts, c.closed, st);
        EXPECT_EQ(out.size(), c.curves) << c.what;
        // An empty outline has no extent, so its count is the whole check.
        if (c.curves == 0) continue;
        Box b = box_of(out);
        // The tolerance covers rounded table values, such as 2.0 for an edge of the sharp case
        // that is really at about 1.995.
        EXPECT_NEAR(b.x0, c.box.x0, 0.05) << c.what;
        EXPECT_NEAR(b.y0, c.box.y0, 0.05) << c.what;
        EXPECT_NEAR(b.x1, c.box.x1, 0.05) << c.what;
        EXPECT_NEAR(b.y1, c.box.y1, 0.05) << c.what;
    }
}

TEST(Strokes, EveryPolygonIsCounterClockwise) {
    Curves out;
    emitPoly(out, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});  // clockwise in
    double area2 = 0;
    // Shoelace sum over the end points: twice the signed area, 200 for this square when
    // counterclockwise and -200 if the input order were kept.
    for (const auto& q : out) area2 += q.p0.x * q.p2.y - q.p2.x * q.p0.y;
    EXPECT_GT(area2, 0);
    Curves none;
    // Three points on one line enclose no area, so nothing may be emitted.
    emitPoly(none, {{0, 0}, {5, 5}, {10, 10}});  // degenerate
    EXPECT_TRUE(none.empty());
}

// Drops y and inner points, so it suits horizontal lines only; every piece must hold at least one
// point.
static std::vector<std::pair<double, double>> spans(const std::vector<std::vector<P>>& pieces) {
    std::vector<std::pair<double, double>> s;
    for (const auto& p : pieces) s.push_back({p.front().x, p.back().x});
    return s;
}

// The phase is the distance into the pattern at which the line starts. With {3, 3} and phase 4 the
// line starts 1 into the gap, so the first dash begins at 2; phase 7 equals 1 and leaves 2 of the
// first dash; phase -1 equals 5 and leaves 1 of the gap.
TEST(Strokes, DashPiecesFollowThePhase) {
    std::vector<P> line = {{0, 0}, {20, 0}};
    using S = std::vector<std::pair<double, double>>;
    struct Case {
        const char* what;
        std::vector<double> dashes;
        double phase;
        S expect;
    } cases[] = {
        {"no phase", {3, 3}, 0, {{0, 3}, {6, 9}, {12, 15}, {18, 20}}},
        {"phase inside a gap", {3, 3}, 4, {{2, 5}, {8, 11}, {14, 17}}},
        {"phase wraps past the pattern", {3, 3}, 7, {{0, 2}, {5, 8}, {11, 14}, {17, 20}}},
        {"negative phase wraps from the end", {3, 3}, -1, {{0, 0}, {1, 4}, {7, 10}, {13, 16}, {19, 20}}},
        {"zero pattern: one piece", {0, 0}, 0, {{0, 20}}},
    };
    for (const Case& c : cases) {
        // A new budget for each case, so that no case is affected by the dashes of those before
        // it.
        size_t budget = DASH_PAGE_MAX;
        S got = spans(dash_pieces(line, false, c.dashes, c.phase, &budget));
        // A dash that starts exactly at a gap's end may be a single point: compare the rest.
        S want = c.expect;
        if (!got.empty() && !want.empty() && want[0].first == want[0].second) want.erase(want.begin());
        if (!got.empty() && got[0].first == got[0].second) got.erase(got.begin());
        // Must stop the test on a mismatch, because the loop indexes want by the size of got.
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << c.what << " dash " << i;
            EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << c.what << " dash " << i;
        }
    }
}

TEST(Strokes, ClosedPolylineDashesAroundItsClosingSegment) {
    std::vector<P> sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    size_t budget = DASH_PAGE_MAX;
    // The perimeter is 40 and the pattern 10 long, so dashes start at 0, 10, 20 and 30, exactly at
    // the corners. The fourth runs from (0, 10) to (0, 5); without the closing segment there would
    // be three.
    auto pieces = dash_pieces(sq, true, {5, 5}, 0, &budget);
    ASSERT_EQ(pieces.size(), 4u);  // one dash on each side, the last on the closing side
    EXPECT_NEAR(pieces[3].front().x, 0, 1e-9);
    EXPECT_NEAR(pieces[3].front().y, 10, 1e-9);
    EXPECT_NEAR(pieces[3].back().y, 5, 1e-9);
}

// The dash cap holds for the whole page: each path takes its dashes from one budget, and a path
// that would overrun it is stroked undashed instead of adding millions of pieces.
TEST(Strokes, TinyDashesAreCappedPerPage) {
    std::vector<P> line = {{0, 0}, {1000, 0}};
    size_t budget = DASH_PAGE_MAX;
    auto pieces = dash_pieces(line, false, {0.001, 0.001}, 0, &budget);  // would be 500,000 dashes
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].size(), 2u);
    // A path that is refused takes nothing from the budget, so later paths can still use all of
    // it.
    EXPECT_EQ(budget, DASH_PAGE_MAX);
    std::vector<P> short_line = {{0, 0}, {150, 0}};  // about 75,000 dashes each
    // Each line needs 150 / 0.002 = 75,000 dashes. The test relies on DASH_PAGE_MAX having room
    // for two such lines but not three, so changing that constant means changing these lengths.
    size_t first = dash_pieces(short_line, false, {0.001, 0.001}, 0, &budget).size();
    size_t second = dash_pieces(short_line, false, {0.001, 0.001}, 0, &budget).size();
    size_t third = dash_pieces(short_line, false, {0.001, 0.001}, 0, &budget).size();
    EXPECT_NEAR((double)first, 75000, 2);
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, 1u);  // the budget is spent: undashed
    EXPECT_EQ(budget, DASH_PAGE_MAX - 2 * first);
}
