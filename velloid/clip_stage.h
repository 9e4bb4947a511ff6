// An object's clip applied to what the page build made of it (clip_stage.cpp): text placements,
// images, line records and snap material. Path outlines are clipped where they are made
// (paths.cpp), before they join the stroke batch.
#ifndef VELLOID_CLIP_STAGE_H
#define VELLOID_CLIP_STAGE_H

#include <cstddef>
#include <vector>

#include "clip.h"
#include "velloid.h"

struct BuildScratch;

// Placements queued from index `from` on (one text object's characters): a glyph wholly inside
// keeps its shared outline, one wholly outside is dropped, one across the clip's edge becomes a
// shape of its own, its outline clipped in page space.
void clip_stage_placements(BuildScratch& s, const Clip& clip, size_t from);

// Images appended from index `from` on: one wholly outside is dropped; of one across the clip's
// edge, the texels whose centres lie outside become transparent and the image is cropped to the
// rows and columns left.
void clip_stage_images(BuildScratch& s, const Clip& clip, size_t from);

// Line records from index `from` on, each cut to its visible runs. A run keeps the record's cap
// only at an end of the record; where the clip cuts it, it ends butt.
void clip_stage_lines(const Clip& clip, std::vector<VelloidLine>& lines, size_t from);

// Snap material since a mark: corners outside the clip are dropped, stroked edges and dash
// candidates are cut to their visible runs, so nothing snaps to what cannot be seen.
struct SnapMark {
    size_t corners, edges, cands;
};
SnapMark clip_stage_mark(const BuildScratch& s);
void clip_stage_snap(BuildScratch& s, const Clip& clip, const SnapMark& from);

#endif
