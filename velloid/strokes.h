// Stroke outlining: polylines become filled polygons (segment rectangles, join wedges, cap
// discs) that add up under the nonzero rule, so the GPU only ever fills.
#ifndef VELLOID_STROKES_H
#define VELLOID_STROKES_H

#include <cstdint>
#include <vector>

#include "slughorn.h"

struct P {
    double x, y;
};

struct SubPath {
    std::vector<P> pts;
    bool closed = false;
};

struct StrokeStyle {
    double width = 1;
    int cap = 0;   // 0 butt, 1 round, 2 square
    int join = 0;  // 0 miter, 1 round, 2 bevel
    double miterLimit = 10;
};

using Curves = std::vector<slughorn::Atlas::Curve>;

void emitPoly(Curves& out, const std::vector<P>& pts);
void emitCircle(Curves& out, P centre, double r);
// Appends the stroke's outline to out; throws BudgetExceeded (budget.h) as soon as out holds more
// than maxCurves curves, so one path of a million segments with round joins stops early.
void strokePolyline(Curves& out, std::vector<P> pts, bool closed, const StrokeStyle& st,
                    size_t maxCurves = SIZE_MAX);

// Dashes one page build may cut, over all its paths.
const size_t DASH_PAGE_MAX = 200000;

// Cuts a polyline into dash pieces (each stroked open). Entries and phase in page points; an
// even number of entries. The pieces are taken from *budget; a polyline that would need more
// dashes than are left comes back whole as one open piece and takes nothing.
std::vector<std::vector<P>> dash_pieces(std::vector<P> pts, bool closed, const std::vector<double>& dashes,
                                        double phase, size_t* budget);

// Cubic flattening of a stroke: N points at t = j/N, j = 1..N, from p0 (excluded).
void flatten_cubic(std::vector<P>& out, P p0, P p1, P p2, P p3);

#endif
