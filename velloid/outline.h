// Filled outlines of path and glyph segments: one decomposition for both (outline.cpp).
#ifndef VELLOID_OUTLINE_H
#define VELLOID_OUTLINE_H

#include <cstddef>
#include <vector>

#include "path_seg.h"
#include "slughorn.h"

// The filled outline of path segments as quadratics (nonzero): a move or a first line opens a
// sub-path, curve points come in threes, a close flag or the next move closes the sub-path with
// a line back to its start. Throws the decomposer's error on a non-finite coordinate, and
// BudgetExceeded (budget.h) once out holds more than maxCurves: a cubic may become hundreds of
// quadratics, so a segment count says little of what an outline will cost.
void outline_from_segments(const std::vector<PathSeg>& segs, float tolerance, size_t maxCurves,
                           std::vector<slughorn::Atlas::Curve>& out);

#endif
