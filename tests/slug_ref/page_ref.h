// CPU reference of a whole vector page as the GPU draws it: images beneath everything, then
// shapes and lines in paint order (line groups), into a premultiplied 8-bit layer composited
// over white. Shapes use the coverage shader's CPU reference; lines and images follow the line
// and image stages of the page shaders. The test oracle for the GPU page and the picture the
// page tools compare with PDFium.
#ifndef PAGE_REF_H
#define PAGE_REF_H

#include <cstdint>

#include "coverage.h"
#include "velloid.h"

struct PageRefInput {
    slughorn::CoverageTextures tex;
    const VelloidInst* insts = nullptr;
    int ninsts = 0;
    const VelloidLine* lines = nullptr;
    int nlines = 0;
    const VelloidLineGroup* groups = nullptr;
    int ngroups = 0;
    const VelloidImage* images = nullptr;
    int nimages = 0;
};

// Coverage of line record i of the count records in lines at one pixel centre (the line stages),
// the line drawn at least view.leastLinePx pixels wide; its neighbours place the cuts of its
// continuing ends. 0 outside the line's quad.
float page_ref_line_coverage(const VelloidLine* lines, int count, int i, const slughorn::CoverageView& view,
                             int px, int py);

// Renders into out (width x height, channels 3 or 4, rows top first). 0, or -1 on bad input.
int page_ref_render(const PageRefInput& in, const slughorn::CoverageView& view, uint8_t* out, int width,
                    int height, int channels, slughorn::CoverageStats* stats = nullptr);

// The library's accessors of its current page, linked directly or bound at run time.
struct PageRefSource {
    const void* (*curve_texture)(int*, int*);
    const void* (*band_texture)(int*, int*);
    int (*texture_log2_width)(void);
    const VelloidInst* (*instances)(int*);
    const VelloidLine* (*lines)(int*);             // may be null
    const VelloidLineGroup* (*line_groups)(int*);  // may be null
    int (*image_count)(void);                      // may be null
    int (*image)(int, VelloidImage*);              // may be null
};

// Fills a PageRefInput from the library's current page (textures, instances, lines, groups,
// images). The pointers stay valid until the next page load or close.
PageRefInput page_ref_from(const PageRefSource& src);

#endif
