/*
 * Draws the current page through the CPU reference renderer and the same page through PDFium,
 * reduces both to grey and measures how far they disagree. page_pictures takes its size from the
 * loaded page, so a document must be open with the wanted page loaded, and path and index must
 * name that same page. Its result goes to pictures_differ for a score and to pictures_write for
 * PNG files. A failure on either side leaves the sizes at 0, which the score reports as a complete
 * mismatch.
 */
#include "page_pictures.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <stb_image_write.h>

#include "document.h"
#include "page_ref.h"
#include "pdf_fixture.h"
#include "state.h"
#include "velloid.h"

// The weights add up to 1000, so white stays exactly 255; pure red gives 76245 / 1000 = 76. The
// sum needs int, as it overflows 8 bits.
uint8_t grey_of(const uint8_t* rgb) { return (uint8_t)((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114) / 1000); }

std::vector<uint8_t> pdfium_grey(const std::string& bytes, int index, int w, int h) {
    std::vector<uint8_t> grey;
    if (w < 1 || h < 1) return grey;
    std::lock_guard<std::recursive_mutex> dl(cache().docLock);
    FPDF_DOCUMENT doc = FPDF_LoadMemDocument(bytes.data(), (int)bytes.size(), nullptr);
    FPDF_PAGE page = doc ? FPDF_LoadPage(doc, index) : nullptr;
    FPDF_BITMAP bmp = page ? FPDFBitmap_Create(w, h, 0) : nullptr;
    if (bmp) {
        // Rendering paints only what the page contains, so the white paper has to be filled in
        // first.
        FPDFBitmap_FillRect(bmp, 0, 0, w, h, 0xFFFFFFFFul);
        FPDF_RenderPageBitmap(bmp, page, 0, 0, w, h, 0, FPDF_ANNOT);
        const uint8_t* src = (const uint8_t*)FPDFBitmap_GetBuffer(bmp);
        int stride = FPDFBitmap_GetStride(bmp);
        grey.resize((size_t)w * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // Rows are stepped by the bitmap's own stride, which may be wider than 4 * w.
                // PDFium stores blue first, hence the swapped order below.
                const uint8_t* s = src + (size_t)y * stride + x * 4;
                uint8_t rgb[3] = {s[2], s[1], s[0]};
                grey[(size_t)y * w + x] = grey_of(rgb);
            }
        FPDFBitmap_Destroy(bmp);
    }
    if (page) FPDF_ClosePage(page);
    if (doc) FPDF_CloseDocument(doc);
    return grey;
}

PagePictures page_pictures(const std::string& path, int index, double scale) {
    PagePictures p;
    float pw = velloid_page_width(), ph = velloid_page_height();
    int w = (int)std::lround(pw * scale), h = (int)std::lround(ph * scale);
    if (w < 1 || h < 1) return p;
    static const PageRefSource src = {velloid_curve_texture, velloid_band_texture, velloid_texture_log2_width,
                                      velloid_instances,     velloid_lines,        velloid_line_groups,
                                      velloid_image_count,   velloid_image};
    slughorn::CoverageView view;
    view.scale = (float)scale;
    view.pageHeight = ph;
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    if (page_ref_render(page_ref_from(src), view, rgb.data(), w, h, 3) != 0) return p;
    std::vector<uint8_t> bytes;
    if (lib_read_file(path.c_str(), bytes) != 0) return p;
    p.pdfium = pdfium_grey(std::string(bytes.begin(), bytes.end()), index, w, h);
    if (p.pdfium.empty()) return p;
    // The sizes are set only once both renders have succeeded, so every earlier return hands back
    // 0 by 0.
    p.w = w, p.h = h;
    p.ours.resize((size_t)w * h);
    for (size_t i = 0; i < p.ours.size(); i++) p.ours[i] = grey_of(&rgb[i * 3]);
    return p;
}

// Pixels of a whose grey lies outside b's 3x3 range widened by 48.
static void outside(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h,
                    const int skip[4], std::vector<uint8_t>& mark) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The skip rectangle is half-open: x0 and y0 are left out of the comparison, x1 and y1
            // are still compared.
            if (skip && x >= skip[0] && x < skip[2] && y >= skip[1] && y < skip[3]) continue;
            int lo = 255, hi = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    // Clamping repeats the border pixels, so edge pixels get a smaller
                    // neighbourhood instead of reading outside the picture.
                    int xx = std::clamp(x + dx, 0, w - 1), yy = std::clamp(y + dy, 0, h - 1);
                    int v = b[(size_t)yy * w + xx];
                    lo = std::min(lo, v), hi = std::max(hi, v);
                }
            int v = a[(size_t)y * w + x];
            // With a neighbourhood of plain 255 the lower bound is 207: grey 200 is marked, 210 is
            // not. Marks are set, not added, so a pixel caught in both passes counts once.
            if (v < lo - 48 || v > hi + 48) mark[(size_t)y * w + x] = 1;
        }
}

double pictures_differ(const PagePictures& p, const int skip[4]) {
    if (p.w < 1 || p.h < 1) return 1;
    std::vector<uint8_t> mark((size_t)p.w * p.h, 0);
    outside(p.ours, p.pdfium, p.w, p.h, skip, mark);
    // The second direction catches what the first cannot. Where we miss a thin black line, our
    // white still lies within PDFium's local range, but PDFium's black lies outside ours.
    outside(p.pdfium, p.ours, p.w, p.h, skip, mark);
    size_t n = 0;
    for (uint8_t m : mark) n += m;
    // Skipped pixels still count in the divisor, so a large skip area lowers the share.
    return (double)n / mark.size();
}

std::string pictures_write(const PagePictures& p, const std::string& name) {
    std::string a = fixture_dir() + "/" + name + "_ours.png", b = fixture_dir() + "/" + name + "_pdfium.png";
    if (p.w > 0) {
        stbi_write_png(a.c_str(), p.w, p.h, 1, p.ours.data(), p.w);
        stbi_write_png(b.c_str(), p.w, p.h, 1, p.pdfium.data(), p.w);
    }
    return a + " " + b;
}
