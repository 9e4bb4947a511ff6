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

struct BuildScratch {
    FPDF_DOCUMENT doc = nullptr;
    FPDF_PAGE page = nullptr;
    FPDF_TEXTPAGE text = nullptr;
    // Read once a build, so one page never mixes outlined strokes and line records.
    bool lineMode = false;
    std::vector<TextChar> chars;  // the text page's characters
    std::unordered_map<FPDF_PAGEOBJECT, std::vector<int>> textIndex;
    std::vector<GlyphEntry> glyphs;  // distinct outlines, with their index by key
    std::unordered_map<GlyphCode, int, GlyphCodeHash> glyphIndex;
    std::vector<TextRegion> textRegions;  // what PDFium draws of the text
    ShapeQueue queue;
    std::unique_ptr<slughorn::Atlas> atlas;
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

    void clear();
};

#endif
