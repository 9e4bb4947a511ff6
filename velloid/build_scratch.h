// Scratch of one page build: what the walk's stages write while a page is built, gathered here so
// each stage receives it as a parameter. Reset at the start and end of each build (page_build.cpp).
//
// Page space: PDF points, y up, the page as displayed (the crop box cut to the media box, its
// lower-left corner the origin, rotation applied).
#ifndef VELLOID_BUILD_SCRATCH_H
#define VELLOID_BUILD_SCRATCH_H

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "band_feed.h"
#include "budget.h"
#include "clip.h"
#include "glyphs.h"
#include "images.h"
#include "matrix.h"
#include "pdfium_api.h"
#include "shape_queue.h"
#include "slughorn.h"
#include "text_raster.h"
#include "velloid.h"

// Where a build's time goes, in milliseconds, for the page tools (page_stats). The walk's share
// is summed per page object, so the part no callback covers is PDFium's own object walk and the
// clip paths it hands out. Costs a few clock reads an object: well under 1% of a build.
struct BuildTimes {
    double load = 0;       // PDFium loading the page (its content stream parsed), the page box
    double text = 0;       // the text page and its character index
    double paths = 0;      // path objects, all of it: the parts below and their outlines and strokes
    double pathRead = 0;   // of which: reading the segments and styles out of PDFium
    double snap = 0;       // of which: corners, edges and dash candidates
    double lines = 0;      // of which: line records
    double glyphs = 0;     // text objects: glyph outlines and placements
    double images = 0;     // image objects
    double raster = 0;     // text PDFium draws that outlines cannot take
    double beside = 0;     // how much of the atlas's share ran beside the rasters, on a second core
    double copy = 0;       // the textures taken over from the atlas
    double atlasFree = 0;  // the atlas freed
    double finish = 0;     // after the atlas's share and the rasters, all of it:
    double close = 0;      // of which: PDFium closing the text page and the page
    double dashes = 0;     // of which: merging dash candidates into snap material
};

// Milliseconds on a monotonic clock, for the build's timings.
double build_now_ms();

struct BuildScratch {
    FPDF_DOCUMENT doc = nullptr;
    FPDF_PAGE page = nullptr;
    FPDF_TEXTPAGE text = nullptr;
    // Read once a build, so one page never mixes outlined strokes and line records.
    bool lineMode = false;
    bool imagesPlain = false;     // images_file_plain of the document
    std::vector<TextChar> chars;  // the text page's characters
    std::unordered_map<FPDF_PAGEOBJECT, std::vector<int>> textIndex;
    std::vector<GlyphEntry> glyphs;  // distinct outlines, with their index by key
    bool glyphsUnsure = false;       // an outline the atlas may refuse (glyphs.cpp)
    std::unordered_map<GlyphCode, int, GlyphCodeHash> glyphIndex;
    std::unordered_map<FPDF_FONT, int> fontOrder;  // fonts by first use, for glyph names
    std::vector<TextRegion> textRegions;           // what PDFium draws of the text
    ShapeQueue queue;
    std::unique_ptr<slughorn::Atlas> atlas;
    BandFeed bandFeed;  // shapes banded beside the text index and the walk
    std::vector<VelloidInst> insts;
    std::vector<ImgData> images;
    uint64_t imagePixels = 0;                         // in the page's own pixel buffers
    std::unordered_map<uint64_t, size_t> imageShare;  // image key -> first record with its pixels
    std::vector<uint8_t> imageRaw;                    // an image stream's bytes, for its key
    DocImages* docImages = nullptr;                   // the document's rendered images; may be null
    std::vector<float> corners;
    std::vector<float> edges;  // x0, y0, x1, y1 per straight stroked segment
    std::vector<VelloidLine> lines;
    std::vector<uint32_t> linePaintPos;  // placements existing when each line was recorded
    std::vector<float> dashCands;        // x0, y0, x1, y1 per two-point stroke
    ClipCache clips;                     // the page's clip paths, each decomposed once
    const Clip* clip = nullptr;          // what may show of the object being built; null: all of it
    Mat pageMat;
    float pageW = 0, pageH = 0;
    int nLines = 0, nFills = 0, nStrokes = 0, nGlyphs = 0, nShadings = 0, nEvenOdd = 0;
    // Dashes the rest of this page may still cut (DASH_PAGE_MAX at the start of a build): the cap
    // is per page, so many small dashed paths cannot add up to gigabytes of outlines.
    size_t dashBudget = 0;
    // The rest of the page budget (budget.h; curves, shapes and placements live in the queue) and
    // what this build left out.
    uint64_t segmentsLeft = 0;
    BudgetCounts left;
    BuildTimes times;

    void clear();
};

#endif
