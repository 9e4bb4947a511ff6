// Small generated outlines for the atlas tests.
#ifndef SLUGHORN_TEST_SHAPES_H
#define SLUGHORN_TEST_SHAPES_H

#include <cmath>
#include <numbers>
#include <vector>

#include "slughorn.h"

namespace shapes {

using Curves = std::vector<slughorn::Atlas::Curve>;
using slughorn::Atlas;

inline Atlas::Curve line(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y1}, {x1, y1}}; }

// Closed polygon of connected lines through the points, in the order given.
inline Curves polygon(const std::vector<Atlas::Point>& pts) {
    Curves c;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Atlas::Point& a = pts[i];
        const Atlas::Point& b = pts[(i + 1) % pts.size()];
        c.push_back(line(a.x, a.y, b.x, b.y));
    }
    return c;
}

// Axis-aligned rectangle, counter-clockwise when ccw (y up), else clockwise.
inline Curves rect(float x0, float y0, float x1, float y1, bool ccw = true) {
    if (ccw) return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    return polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

// Circle of n quadratic arcs (control points on the tangents' intersections).
inline Curves circle(float cx, float cy, float r, bool ccw = true, int n = 8) {
    Curves c;
    const float step = (ccw ? 1.0f : -1.0f) * 2.0f * std::numbers::pi_v<float> / float(n);
    const float rc = r / std::cos(step / 2);
    for (int i = 0; i < n; ++i) {
        float a0 = step * float(i), a1 = step * float(i + 1), am = (a0 + a1) / 2;
        Atlas::Point p0{cx + r * std::cos(a0), cy + r * std::sin(a0)};
        Atlas::Point p2{cx + r * std::cos(a1), cy + r * std::sin(a1)};
        if (i > 0) p0 = c.back().p2;  // keep the outline exactly connected
        if (i == n - 1) p2 = c.front().p0;
        c.push_back({p0, {cx + rc * std::cos(am), cy + rc * std::sin(am)}, p2});
    }
    return c;
}

inline Curves concat(Curves a, const Curves& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Atlas::ShapeInfo info(Curves curves, uint32_t bandsX = 0, uint32_t bandsY = 0) {
    Atlas::ShapeInfo i;
    i.curves = std::move(curves);
    i.bandsX = bandsX;
    i.bandsY = bandsY;
    return i;
}

}  // namespace shapes

#endif
