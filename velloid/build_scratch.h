// Scratch of one page build: what the walk's stages write while a page is built, gathered here so
// each stage receives it as a parameter. Reset at the start and end of each build (page_build.cpp).
//
// Page space: PDF points, y up, the page as displayed (crop box origin, rotation applied).
#ifndef VELLOID_BUILD_SCRATCH_H
#define VELLOID_BUILD_SCRATCH_H

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "clip.h"
#include "images.h"
#include "matrix.h"
#include "pdfium_api.h"
#include "shape_queue.h"
#include "slughorn.h"
#include "velloid.h"

struct BuildScratch {
    FPDF_DOCUMENT doc = nullptr;
    FPDF_PAGE page = nullptr;
    FPDF_TEXTPAGE text = nullptr;
    // Read once a build, so one page never mixes outlined strokes and line records.
    bool lineMode = false;
    std::unordered_map<FPDF_PAGEOBJECT, std::vector<int>> textIndex;
    ShapeQueue queue;
    std::unique_ptr<slughorn::Atlas> atlas;
    std::vector<VelloidInst> insts;
    std::vector<ImgData> images;
    std::vector<float> corners;
    std::vector<float> edges;  // x0, y0, x1, y1 per straight stroked segment
    std::vector<VelloidLine> lines;
    std::vector<uint32_t> linePaintPos;  // placements existing when each line was recorded
    std::vector<float> dashCands;        // x0, y0, x1, y1 per two-point stroke
    std::unordered_set<slughorn::Key, slughorn::KeyHash> glyphKeys;
    ClipCache clips;             // the page's clip paths, each decomposed once
    const Clip* clip = nullptr;  // what may show of the object being built; null: all of it
    Mat pageMat;
    float pageW = 0, pageH = 0;
    int nLines = 0, nFills = 0, nStrokes = 0, nGlyphs = 0, nShadings = 0, nEvenOdd = 0;

    void clear();
};

#endif
