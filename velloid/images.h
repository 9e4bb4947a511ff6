// Image objects of the page build, the pixel conversion they share with the text rasters and the
// tests, and the limits that bound a page's image memory (images.cpp).
#ifndef VELLOID_IMAGES_H
#define VELLOID_IMAGES_H

#include <cstdint>
#include <new>
#include <utility>
#include <memory>
#include <unordered_map>
#include <vector>

#include "matrix.h"
#include "pdfium_api.h"
#include "velloid.h"

struct BuildScratch;

// Pixel memory. Every byte is written by the conversion that fills it, so it is not cleared
// first; a large buffer comes from slughorn::bigAlloc (huge pages: a scan's 17 MB were 4,300
// page faults).
void* pixel_alloc(size_t n);
void pixel_free(void* p);
template <class T>
struct PixelAlloc {
    using value_type = T;
    PixelAlloc() = default;
    template <class U>
    PixelAlloc(const PixelAlloc<U>&) {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* p = pixel_alloc(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return (T*)p;
    }
    void deallocate(T* p, size_t) { pixel_free(p); }
    template <class U>
    void construct(U* p) {
        ::new ((void*)p) U;  // left as it is: written before it is read
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new ((void*)p) U(std::forward<A>(a)...);
    }
    template <class U>
    bool operator==(const PixelAlloc<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const PixelAlloc<U>&) const {
        return false;
    }
};
using PixelBytes = std::vector<uint8_t, PixelAlloc<uint8_t>>;

// Pixels are shared between the placements of one image, so a page holds each image once.
using ImgPixels = std::shared_ptr<const PixelBytes>;

struct ImgData {
    VelloidImage rec;  // pixels points into px
    ImgPixels px;
};

// Images rendered for the open document, by image key: a page built later shares the pixels while
// any built page still holds them, instead of rendering the image again (a title block's logo on
// every sheet of a set, the neighbours the worker builds ahead). It holds no pixels itself: what
// no page holds any more is rendered anew.
struct DocImage {
    int w = 0, h = 0;
    std::weak_ptr<const PixelBytes> px;
};
using DocImages = std::unordered_map<uint64_t, DocImage>;

// GL's texture limit, and what one image and one page may hold in all (BGRA, 4 bytes a pixel).
// 16 Mpx keeps an A3 scan at 300 dpi nearly whole; PDFium takes about a second to render that
// many pixels, the page build's main cost on a scanned page.
static const int IMAGE_MAX_SIDE = 16384;
static const uint64_t IMAGE_MAX_PIXELS = 16ull << 20;
static const uint64_t PAGE_IMAGE_PIXELS = 64ull << 20;
// The client uploads at most this many images a page.
static const int PAGE_MAX_IMAGES = 256;

// Converts one PDFium bitmap (format codes of FPDFBitmap_GetFormat) into premultiplied BGRA,
// width*4 bytes a row. False for formats it cannot read, bad sizes or a stride too short.
bool image_convert(const uint8_t* src, int w, int h, int stride, int format, PixelBytes& out);
// Premultiplies w BGRA pixels from src into dst; src may be dst.
void image_premultiply_row(const uint8_t* src, uint8_t* dst, int w);

// The pixel size an image of pw x ph pixels is kept at: its own, shrunk keeping its aspect to at
// most IMAGE_MAX_SIDE a side, IMAGE_MAX_PIXELS in all and `left` pixels. False (w, h 0) when not
// even one pixel fits or the size is zero.
bool image_target_size(uint64_t pw, uint64_t ph, uint64_t left, int* w, int* h);

// Appends a record for bmp placed by m (its unit square, pixel row 0 at unit y = 1), counting its
// pixels against the page. False when the bitmap cannot be read or converted.
bool images_add_bitmap(BuildScratch& s, FPDF_BITMAP bmp, const Mat& m);
// The same for pixels already premultiplied BGRA, w*4 bytes a row, which the record takes over.
void images_add_pixels(BuildScratch& s, PixelBytes&& bgra, int w, int h, const Mat& m);

// Whether the file's decoded image pixels are what PDFium draws of its images: no image or
// graphics state in it names a mask (SMask, Mask, ImageMask, SMaskInData) or a transfer function.
// Stream dictionaries are never compressed, so an image's keys always show in the file's bytes;
// an escaped name (/S#4Dask) is not looked for, and such a mask would be missed.
bool images_file_plain(const uint8_t* bytes, size_t n);

// Appends the image object's pixels, at the image's own resolution with its masks applied and
// upright, placed by m (its unit square on the page) to s.images. A placement of an image already
// converted on this page, or rendered for another page still held, shares its pixels.
void images_process(BuildScratch& s, FPDF_PAGEOBJECT obj, const Mat& m);

#endif
