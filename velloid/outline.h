// Filled outlines of path and glyph segments: one decomposition for both (outline.cpp).
#ifndef VELLOID_OUTLINE_H
#define VELLOID_OUTLINE_H

#include <vector>

#include "path_seg.h"
#include "slughorn.h"

// The filled outline of path segments as quadratics (nonzero): a move or a first line opens a
// sub-path, curve points come in threes, a close flag or the next move closes the sub-path with
// a line back to its start. Throws the decomposer's error on a non-finite coordinate.
void outline_from_segments(const std::vector<PathSeg>& segs, float tolerance,
                           std::vector<slughorn::Atlas::Curve>& out);

#endif
