// Image objects: converted to premultiplied BGRA with the matrix that places their unit square
// on the page (pixel row 0 at unit y = 1). Reads bitmaps PDFium decoded from untrusted files:
// every row read is bounded by the stride and the format's bytes per pixel.
#include <cstring>

#include "build_scratch.h"
#include "images.h"

static const int IMAGE_MAX_DIM = 16384;

static int bytes_per_pixel(int format) {
    switch (format) {
    case FPDFBitmap_Gray: return 1;
    case FPDFBitmap_BGR: return 3;
    case FPDFBitmap_BGRx:
    case FPDFBitmap_BGRA:
    case FPDFBitmap_BGRA_Premul: return 4;
    default: return 0;  // unknown (PDFium reports 1-bit masks this way): cannot be read safely
    }
}

bool image_convert(const uint8_t* src, int w, int h, int stride, int format, std::vector<uint8_t>& out) {
    int bpp = bytes_per_pixel(format);
    if (!src || bpp == 0 || w < 1 || h < 1 || w > IMAGE_MAX_DIM || h > IMAGE_MAX_DIM) return false;
    if (stride < 0 || (size_t)stride < (size_t)w * bpp) return false;
    size_t row = (size_t)w * 4;
    try {
        out.resize(row * (size_t)h);
    } catch (...) {
        return false;
    }
    for (int y = 0; y < h; y++) {
        const uint8_t* s = src + (size_t)stride * y;
        uint8_t* d = out.data() + row * y;
        switch (format) {
        case FPDFBitmap_Gray:
            for (int x = 0; x < w; x++, d += 4) d[0] = d[1] = d[2] = s[x], d[3] = 255;
            break;
        case FPDFBitmap_BGR:
            for (int x = 0; x < w; x++, s += 3, d += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
            break;
        case FPDFBitmap_BGRx:
            for (int x = 0; x < w; x++, s += 4, d += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
            break;
        case FPDFBitmap_BGRA:
            for (int x = 0; x < w; x++, s += 4, d += 4) {
                unsigned a = s[3];
                d[0] = (uint8_t)((s[0] * a + 127) / 255);
                d[1] = (uint8_t)((s[1] * a + 127) / 255);
                d[2] = (uint8_t)((s[2] * a + 127) / 255);
                d[3] = (uint8_t)a;
            }
            break;
        case FPDFBitmap_BGRA_Premul:  // already premultiplied: premultiplying again would darken it
            memcpy(d, s, row);
            break;
        }
    }
    return true;
}

void images_process(BuildScratch& s, FPDF_PAGEOBJECT obj, const Mat& m) {
    if (!s.doc || !s.page) return;
    FPDF_BITMAP bmp = FPDFImageObj_GetRenderedBitmap(s.doc, s.page, obj);
    if (!bmp) bmp = FPDFImageObj_GetBitmap(obj);
    if (!bmp) return;
    int w = FPDFBitmap_GetWidth(bmp), h = FPDFBitmap_GetHeight(bmp);
    ImgData img;
    bool ok = image_convert((const uint8_t*)FPDFBitmap_GetBuffer(bmp), w, h, FPDFBitmap_GetStride(bmp),
                            FPDFBitmap_GetFormat(bmp), img.px);
    FPDFBitmap_Destroy(bmp);
    if (!ok) return;
    img.rec.m0 = (float)m.a, img.rec.m1 = (float)m.b, img.rec.m2 = (float)m.c;
    img.rec.m3 = (float)m.d, img.rec.m4 = (float)m.e, img.rec.m5 = (float)m.f;
    img.rec.width = w;
    img.rec.height = h;
    img.rec.pixels = nullptr;  // set by the accessor: the buffer moves with the record
    s.images.push_back(std::move(img));
}
