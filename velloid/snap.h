// Snap material of the page build: corner points, stroked edges and dash candidates (snap.cpp).
#ifndef VELLOID_SNAP_H
#define VELLOID_SNAP_H

#include <vector>

#include "path_seg.h"

struct BuildScratch;

// Appends one path's corner points to s.corners, and for a stroked path its straight edges to
// s.edges and, when it is a lone two-point stroke, a dash candidate to s.dashCands. Each list
// stops growing at its cap.
void snap_collect_path(BuildScratch& s, const std::vector<PathSeg>& segs, bool filled, bool stroked);

#endif
