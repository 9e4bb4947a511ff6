// Clip regions of the page build, and the clipping of what is built against them: closed
// quadratic outlines, line segments, points and cuts into strips (clip.cpp). Page space
// throughout (points, y up); no PDFium.
//
// A clip path keeps the area inside it. velloid holds that area as disjoint convex pieces, so
// every operation comes down to half-planes:
//
//      convex path: one piece        any other path: trapezoids between its vertex heights,
//          ____                      merged upwards while the same two edges bound them
//         /    \                         ______         ______
//        /      \                       |      |       |______|
//        \______/                       |   ___|  ->   |   |
//                                       |__|           |___|
//
// A path whose inside depends on its fill rule (winding 2 or more somewhere: PDFium does not say
// whether a clip path is even-odd or nonzero), or with too many edges to decompose, keeps its
// bounding box instead and counts as approximate.
#ifndef VELLOID_CLIP_H
#define VELLOID_CLIP_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "strokes.h"  // P, Curves

// Inside: nx * x + ny * y <= c, with (nx, ny) of unit length.
struct ClipPlane {
    double nx, ny, c;
};

struct ClipPiece {
    std::vector<P> pts;  // convex, counter-clockwise
    std::vector<ClipPlane> planes;
    double box[4];  // x0, y0, x1, y1
};

// What one clip path keeps.
struct ClipArea {
    std::vector<ClipPiece> pieces;  // disjoint; none: nothing is kept
    std::vector<P> edges;           // the flattened path, two end points an edge (point tests);
                                    // none when the path is too large to test against
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    bool exact = true;  // false: the bounding box stands in for the path
};

// The clip of one object: the intersection of its areas (its own clip paths and those of the
// forms around it). No areas: unclipped.
struct Clip {
    std::vector<std::shared_ptr<const ClipArea>> areas;
    double box[4] = {-1e300, -1e300, 1e300, 1e300};  // the areas' boxes intersected
};

// Clip paths met during one page build, each decomposed once, and counted once by kind.
struct ClipCache {
    std::unordered_map<uint64_t, std::vector<std::pair<std::vector<double>, std::shared_ptr<const ClipArea>>>>
        areas;
    int exact = 0, byBox = 0;
};

enum class ClipSide { Inside, Outside, Crosses };

// The area kept by one clip path given as sub-paths (page space, each closed implicitly, curves
// already flattened). Sub-paths of fewer than three distinct points keep nothing.
ClipArea clip_area_from_paths(const std::vector<std::vector<P>>& subpaths);
// The same through the cache: a path met before returns its first area; a new one is counted.
std::shared_ptr<const ClipArea> clip_cache_area(ClipCache& cache,
                                                const std::vector<std::vector<P>>& subpaths);

// Narrows c to its intersection with a.
void clip_add(Clip& c, std::shared_ptr<const ClipArea> a);
inline bool clip_is_none(const Clip& c) { return c.areas.empty(); }
// True when the clip keeps nothing at all.
bool clip_is_empty(const Clip& c);

// Where a box (x0, y0, x1, y1) lies: wholly inside, wholly outside, or neither (or unsure).
ClipSide clip_box_side(const Clip& c, const double box[4]);

// Replaces closed contours (a contour runs while each curve starts where the last ended) by
// their part inside the clip: closed contours again, with the winding numbers of the input inside
// the clip and none outside, so a nonzero fill of the result draws exactly the clipped fill.
void clip_curves(const Clip& c, Curves& curves);

// The parts of the segment a-b inside the clip, as ascending disjoint parameter intervals of
// a + t (b - a), t in [0, 1]. Points on the clip's edge count as inside.
void clip_segment(const Clip& c, P a, P b, std::vector<std::pair<double, double>>& out);

// True when p lies inside the clip. Where the fill rule is unknown, inside under either rule.
bool clip_contains(const Clip& c, P p);

// One cut of clip_cut at `at` along the axis; the piece beyond it reaches back `overlap` across
// it.
struct ClipCut {
    double at, overlap;
};
// Cuts closed contours into pieces along one axis (0 = x, 1 = y) at ascending cuts: piece i
// keeps cuts[i - 1].at - cuts[i - 1].overlap <= v <= cuts[i].at (no lower bound for the first
// piece, no upper bound for the last). Empty pieces are left out. Each contour is walked once,
// and each curve goes only to the pieces it reaches; cuts out of order (or with a negative
// overlap) hand every curve to every piece.
void clip_cut(const Curves& in, int axis, const std::vector<ClipCut>& cuts, std::vector<Curves>& out);

#endif
