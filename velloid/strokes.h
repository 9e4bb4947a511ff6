// Stroke outlining: polylines become filled polygons (segment rectangles, join wedges, cap
// discs) that add up under the nonzero rule, so the GPU only ever fills.
#ifndef VELLOID_STROKES_H
#define VELLOID_STROKES_H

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
void strokePolyline(Curves& out, std::vector<P> pts, bool closed, const StrokeStyle& st);

// Cuts a polyline into dash pieces (each stroked open). Entries and phase in page points; an
// even number of entries. More than 200000 dashes: the whole polyline as one open piece.
std::vector<std::vector<P>> dash_pieces(std::vector<P> pts, bool closed, const std::vector<double>& dashes,
                                        double phase);

// Cubic flattening of a stroke: N points at t = j/N, j = 1..N, from p0 (excluded).
void flatten_cubic(std::vector<P>& out, P p0, P p1, P p2, P p3);

#endif
