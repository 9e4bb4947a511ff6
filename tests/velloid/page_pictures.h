// What the page shows, two ways: velloid's records of the current page drawn by the CPU reference
// of the page shaders (tests/slug_ref), and PDFium's own render of the same page, which is the
// picture velloid must reproduce.
#ifndef TESTS_VELLOID_PAGE_PICTURES_H
#define TESTS_VELLOID_PAGE_PICTURES_H

#include <cstdint>
#include <string>
#include <vector>

struct PagePictures {
    int w = 0, h = 0;
    std::vector<uint8_t> ours, pdfium;  // grey, rows top first
};

// The grey of one RGB pixel: every picture here is compared in it.
uint8_t grey_of(const uint8_t* rgb);

// PDFium's render of page index of the PDF in bytes, w x h pixels on white as the fallback draws
// it (annotations too), in grey with rows top first; empty when PDFium cannot load or render it.
// Holds the library's document lock: its worker may be building a page with PDFium meanwhile.
std::vector<uint8_t> pdfium_grey(const std::string& bytes, int index, int w, int h);

// The current page at scale pixels a point next to PDFium's render of page index of path (the
// document the current page comes from). Sizes 0 when either cannot be drawn.
PagePictures page_pictures(const std::string& path, int index, double scale);

// Share (0 to 1) of pixels that differ as a person would see it: grey outside the other picture's
// 3x3 neighbourhood range widened by 48 levels, checked both ways (the tolerant share of
// tools/imgdiff.py); a one-pixel shift or other antialiasing does not count, a missing or extra
// fill, line or glyph does. Pixels inside skip (x0, y0, x1, y1, pixels), when given, are left
// out. 1 when the sizes differ or are 0.
double pictures_differ(const PagePictures& p, const int skip[4] = nullptr);

// Writes both pictures as PNG files next to the fixtures; their paths, for a failure message.
std::string pictures_write(const PagePictures& p, const std::string& name);

#endif
