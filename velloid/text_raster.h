// Text PDFium draws for us (text_raster.cpp): characters whose outlines cannot be trusted
// (glyphs.cpp) become image records, rendered through the page itself with every other object
// switched off, at a resolution that stays sharp when the page is zoomed.
#ifndef VELLOID_TEXT_RASTER_H
#define VELLOID_TEXT_RASTER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdfium_api.h"

struct BuildScratch;

// Display space (points, y up) that one text object's characters left to PDFium cover. Regions
// of characters drawn from outlines never reach into it.
struct TextRegion {
    FPDF_PAGEOBJECT obj;
    double x0, y0, x1, y1;
};

// Regions drawn as one image: its box holds them all.
struct TextCluster {
    double x0, y0, x1, y1;
    std::vector<int> regions;  // indices into the region list
};

// Pixels a point of a text raster, what all text rasters of a page may hold in all, and how many
// images they may take of the client's 256.
static const double TEXT_RASTER_SCALE = 6.0;
static const uint64_t TEXT_RASTER_PIXELS = 16ull << 20;
static const size_t TEXT_RASTER_IMAGES = 64;

// PDFium's time for text is not bounded by the rasters' pixels: a Type 3 glyph whose program
// draws far beyond its box (a damaged file) is composited over the whole raster at every use,
// and a page of such text took seconds. A cluster of at least TEXT_RASTER_PROBE_PIXELS at full
// scale, and every cluster once the page's rasters took half of TEXT_RASTER_MS, is drawn first at
// 1/TEXT_RASTER_PROBE_SHRINK of the scale; it is drawn again sharper only as far as the time
// left allows. Ordinary text takes well under a millisecond a cluster, so this changes nothing
// for it.
static const double TEXT_RASTER_MS = 500;
// From this many pixels in all, a second thread clears the rasters' pixels ahead of PDFium and
// keeps them after it; below, the thread cost more than the work it took over.
static const double TEXT_RASTER_HELPER_PIXELS = 1 << 20;
static const double TEXT_RASTER_PROBE_PIXELS = 1 << 20;
static const double TEXT_RASTER_PROBE_SHRINK = 4;

// The scale to draw a cluster at, given a drawing at `probe` that took probe_ms and left_ms still
// to spend: full when its cost (growing with the square of the scale) fits, else the scale that
// fits when that is clearly sharper than the probe, else probe (the probe's pixels are kept).
double text_raster_scale(double full, double probe, double probe_ms, double left_ms);

// Groups regions into at most max(cap, 1) clusters: regions that overlap, or lie within gap
// points of each other, share a cluster, and no region overlaps a region of another cluster
// (each cluster's image keeps only its own regions' pixels, so a shared pixel would be drawn
// twice). Regions are taken top to bottom, left to right; when a region meets no cluster and
// there is no room for another, it joins the cluster that grows least.
std::vector<TextCluster> text_raster_clusters(const std::vector<TextRegion>& regions, size_t cap, double gap);

// Renders s.textRegions into image records appended to s.images (s.page still loaded). Objects
// it switches off are switched on again before it returns.
void text_raster_build(BuildScratch& s);

#endif
