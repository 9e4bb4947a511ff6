// Decomposition of lines and cubics into quadratics, and the monotonic split.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "shapes.h"

using slughorn::Atlas;
using slughorn::CurveDecomposer;

namespace {

// For a line only args[0] and args[1] are given, and the remaining entries are zero-initialised
// and never read. Equal minCurves and maxCurves pin an exact count, while 3 to 512 demands
// subdivision past two quadratics but keeps it bounded.
struct DecomposeCase {
    const char* name;
    Atlas::Point start;
    bool cubic;
    float args[6];  // c1, c2, end for a cubic; end for a line
    float tol;
    size_t minCurves, maxCurves;
};

// The two closed cases start and end on the same point, so the chord has zero length and cannot
// tell how far the cubic strays. With controls 1 unit away it has to be subdivided; with controls
// 0.0005 away, inside the 0.001 tolerance, two quadratics suffice.
const DecomposeCase kDecompose[] = {
    {"collinear_horizontal", {0, 0}, true, {1, 0, 2, 0, 3, 0}, 0.001f, 2, 2},
    {"collinear_diagonal", {1, 1}, true, {2, 2, 4, 4, 5, 5}, 0.001f, 2, 2},
    {"closed_far_controls", {0, 0}, true, {1, 1, -1, 1, 0, 0}, 0.001f, 3, 512},
    {"closed_near_controls", {3, 3}, true, {3.0005f, 3.0005f, 2.9995f, 3.0005f, 3, 3}, 0.001f, 2, 2},
    {"curved", {0, 0}, true, {0, 10, 10, 10, 10, 0}, 0.001f, 3, 512},
    {"line", {1, 2}, false, {4, 6}, 0.001f, 1, 1},
};

}  // namespace

TEST(Decompose, SegmentsBecomeConnectedQuadratics) {
    for (const DecomposeCase& c : kDecompose) {
        SCOPED_TRACE(c.name);
        std::vector<Atlas::Curve> out;
        CurveDecomposer d(out, c.tol);
        // The pen position is set by hand because cubicTo and lineTo take no start point; the
        // first curve must begin here.
        d.curX = c.start.x;
        d.curY = c.start.y;
        const float *a = c.args, *end = c.cubic ? a + 4 : a;
        if (c.cubic)
            d.cubicTo(a[0], a[1], a[2], a[3], a[4], a[5]);
        else
            d.lineTo(a[0], a[1]);

        ASSERT_GE(out.size(), c.minCurves);
        ASSERT_LE(out.size(), c.maxCurves);
        // Compared exactly, without tolerance: the next segment starts from the pen, so any drift
        // here would open a gap in the outline.
        EXPECT_EQ(d.curX, end[0]);
        EXPECT_EQ(d.curY, end[1]);
        EXPECT_EQ(out.front().p0.x, c.start.x);
        EXPECT_EQ(out.front().p0.y, c.start.y);
        EXPECT_EQ(out.back().p2.x, end[0]);
        EXPECT_EQ(out.back().p2.y, end[1]);
        for (size_t i = 1; i < out.size(); ++i) {
            EXPECT_EQ(out[i].p0.x, out[i - 1].p2.x);
            EXPECT_EQ(out[i].p0.y, out[i - 1].p2.y);
        }
    }
}

// A line is stored as a quadratic whose control repeats its end, here (4, 6), rather than the
// midpoint (2, 3).
TEST(Decompose, LineControlSitsOnEndPoint) {
    std::vector<Atlas::Curve> out;
    CurveDecomposer d(out, 0.001f);
    d.lineTo(4, 6);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].p1.x, 4);
    EXPECT_EQ(out[0].p1.y, 6);
}

TEST(Decompose, TwoQuadsMeetAtCubicMidpoint) {
    std::vector<Atlas::Curve> out;
    CurveDecomposer d(out, 0.001f);
    d.cubicTo(1, 0, 2, 0, 3, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].p2.x, 1.5f);   // (0 + 3 + 6 + 3) / 8
    EXPECT_FLOAT_EQ(out[0].p1.x, 0.75f);  // (0 + 3) / 4
    EXPECT_FLOAT_EQ(out[1].p1.x, 2.25f);  // (6 + 3) / 4
}

TEST(Decompose, NonFiniteArgumentIsRejectedAndAppendsNothing) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float v : bad) {
        for (int pos = 0; pos < 8; ++pos) {  // 0..5 cubic arguments, 6..7 line arguments
            SCOPED_TRACE(testing::Message() << "value " << v << " argument " << pos);
            std::vector<Atlas::Curve> out;
            CurveDecomposer d(out, 0.001f);
            // One valid line first leaves a curve in out and the pen at (1, 1), so a rejected call
            // that changed either one would show.
            d.lineTo(1, 1);
            float a[6] = {2, 0, 3, 1, 4, 4};
            a[pos % 6] = v;
            try {
                if (pos < 6)
                    d.cubicTo(a[0], a[1], a[2], a[3], a[4], a[5]);
                else
                    d.lineTo(a[pos - 6], pos == 6 ? 0.0f : 1.0f);
                // Reached only when the call returned normally. Without it, silently ignoring the
                // bad value would pass, since the state checks below would still hold.
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "CurveDecomposer: non-finite coordinate in path data");
            }
            // Holds even when the last cubic argument is the bad one, so the arguments have to be
            // checked before the first curve is appended.
            EXPECT_EQ(out.size(), 1u);
            EXPECT_EQ(d.curX, 1);
            EXPECT_EQ(d.curY, 1);
        }
    }
}

namespace {

struct MonotonicCase {
    const char* name;
    Atlas::Curve q;
    size_t pieces;
};

// Purely horizontal curves yield no pieces. In both_extrema x turns at t = 1/2 and y at t = 4/7,
// two separate cuts and so three pieces.
const MonotonicCase kMonotonic[] = {
    {"horizontal_line", {{0, 1}, {5, 1}, {5, 1}}, 0}, {"horizontal_quadratic", {{0, 1}, {2, 1}, {5, 1}}, 0},
    {"monotonic", {{0, 0}, {1, 1}, {3, 2}}, 1},       {"parabola_y_extremum", {{0, 0}, {1, 2}, {2, 0}}, 2},
    {"x_extremum", {{0, 0}, {2, 1}, {0, 2}}, 2},      {"both_extrema", {{0, 0}, {4, 4}, {0, 1}}, 3},
};

// A split lands on the extremum up to rounding, so allow a few ulps of overshoot.
bool monotonic(float a, float b, float c) {
    const float e = 1e-5f;
    return (a <= b + e && b <= c + e) || (a + e >= b && b + e >= c);
}

}  // namespace

TEST(Monotonic, PiecesAreMonotonicAndContinuous) {
    for (const MonotonicCase& c : kMonotonic) {
        SCOPED_TRACE(c.name);
        std::vector<Atlas::Curve> out;
        slughorn::toMonotonicCurves(c.q, out);
        ASSERT_EQ(out.size(), c.pieces);
        // The horizontal cases end here, as front() and back() are undefined on an empty vector.
        if (out.empty()) continue;
        EXPECT_EQ(out.front().p0.x, c.q.p0.x);
        EXPECT_EQ(out.back().p2.y, c.q.p2.y);
        for (size_t i = 0; i < out.size(); ++i) {
            const Atlas::Curve& p = out[i];
            EXPECT_TRUE(monotonic(p.p0.x, p.p1.x, p.p2.x) && monotonic(p.p0.y, p.p1.y, p.p2.y))
                << "piece " << i;
            if (i > 0) {
                EXPECT_TRUE(p.p0.x == out[i - 1].p2.x && p.p0.y == out[i - 1].p2.y);
            }
        }
    }
}

// y runs 0, 2, 0 and turns at t = 1/2, where the curve reaches half the control's height: 2 * 1/2
// * 1/2 * 2 = 1.
TEST(Monotonic, SymmetricParabolaSplitsAtApex) {
    std::vector<Atlas::Curve> out;
    slughorn::toMonotonicCurves({{0, 0}, {1, 2}, {2, 0}}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].p2.x, 1.0f);
    EXPECT_FLOAT_EQ(out[0].p2.y, 1.0f);
}
