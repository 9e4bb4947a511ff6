// Quadratic curves: the decomposer that turns lines and cubics into quadratics, and the split of
// a quadratic into pieces monotonic in x and y.
#include <cmath>
#include <stdexcept>

#include "slughorn.h"

namespace slughorn {

namespace {

using Point = Atlas::Point;

// Path data comes from untrusted documents; one bad value must not poison the bands.
void checkFinite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v))
            throw std::runtime_error("CurveDecomposer: non-finite coordinate in path data");
}

Point mid(Point a, Point b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

Point lerp(Point a, Point b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

float cross(Point u, Point v) { return u.x * v.y - u.y * v.x; }

Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

float dot(Point a) { return a.x * a.x + a.y * a.y; }

// The point at t = 1/2, shared by the halving and the two-quadratic emission.
Point cubicMid(Point p0, Point p1, Point p2, Point p3) {
    return {(p0.x + 3 * p1.x + 3 * p2.x + p3.x) * 0.125f, (p0.y + 3 * p1.y + 3 * p2.y + p3.y) * 0.125f};
}

void splitAt(const Atlas::Curve& q, float t, Atlas::Curve& left, Atlas::Curve& right) {
    Point a = lerp(q.p0, q.p1, t), b = lerp(q.p1, q.p2, t), c = lerp(a, b, t);
    left = {q.p0, a, c};
    right = {c, b, q.p2};
}

// Parameter of the interior extremum of one coordinate, or -1 when there is none.
float extremum(float v0, float v1, float v2) {
    float e = v0 - 2 * v1 + v2;
    if (std::fabs(e) < 1e-6f) return -1;
    float t = (v0 - v1) / e;
    return (t > 0 && t < 1) ? t : -1;
}

void appendSplitX(const Atlas::Curve& q, std::vector<Atlas::Curve>& out) {
    float t = extremum(q.p0.x, q.p1.x, q.p2.x);
    if (t < 0) {
        out.push_back(q);
        return;
    }
    Atlas::Curve l, r;
    splitAt(q, t, l, r);
    out.push_back(l);
    out.push_back(r);
}

}  // namespace

void CurveDecomposer::lineTo(float x, float y) {
    checkFinite({x, y});
    m_out.push_back({{curX, curY}, {x, y}, {x, y}});
    curX = x;
    curY = y;
}

void CurveDecomposer::cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    checkFinite({c1x, c1y, c2x, c2y, x, y});
    _cubicAdaptive({curX, curY}, {c1x, c1y}, {c2x, c2y}, {x, y}, 0);
    curX = x;
    curY = y;
}

// Halving is bounded at depth 8 so a degenerate or huge cubic costs at most 512 quadratics.
void CurveDecomposer::_cubicAdaptive(Point p0, Point p1, Point p2, Point p3, int depth) {
    const float tol2 = m_tol * m_tol;
    while (depth < 8) {
        Point d = sub(p3, p0);
        float L = dot(d);
        bool flat;
        if (L < 1e-12f) {
            flat = dot(sub(p1, p0)) <= tol2 && dot(sub(p2, p0)) <= tol2;
        } else {
            float c1 = cross(d, sub(p0, p1)), c2 = cross(d, sub(p0, p2));
            flat = c1 * c1 / L <= tol2 && c2 * c2 / L <= tol2;
        }
        if (flat) break;
        Point p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3);
        Point l2 = mid(p01, p12), r1 = mid(p12, p23);
        Point m = cubicMid(p0, p1, p2, p3);
        ++depth;
        _cubicAdaptive(p0, p01, l2, m, depth);
        p0 = m;
        p1 = r1;
        p2 = p23;
    }
    _emitTwoQuads(p0, p1, p2, p3);
}

void CurveDecomposer::_emitTwoQuads(Point p0, Point p1, Point p2, Point p3) {
    Point m = cubicMid(p0, p1, p2, p3);
    m_out.push_back({p0, {(p0.x + 3 * p1.x) * 0.25f, (p0.y + 3 * p1.y) * 0.25f}, m});
    m_out.push_back({m, {(3 * p2.x + p3.x) * 0.25f, (3 * p2.y + p3.y) * 0.25f}, p3});
}

void toMonotonicCurves(const Atlas::Curve& q, std::vector<Atlas::Curve>& out) {
    // A horizontal curve crosses no horizontal ray, so the shader never needs it.
    if (std::fabs(q.p2.y - q.p0.y) < 1e-6f && std::fabs(q.p1.y - q.p0.y) < 1e-6f) return;
    float t = extremum(q.p0.y, q.p1.y, q.p2.y);
    if (t < 0) {
        appendSplitX(q, out);
        return;
    }
    Atlas::Curve l, r;
    splitAt(q, t, l, r);
    appendSplitX(l, out);
    appendSplitX(r, out);
}

}  // namespace slughorn
