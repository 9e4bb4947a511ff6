// CPU reference of the coverage shader.
//
// Reads the packed curve texture (RGBA32F) and band texture (RG16UI) and the instance records
// exactly as the GPU shape pass does, and follows the shader's written algorithm step by step, so
// a GPU render can be checked against it pixel for pixel and the shader cost (curves evaluated
// per pixel) can be measured without a GPU. Not part of the page geometry library.
//
// Spaces: shape space (the instance's curves) -> page space (points, y up) through the
// instance's m0..m5 -> target pixels (y down) through the view below. Pixels are sampled at their
// centres (x + 0.5, y + 0.5).
#ifndef SLUGHORN_COVERAGE_H
#define SLUGHORN_COVERAGE_H

#include <cstdint>

#include "velloid.h"

namespace slughorn {

// The two textures as uploaded: width 2^log2Width texels, rows top first.
struct CoverageTextures {
    const float* curves = nullptr;  // 4 floats a texel
    uint32_t curveHeight = 0;
    const uint16_t* bands = nullptr;  // 2 uint16 a texel
    uint32_t bandHeight = 0;
    uint32_t log2Width = 13;
};

// Page -> target pixels, the shader's constants: x px = left + x * scale,
// y px = top + (pageHeight - y) * scale.
struct CoverageView {
    float scale = 1;       // pixels per point
    float pageHeight = 0;  // points
    float left = 0, top = 0;
    // Line records only: the least drawn width in pixels (the line stage's p2.x). 1 as the
    // program draws; 0 for exact widths (ZEMUI_PDF_EXACT_WIDTH=1).
    float leastLinePx = 1;
};

// Shader cost counters. A fragment is one pixel-stage run (pixel centre inside the dilated
// instance quad); a covered fragment is one that was not discarded.
struct CoverageStats {
    uint64_t fragments = 0, curves = 0;       // all fragments, curves their loops read
    uint64_t covered = 0, coveredCurves = 0;  // the same over covered fragments only
};

// Coverage (0..1) of one instance at pixel (px, py); 0 when the pixel centre lies outside the
// instance's dilated quad. *curves, when given, receives the number of curves the two band
// loops read (0 outside the quad).
float coverage_at(const CoverageTextures& tex, const VelloidInst& inst, const CoverageView& view, int px,
                  int py, uint32_t* curves = nullptr);

// Draws the instances in order into a transparent premultiplied 8-bit layer with the shape
// pass's blending, then composites the layer over white into out: width x height pixels of
// `channels` bytes (3 = RGB, 4 = RGBA with alpha 255), rows top first, tightly packed.
// Returns 0, or -1 for a bad argument.
int coverage_render(const CoverageTextures& tex, const VelloidInst* insts, int count,
                    const CoverageView& view, uint8_t* out, int width, int height, int channels,
                    CoverageStats* stats = nullptr);

// Draws the instances in order into an existing premultiplied RGBA float layer (width x height,
// values quantised to 8 bits after every write, as the 8-bit target does). 0, or -1.
int coverage_draw(const CoverageTextures& tex, const VelloidInst* insts, int count, const CoverageView& view,
                  float* layer, int width, int height, CoverageStats* stats = nullptr);

}  // namespace slughorn

#endif
