// Line records: straight strokes drawn by the line shader instead of being outlined, their
// paint-order groups, and the merged list that interleaves them with the instances (lines.cpp).
#ifndef VELLOID_LINES_H
#define VELLOID_LINES_H

#include <cstdint>
#include <vector>

#include "path_seg.h"
#include "strokes.h"
#include "velloid.h"

struct BuildScratch;
struct Built;

// True when the stroke yields line records: moves and lines only, a move first, and at least
// one sub-path with a point apart from its start. Tests without building anything.
bool lines_stroke_fits(const std::vector<PathSeg>& segs);
// Appends the stroke's line records to s.lines with their paint positions (the placements
// queued so far) and counts them in the build's statistics.
void lines_from_stroke(BuildScratch& s, const std::vector<PathSeg>& segs, double width, int cap, int join,
                       uint32_t rgb);

// Strokes up to this width (points) that line records cannot take as they are (curves, dashes,
// dots) are flattened into records when they are opaque, so the line stage can hold them at one
// device pixel when zoomed out instead of letting them fade. Wider ones keep their outline,
// whose joins stay exact at every zoom.
constexpr double LINES_THIN_MAX = 1.0;

// Appends the records of flattened polylines (a stroke's sub-paths or dash pieces, with
// their joins; a polyline of one point is a dot) and counts them as one stroke.
void lines_from_polylines(BuildScratch& s, const std::vector<SubPath>& polys, double width, int cap, int join,
                          uint32_t rgb);

// Line groups from the lines' paint positions; precedes[i] = instances before placement i.
void lines_build_groups(const std::vector<uint32_t>& paintPos, const std::vector<uint32_t>& precedes,
                        uint32_t instCount, std::vector<VelloidLineGroup>& out);
// Fills b.merged from b's instances, lines and groups, and empties those three.
void lines_build_merged(Built& b);

#endif
