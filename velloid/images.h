// Image objects of the page build, and the pixel conversion they share with the tests.
#ifndef VELLOID_IMAGES_H
#define VELLOID_IMAGES_H

#include <cstdint>
#include <vector>

#include "matrix.h"
#include "pdfium_api.h"
#include "velloid.h"

struct BuildScratch;

struct ImgData {
    VelloidImage rec;  // pixels points into px
    std::vector<uint8_t> px;
};

// Converts one PDFium bitmap (format codes of FPDFBitmap_GetFormat) into premultiplied BGRA,
// width*4 bytes a row. False for formats it cannot read, bad sizes or a stride too short.
bool image_convert(const uint8_t* src, int w, int h, int stride, int format, std::vector<uint8_t>& out);

// Appends the image object's pixels and placement (m maps its unit square) to s.images.
void images_process(BuildScratch& s, FPDF_PAGEOBJECT obj, const Mat& m);

#endif
