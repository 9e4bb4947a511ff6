#ifndef VELLOID_IMAGES_H
#define VELLOID_IMAGES_H

#include <cstdint>
#include <vector>

// Converts one PDFium bitmap (format codes of FPDFBitmap_GetFormat) into premultiplied BGRA,
// width*4 bytes a row. False for formats it cannot read, bad sizes or a stride too short.
bool image_convert(const uint8_t* src, int w, int h, int stride, int format, std::vector<uint8_t>& out);

#endif
