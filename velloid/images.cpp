// Image objects: converted to premultiplied BGRA with the matrix that places their unit square
// on the page (pixel row 0 at unit y = 1). Reads bitmaps PDFium decoded from untrusted files:
// every row read is bounded by the stride and the format's bytes per pixel.
//
// PDFium renders an image "as shown on the page" at its placement's size in points and with its
// matrix's flip or rotation already applied; placing that bitmap by the same matrix would apply
// them twice and blur every image drawn larger than one pixel a point. So each image is rendered
// with a stand-in matrix that maps its unit square to its own pixel grid, upright: the bitmap is
// then the image at its own resolution with its masks applied, and the record's matrix places it
// exactly once.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "budget.h"
#include "build_scratch.h"
#include "images.h"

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

void image_premultiply_row(const uint8_t* src, uint8_t* dst, int w) {
    // Most pixels are opaque (images) or clear (text rasters): those are copied or cleared whole.
    for (int x = 0; x < w; x++, src += 4, dst += 4) {
        unsigned a = src[3];
        if (a == 255) {
            if (src != dst) memcpy(dst, src, 4);
        } else if (a == 0) {
            memset(dst, 0, 4);
        } else {
            dst[0] = (uint8_t)((src[0] * a + 127) / 255);
            dst[1] = (uint8_t)((src[1] * a + 127) / 255);
            dst[2] = (uint8_t)((src[2] * a + 127) / 255);
            dst[3] = (uint8_t)a;
        }
    }
}

void* pixel_alloc(size_t n) { return n < slughorn::BIG_ALLOC_HUGE ? malloc(n) : slughorn::bigAlloc(n); }

void pixel_free(void* p) { free(p); }

bool image_convert(const uint8_t* src, int w, int h, int stride, int format, PixelBytes& out) {
    int bpp = bytes_per_pixel(format);
    if (!src || bpp == 0 || w < 1 || h < 1 || w > IMAGE_MAX_SIDE || h > IMAGE_MAX_SIDE) return false;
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
        case FPDFBitmap_BGRA: image_premultiply_row(s, d, w); break;
        case FPDFBitmap_BGRA_Premul:  // already premultiplied: premultiplying again would darken it
            memcpy(d, s, row);
            break;
        }
    }
    return true;
}

bool image_target_size(uint64_t pw, uint64_t ph, uint64_t left, int* w, int* h) {
    *w = *h = 0;
    uint64_t cap = left < IMAGE_MAX_PIXELS ? left : IMAGE_MAX_PIXELS;
    if (pw == 0 || ph == 0 || cap == 0) return false;
    double k = std::fmin(1.0, std::fmin((double)IMAGE_MAX_SIDE / pw, (double)IMAGE_MAX_SIDE / ph));
    k = std::fmin(k, std::sqrt((double)cap / ((double)pw * (double)ph)));
    // A side that rounds to nothing keeps one pixel; the slack absorbs k's rounding (16384 / 20000
    // times 20000 is not quite 16384), and the limits are enforced on whole pixels after it.
    uint64_t tw =
        std::clamp<uint64_t>((uint64_t)std::floor(pw * k + 1e-6), 1, std::min<uint64_t>(pw, IMAGE_MAX_SIDE));
    uint64_t th =
        std::clamp<uint64_t>((uint64_t)std::floor(ph * k + 1e-6), 1, std::min<uint64_t>(ph, IMAGE_MAX_SIDE));
    while (tw * th > cap && (tw > 1 || th > 1)) (tw >= th ? tw : th)--;
    if (tw * th > cap) return false;
    *w = (int)tw, *h = (int)th;
    return true;
}

bool images_add_bitmap(BuildScratch& s, FPDF_BITMAP bmp, const Mat& m) {
    int w = FPDFBitmap_GetWidth(bmp), h = FPDFBitmap_GetHeight(bmp);
    PixelBytes px;
    if (!image_convert((const uint8_t*)FPDFBitmap_GetBuffer(bmp), w, h, FPDFBitmap_GetStride(bmp),
                       FPDFBitmap_GetFormat(bmp), px))
        return false;
    images_add_pixels(s, std::move(px), w, h, m);
    return true;
}

void images_add_pixels(BuildScratch& s, PixelBytes&& bgra, int w, int h, const Mat& m) {
    auto px = std::make_shared<PixelBytes>(std::move(bgra));
    ImgData img;
    img.rec.m0 = (float)m.a, img.rec.m1 = (float)m.b, img.rec.m2 = (float)m.c;
    img.rec.m3 = (float)m.d, img.rec.m4 = (float)m.e, img.rec.m5 = (float)m.f;
    img.rec.width = w;
    img.rec.height = h;
    img.rec.pixels = nullptr;  // set by the accessor: the buffer moves with the record
    img.px = std::move(px);
    s.images.push_back(std::move(img));
    s.imagePixels += (uint64_t)w * (uint64_t)h;
}

// 64-bit hash, eight bytes a step (FNV-1a's constants on words, then a final mix).
static uint64_t hash_bytes(const uint8_t* p, size_t n, uint64_t h) {
    const uint64_t prime = 0x100000001b3ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        memcpy(&v, p + i, 8);
        h = (h ^ v) * prime;
        h ^= h >> 29;
    }
    for (; i < n; i++) h = (h ^ p[i]) * prime;
    h ^= h >> 31;
    h *= 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

// What makes two placements of an image draw the same pixels: the stream's bytes and pixel size,
// its bits per pixel and colour space, the fill colour a stencil mask is painted in and whether a
// mask or transparency applies. Two different image streams with equal bytes that differ only in
// their palette, decode array or mask would share (on a page, and between the pages of a
// document): accepted, against converting each of a hundred placements of one image again.
static uint64_t image_key(BuildScratch& s, FPDF_PAGEOBJECT obj, unsigned pw, unsigned ph) {
    uint64_t h = 0xcbf29ce484222325ull;
    unsigned long n = FPDFImageObj_GetImageDataRaw(obj, nullptr, 0);
    if (n > 0) {
        try {
            s.imageRaw.resize(n);
        } catch (...) {
            return 0;
        }
        if (FPDFImageObj_GetImageDataRaw(obj, s.imageRaw.data(), n) == n)
            h = hash_bytes(s.imageRaw.data(), n, h);
    }
    FPDF_IMAGEOBJ_METADATA md{};
    FPDFImageObj_GetImageMetadata(obj, s.page, &md);
    unsigned r = 0, g = 0, b = 0, a = 0;
    FPDFPageObj_GetFillColor(obj, &r, &g, &b, &a);
    uint32_t v[] = {pw,
                    ph,
                    (uint32_t)n,
                    md.bits_per_pixel,
                    (uint32_t)md.colorspace,
                    (r & 255) | (g & 255) << 8 | (b & 255) << 16 | (a & 255) << 24,
                    (uint32_t)FPDFPageObj_HasTransparency(obj)};
    h = hash_bytes((const uint8_t*)v, sizeof v, h);
    return h ? h : 1;  // 0 means "no key"
}

static void images_place_shared(BuildScratch& s, const ImgData& first, const Mat& m) {
    ImgData img = first;
    img.rec.m0 = (float)m.a, img.rec.m1 = (float)m.b, img.rec.m2 = (float)m.c;
    img.rec.m3 = (float)m.d, img.rec.m4 = (float)m.e, img.rec.m5 = (float)m.f;
    s.images.push_back(std::move(img));
}

// A placement of pixels another page rendered, counted against this page as its own.
static void images_place_document(BuildScratch& s, ImgPixels px, int w, int h, const Mat& m) {
    ImgData img;
    img.rec.m0 = (float)m.a, img.rec.m1 = (float)m.b, img.rec.m2 = (float)m.c;
    img.rec.m3 = (float)m.d, img.rec.m4 = (float)m.e, img.rec.m5 = (float)m.f;
    img.rec.width = w;
    img.rec.height = h;
    img.rec.pixels = nullptr;
    img.px = std::move(px);
    s.images.push_back(std::move(img));
    s.imagePixels += (uint64_t)w * (uint64_t)h;
}

bool images_file_plain(const uint8_t* bytes, size_t n) {
    return !memmem(bytes, n, "Mask", 4) && !memmem(bytes, n, "/TR", 3);
}

// The decoded pixels of an image at its own size, when they are what rendering it would give:
// a plain file, a colour image (a stencil mask has no colour space and is painted in the fill
// colour) without transparency of its own, kept whole. PDFium decodes several times faster than
// it renders the same image at its own size (a 300-dpi scan: 10 against 80 ms).
static FPDF_BITMAP images_decoded(BuildScratch& s, FPDF_PAGEOBJECT obj, unsigned pw, unsigned ph, int w,
                                  int h) {
    if (!s.imagesPlain || (unsigned)w != pw || (unsigned)h != ph || FPDFPageObj_HasTransparency(obj))
        return nullptr;
    FPDF_IMAGEOBJ_METADATA md{};
    if (!FPDFImageObj_GetImageMetadata(obj, s.page, &md) || md.colorspace == FPDF_COLORSPACE_UNKNOWN ||
        md.colorspace == FPDF_COLORSPACE_PATTERN)
        return nullptr;
    FPDF_BITMAP bmp = FPDFImageObj_GetBitmap(obj);
    if (bmp && (FPDFBitmap_GetWidth(bmp) != w || FPDFBitmap_GetHeight(bmp) != h)) {
        FPDFBitmap_Destroy(bmp);
        bmp = nullptr;
    }
    return bmp;
}

void images_process(BuildScratch& s, FPDF_PAGEOBJECT obj, const Mat& m) {
    if (!s.doc || !s.page) return;
    if (!budget_sane_matrix(m)) {
        s.left.nonFinite++;
        return;
    }
    // The client draws a limited number of images: an image placed 50,000 times is not even
    // looked at past them.
    if (s.images.size() >= BUDGET_IMAGES) {
        s.left.overBudget++;
        return;
    }
    unsigned pw = 0, ph = 0;
    FPDF_BITMAP bmp = nullptr;
    uint64_t key = 0;
    bool rendered = false;
    if (FPDFImageObj_GetImagePixelSize(obj, &pw, &ph) && pw > 0 && ph > 0) {
        key = image_key(s, obj, pw, ph);
        auto it = key ? s.imageShare.find(key) : s.imageShare.end();
        if (it != s.imageShare.end()) {
            images_place_shared(s, s.images[it->second], m);
            return;
        }
        int w, h;
        uint64_t left = s.imagePixels < PAGE_IMAGE_PIXELS ? PAGE_IMAGE_PIXELS - s.imagePixels : 0;
        if (!image_target_size(pw, ph, left, &w, &h)) {
            s.left.overBudget++;  // no pixel of the page's image memory left
            return;
        }
        if (key && s.docImages) {
            auto d = s.docImages->find(key);
            ImgPixels px = d != s.docImages->end() && d->second.w == w && d->second.h == h
                               ? d->second.px.lock()
                               : nullptr;
            if (px) {
                images_place_document(s, std::move(px), w, h, m);
                s.imageShare[key] = s.images.size() - 1;
                return;
            }
        }
        bmp = images_decoded(s, obj, pw, ph, w, h);
        rendered = bmp != nullptr;
        FS_MATRIX placed;
        if (!bmp && FPDFPageObj_GetMatrix(obj, &placed)) {
            FS_MATRIX own = {(float)w, 0, 0, (float)h, 0, 0};
            if (FPDFPageObj_SetMatrix(obj, &own)) {
                bmp = FPDFImageObj_GetRenderedBitmap(s.doc, s.page, obj);
                rendered = bmp != nullptr;
                FPDFPageObj_SetMatrix(obj, &placed);
            }
        }
    }
    // Without its pixel size or a render, the decoded pixels without masks: upright as well.
    if (!bmp) bmp = FPDFImageObj_GetBitmap(obj);
    if (!bmp) return;
    uint64_t n = (uint64_t)FPDFBitmap_GetWidth(bmp) * (uint64_t)FPDFBitmap_GetHeight(bmp);
    bool fits = s.imagePixels + n <= PAGE_IMAGE_PIXELS;
    bool ok = fits && images_add_bitmap(s, bmp, m);
    FPDFBitmap_Destroy(bmp);
    if (!fits) s.left.overBudget++;
    if (!ok || !key) return;
    s.imageShare[key] = s.images.size() - 1;
    const ImgData& added = s.images.back();
    if (rendered && s.docImages) (*s.docImages)[key] = DocImage{added.rec.width, added.rec.height, added.px};
}
