// The shape queue of one page build: placements in paint order, their shapes handed to the band
// feed, and the stroke batch that gathers opaque strokes of one colour into a single shape (fewer
// instances, no overdraw between the pieces of one drawing line).
#ifndef VELLOID_SHAPE_QUEUE_H
#define VELLOID_SHAPE_QUEUE_H

#include <cstdint>
#include <string>
#include <vector>

#include "band_feed.h"
#include "matrix.h"
#include "slughorn.h"
#include "strokes.h"  // Curves

// One shape placement, in paint order.
struct Pending {
    slughorn::Key key;
    Mat m;
    uint32_t color;
};

struct ShapeQueue {
    std::vector<Pending> pending;
    BandFeed* feed = nullptr;  // where each shape goes for its band build
    Curves batch;              // page space, one colour
    uint32_t batchColor = 0;
    double batchBox[4] = {1e30, 1e30, -1e30, -1e30};
    int shapeNames = 0;
    int strips = 0;  // strips made of shapes too large for their band headers
    // What the rest of the page may still queue (the page budget, budget.h), and how many shapes
    // and placements were refused for want of it.
    uint64_t curvesLeft = 0;
    size_t shapesLeft = 0, placementsLeft = 0;
    int refused = 0;
};

void shape_queue_clear(ShapeQueue& q);

// A page-unique shape name. Taken even for a shape that turns out empty, so names (and with them
// the packing order, which sorts by key) do not depend on which shapes survive.
std::string shape_name(ShapeQueue& q, char prefix);

// Queues one shape (stored around its centre) with its band job and placement. A shape whose
// band data would overflow the band headers is cut into strips, each queued as a shape. A shape
// the page budget cannot take is refused whole (counted in q.refused): false.
bool shape_add(ShapeQueue& q, const std::string& name, Curves&& curves, const Mat& M, uint32_t color);
// Takes one placement of a shape already in the atlas from the budget: false (and counted) when
// none is left.
bool shape_take_placement(ShapeQueue& q);

// Emits the stroke batch as one shape. Anything painted over strokes flushes first, so the
// batch never moves a stroke above a later placement.
void strokes_flush(ShapeQueue& q);

// Adds an opaque stroke outline (page space) to the batch, flushing when the colour changes or
// the batch grows too large in curves or extent.
void strokes_batch_add(ShapeQueue& q, Curves&& curves, uint32_t color);

#endif
