// The page budget: what one page build may make, and the checks that keep non-finite or absurd
// numbers out of it (budget.cpp). Drawings are untrusted: a few hundred bytes can ask for a dash
// of a thousandth of a point along a long line, a translucent curve with round joins repeated
// 200,000 times or a matrix of 1e38. Past a limit the build stops adding that kind of data, keeps
// what fits, and counts what it left out in the statistics line.
//
// The limits keep the heaviest sheet met so far (an A1 plan outlined without line records: 586k
// curves, 30k line records, 26k corners) several times inside them, and a page build under about
// 1 GB of memory and two seconds of our own work on this machine (PDFium's own parsing aside).
//
// Page space: PDF points, y up, the page as displayed.
#ifndef VELLOID_BUDGET_H
#define VELLOID_BUDGET_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "matrix.h"

// Outline curves of all shapes of a page (fills, strokes and glyph outlines), the shapes (band
// jobs) and the placements.
const uint64_t BUDGET_CURVES = 2000000;
const size_t BUDGET_SHAPES = 50000;
const size_t BUDGET_PLACEMENTS = 1000000;
// Line records of a page.
const size_t BUDGET_LINES = 1000000;
// Path segments read from PDFium over a page: what the walk copies before anything is built.
const uint64_t BUDGET_SEGMENTS = 8000000;
// Images placed by the walk: the client draws at most 256 images a page and text rasters may
// take 64 of them (images.h, text_raster.h).
const size_t BUDGET_IMAGES = 192;
// Segment pairs the dashed-line crossings may test.
const uint64_t BUDGET_CROSSING_TESTS = 50000000;

// The largest page side a page may have (points, about 350 m): the client addresses page
// positions in thousandths of a point in 32-bit integers.
const double PAGE_SIDE_MAX = 1e6;
// The largest magnitude a coordinate, width or matrix entry may reach in page space. Far beyond
// any page, yet small enough that the shaders' products of two such values stay finite floats.
const double COORD_MAX = 1e8;

// Thrown by a stage that would make more than the budget left it; the object being built is left
// out and counted.
struct BudgetExceeded : std::runtime_error {
    BudgetExceeded() : std::runtime_error("page budget exceeded") {}
};

// What one build left out, for the statistics line.
struct BudgetCounts {
    int overBudget = 0;  // objects left out wholly or in part because a limit was reached
    int nonFinite = 0;   // objects skipped for a non-finite or absurd number
};

// A value a record may hold.
inline bool budget_sane(double v) { return std::fabs(v) <= COORD_MAX; }  // false for NaN too
// A matrix whose entries and whose products with page coordinates stay sane.
bool budget_sane_matrix(const Mat& m);

#endif
