// Image conversion per PDFium format, images as PDFium draws them, their resolution, sharing and
// limits, and first-page thumbnails.
#include <gtest/gtest.h>

#include "images.h"
#include "page_pictures.h"
#include "pdf_fixture.h"
#include "test_util.h"
#include "velloid.h"

// An image XObject of w x h pixels, 8 bits a component, components bytes a pixel from px(x, y).
template <class F>
static std::string image_xobject(int w, int h, const char* colorspace, int components, F px,
                                 const std::string& more = "") {
    // The record is built in a std::string by size, so pixel bytes may hold any value, zero
    // included, and /Length is the byte count of the data and nothing else. A text function that
    // stops at a zero byte would cut the image short.
    std::string data;
    // Row 0 goes first, and a PDF image's first row is its top one, so y counts downwards here
    // although page coordinates count upwards.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t v = px(x, y);
            // The highest component comes first: with three components 0xFF0000 is written as FF
            // 00 00, so px returns colours as red, green, blue. With one component only the low 8
            // bits are kept.
            for (int c = components - 1; c >= 0; c--) data += (char)((v >> (8 * c)) & 255);
        }
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
           " /ColorSpace " + colorspace + " /BitsPerComponent 8 " + more + " /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// 8 x 4 pixels in four colour blocks with a black corner pixel at row 0, column 0: any flip or
// turn shows.
static std::string quadrant_image() {
    // The corner pixel must be tested first, as it lies inside the red block. Rows 0 and 1 are red
    // then green, rows 2 and 3 blue then yellow.
    return image_xobject(8, 4, "/DeviceRGB", 3, [](int x, int y) -> uint32_t {
        if (x == 0 && y == 0) return 0x000000;
        return y < 2 ? (x < 4 ? 0xFF0000 : 0x00A000) : (x < 4 ? 0x0000FF : 0xE6C800);
    });
}

// Images in a file that names no mask are taken as PDFium decodes them, the rest as it renders
// them: both must look as PDFium draws the page. The masked objects join a case's file only when
// it draws them, so the unmasked cases take the decoded path.
TEST(Images, DrawnAsPdfiumDrawsThem) {
    // Object 1000 the quadrant image, 1001 a 128 x 128 grey hatch with 1002 its soft mask (stripes),
    // 1003 a form that turns what it draws, 1004 a stencil mask, 1005 the quadrant image whose
    // dark pixels a colour key leaves out.
    const std::pair<int, std::string> quadrant = {1000, quadrant_image()};
    // The form matrix takes (x, y) to (100 - y, x). The image fills x 10 to 90 and y 10 to 50
    // inside the form, so it comes out at x 50 to 90 and y 10 to 90, on its side. /Length 31 is
    // the stream's length counted by hand and has to follow any change to it.
    const std::pair<int, std::string> turning_form = {
        1003,
        "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [0 1 -1 0 100 0] /Resources << "
        "/XObject << /Im1 1000 0 R >> >> /Length 31 >>\nstream\nq 80 0 0 -40 10 50 cm /Im1 Do Q\nendstream"};
    // The hatch's soft mask is opaque where (x + y) % 16 is 0, 1 or 2, so 3 pixels in 16 show. The
    // stencil paints its 0 bits: 0F F0 covers the left half of the top row and the right half of
    // the bottom one. Its text comes from a char pointer, so a zero byte among the data would end
    // the string early. The colour key drops pixels whose components all lie in 0 to 20: 0x100000
    // has red 16 and goes, 0xE6C800 has red 230 and stays.
    const std::vector<std::pair<int, std::string>> masked = {
        {1001, image_xobject(
                   128, 128, "/DeviceGray", 1, [](int, int) { return 40u; }, "/SMask 1002 0 R")},
        {1002, image_xobject(128, 128, "/DeviceGray", 1,
                             [](int x, int y) { return (x + y) % 16 < 3 ? 255u : 0u; })},
        {1004,
         "<< /Type /XObject /Subtype /Image /Width 8 /Height 2 /ImageMask true /BitsPerComponent 1 "
         "/Length 2 >>\nstream\n\x0F\xF0\nendstream"},
        {1005, image_xobject(
                   8, 4, "/DeviceRGB", 3,
                   [](int x, int y) -> uint32_t { return x < 4 && y < 2 ? 0x100000 : 0xE6C800; },
                   "/Mask [0 20 0 20 0 20]")},
    };
    struct Case {
        const char* what;
        std::string content;
        bool masks;  // draws a masked image
    } cases[] = {
        {"upright", "q 80 0 0 40 20 20 cm /Im1 Do Q", false},
        {"flipped", "q 80 0 0 -40 20 60 cm /Im1 Do Q", false},
        {"mirrored", "q -80 0 0 40 100 20 cm /Im1 Do Q", false},
        {"turned a quarter", "q 0 80 -40 0 60 10 cm /Im1 Do Q", false},
        {"skewed", "q 80 0 30 40 20 20 cm /Im1 Do Q", false},
        {"in a turned form", "q 1 0 0 1 10 0 cm /Fm1 Do Q", false},
        {"translucent: rendered", "q /Half gs 80 0 0 40 20 20 cm /Im1 Do Q", false},
        {"flipped, in a file with masks: rendered", "q 80 0 0 -40 20 60 cm /Im1 Do Q", true},
        {"a soft-masked hatch placed smaller than its pixels", "q 37 0 0 37 30 30 cm /Im2 Do Q", true},
        {"stencil mask in the fill colour", "0 0.5 1 rg q 120 0 0 60 10 20 cm /Im3 Do Q", true},
        {"colour-key mask", "q 80 0 0 40 20 20 cm /Im4 Do Q", true},
    };
    for (const Case& c : cases) {
        FixturePage p;
        // Each placement in the table lies wholly within these 160 x 110 points, so no part of an
        // image is lost at the page edge.
        p.w = 160, p.h = 110;
        p.content = c.content;
        // The /XObject dictionary is left open here, because masked cases add names to it; the
        // closing brackets follow once the list is complete.
        p.extraResources = "/ExtGState << /Half << /ca 0.5 >> >> /XObject << /Im1 1000 0 R /Fm1 1003 0 R";
        std::vector<std::pair<int, std::string>> objs = {quadrant, turning_form};
        // The flipped placement occurs in the table both with and without these objects, so the
        // same drawing is checked by way of the decoded pixels and by way of the rendered ones.
        if (c.masks) {
            objs.insert(objs.end(), masked.begin(), masked.end());
            p.extraResources += " /Im2 1001 0 R /Im3 1004 0 R /Im4 1005 0 R";
        }
        p.extraResources += " >>";
        std::string path = fixture_write("image_case.pdf", fixture_pdf({p}, objs));
        ASSERT_EQ(velloid_open(path.c_str()), 1);
        ASSERT_EQ(velloid_load_page(0), 0);
        // The form case counts one image too: an image inside a form must be found, not just those
        // placed directly on the page.
        EXPECT_EQ(velloid_image_count(), 1) << c.what;
        PagePictures pics = page_pictures(path, 0, 3.0);
        // A small difference is allowed, as the two pictures need not match exactly. The message
        // after the check is evaluated only when it fails, so pictures are written for failing
        // cases alone.
        EXPECT_LT(pictures_differ(pics), 0.002)
            << c.what << "; pictures " << pictures_write(pics, "image_case");
        velloid_close();
    }
}

// What tells a file whose images are drawn as PDFium decodes them.
TEST(Images, FilesWithoutMasksOrTransfers) {
    // The samples are bare dictionaries, not whole PDF files: the answer has to come from the
    // bytes themselves. An identity transfer function changes no colour, yet its /TR entry still
    // makes the file not plain.
    struct Case {
        const char* bytes;
        bool plain;
    } cases[] = {
        {"<< /Subtype /Image /ColorSpace /DeviceGray >>", true},
        {"<< /Subtype /Image /SMask 9 0 R >>", false},
        {"<< /Subtype /Image /Mask [0 20] >>", false},
        {"<< /Subtype /Image /ImageMask true >>", false},
        {"<< /Subtype /Image /SMaskInData 1 >>", false},
        {"<< /Type /ExtGState /TR /Identity >>", false},
    };
    // The length comes from strlen, so a sample must not contain a zero byte.
    for (const Case& c : cases)
        EXPECT_EQ(images_file_plain((const uint8_t*)c.bytes, strlen(c.bytes)), c.plain) << c.bytes;
}

TEST(Images, KeptAtTheirOwnResolutionWithinTheLimits) {
    struct Case {
        const char* what;
        int w, h;
        const char* place;  // cm of the placement
        // Expected size of the record in pixels, independent of the placement. In the last case
        // the factor is 16384 / 20000 = 0.8192, and the height of 2 becomes 1.6384, cut down to 1.
        int recW, recH;
    } cases[] = {
        {"a scan placed small keeps its pixels", 300, 200, "30 0 0 20 10 10", 300, 200},
        {"a small image placed large is not resampled", 4, 2, "400 0 0 200 10 10", 4, 2},
        {"turned, its own pixel grid still", 30, 10, "0 100 -50 0 60 10", 30, 10},
        {"wider than a texture: shrunk to 16384, aspect kept", 20000, 2, "100 0 0 10 10 10", 16384, 1},
    };
    for (const Case& c : cases) {
        FixturePage p;
        p.content = std::string("q ") + c.place + " cm /Im1 Do Q";
        p.extraResources = "/XObject << /Im1 1000 0 R >>";
        std::string img =
            image_xobject(c.w, c.h, "/DeviceGray", 1, [](int x, int y) { return (x * 7 + y) & 255u; });
        std::string path = fixture_write("image_size.pdf", fixture_pdf({p}, {{1000, img}}));
        ASSERT_EQ(velloid_open(path.c_str()), 1);
        ASSERT_EQ(velloid_load_page(0), 0);
        VelloidImage rec;
        ASSERT_EQ(velloid_image(0, &rec), 1) << c.what;
        EXPECT_EQ(rec.width, c.recW) << c.what;
        EXPECT_EQ(rec.height, c.recH) << c.what;
        velloid_close();
    }
}

TEST(Images, PlacementsOfOneImageShareItsPixels) {
    FixturePage p;
    // The placements differ only in their horizontal offset, 10 to 49 points, which later shows up
    // as m4 and proves that each record keeps its own matrix while the pixels are shared.
    for (int i = 0; i < 40; i++)
        p.content += "q 200 0 0 100 " + std::to_string(10 + i) + " 300 cm /Im1 Do Q\n";
    p.content += "q 100 0 0 50 10 10 cm /Im2 Do Q";
    p.extraResources = "/XObject << /Im1 1000 0 R /Im2 1001 0 R >>";
    std::string path = fixture_write(
        "image_shared.pdf",
        fixture_pdf({p}, {{1000, quadrant_image()},
                          {1001, image_xobject(8, 4, "/DeviceRGB", 3, [](int, int) { return 0x102030u; })}}));
    ASSERT_EQ(velloid_open(path.c_str()), 1);
    ASSERT_EQ(velloid_load_page(0), 0);
    // 40 placements of the first image and one of the second; the records are read below in
    // drawing order, so index 40 is the second image.
    ASSERT_EQ(velloid_image_count(), 41);
    VelloidImage first, rec;
    velloid_image(0, &first);
    for (int i = 1; i < 40; i++) {
        velloid_image(i, &rec);
        // The addresses are compared, not the contents: equal copies would fail here.
        EXPECT_EQ(rec.pixels, first.pixels) << i;
        EXPECT_NEAR(rec.m4, 10 + i, 1e-4) << i;
    }
    // Another image with the same pixel size is not mistaken for it.
    velloid_image(40, &rec);
    EXPECT_NE(rec.pixels, first.pixels);
    // The colour 0x102030 has blue 0x30, and records store blue first, so byte 0 identifies the
    // second image.
    EXPECT_EQ(rec.pixels[0], 0x30);
    velloid_close();
}

TEST(Images, PagesOfADocumentShareAnImagesPixels) {
    // Pages 0 and 1 place image 1000, page 2 image 1001 of the same size; page 0 stays retained.
    std::vector<FixturePage> pages(3);
    pages[0].content = "q 200 0 0 100 10 300 cm /Im1 Do Q";
    pages[1].content = "q 50 0 0 25 100 100 cm /Im1 Do Q";
    pages[2].content = "q 200 0 0 100 10 300 cm /Im2 Do Q";
    for (FixturePage& p : pages) p.extraResources = "/XObject << /Im1 1000 0 R /Im2 1001 0 R >>";
    std::string path = fixture_write(
        "image_pages.pdf",
        fixture_pdf(pages,
                    {{1000, quadrant_image()},
                     {1001, image_xobject(8, 4, "/DeviceRGB", 3, [](int, int) { return 0x102030u; })}}));
    ASSERT_EQ(velloid_open(path.c_str()), 3);
    VelloidImage rec[3];
    // Each page is retained before the next one is loaded, because the records hold plain pointers
    // into its pixels. Without that, pixels could be freed and their address used again, and
    // neither comparing the pointers nor reading through them would mean anything.
    VelloidPage* held[3];
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(velloid_load_page(i), 0);
        ASSERT_EQ(velloid_image(0, &rec[i]), 1) << i;
        held[i] = velloid_page_retain();
    }
    EXPECT_EQ(rec[1].pixels, rec[0].pixels);
    EXPECT_NEAR(rec[1].m0, 50, 1e-4);
    EXPECT_NE(rec[2].pixels, rec[0].pixels);
    EXPECT_EQ(rec[2].pixels[0], 0x30);
    // The holds are given back only after the last read through rec, and before the document is
    // closed.
    for (VelloidPage* h : held) velloid_page_release(h);
    velloid_close();
}

TEST(Images, TargetSize) {
    // M is 1,048,576 pixels. When a pixel limit applies, both sides shrink by the square root of
    // limit over size: 4000 x 4000 with 4 M left gives 2048 / 4000 = 0.512, hence 2048 x 2048.
    // When a side is too long, the factor is 16384 over that side: 20000 x 100 gives 81.92 for the
    // height, cut down to 81.
    const uint64_t M = 1 << 20, all = PAGE_IMAGE_PIXELS;
    struct Case {
        uint64_t pw, ph, left;
        bool ok;
        int w, h;
    } cases[] = {
        {2480, 1748, all, true, 2480, 1748},    // an A4 scan at 300 dpi: as it is
        {20000, 100, all, true, 16384, 81},     // a side beyond the texture limit
        {16384, 16384, all, true, 4096, 4096},  // the limit of one image
        {4000, 4000, 4 * M, true, 2048, 2048},  // what the page has left
        {10, 10, 0, false, 0, 0},               // nothing left
        {100000, 1, all, true, 16384, 1},       // a side that rounds to nothing keeps a pixel
        {0, 10, all, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows whether the function writes its results: on refusal it must set
        // both to 0, not leave them alone.
        int w = -1, h = -1;
        EXPECT_EQ(image_target_size(c.pw, c.ph, c.left, &w, &h), c.ok) << c.pw << "x" << c.ph;
        EXPECT_EQ(w, c.w) << c.pw << "x" << c.ph;
        EXPECT_EQ(h, c.h) << c.pw << "x" << c.ph;
        // Holds for refusals as well, where 0 x 0 fits even when nothing is left.
        EXPECT_LE((uint64_t)w * h, std::min(c.left, IMAGE_MAX_PIXELS));
    }
}

TEST(Images, ConversionPerFormat) {
    using B = std::vector<uint8_t>;
    // Premultiplying scales each colour by alpha / 255: with alpha 51 the values 200, 100, 50
    // become 40, 20, 10, and alpha itself stays. The short stride is refused because two BGR
    // pixels need 6 bytes a row and only 3 are given. With padding, width 2 and stride 4, the last
    // two bytes must not become pixels.
    struct Case {
        const char* what;
        int format, w, stride;
        B src;
        bool ok;
        B out;
    } cases[] = {
        {"gray", 1, 1, 1, {77}, true, {77, 77, 77, 255}},
        {"BGR", 2, 1, 3, {1, 2, 3}, true, {1, 2, 3, 255}},
        {"BGRx ignores the fourth byte", 3, 1, 4, {1, 2, 3, 9}, true, {1, 2, 3, 255}},
        {"BGRA is premultiplied", 4, 1, 4, {255, 255, 255, 128}, true, {128, 128, 128, 128}},
        {"BGRA: opaque kept, clear zeroed, partial scaled",
         4,
         3,
         12,
         {9, 8, 7, 255, 9, 8, 7, 0, 200, 100, 50, 51},
         true,
         {9, 8, 7, 255, 0, 0, 0, 0, 40, 20, 10, 51}},
        {"premultiplied BGRA is copied", 5, 1, 4, {100, 50, 25, 128}, true, {100, 50, 25, 128}},
        {"1-bit (unknown) is skipped", 0, 8, 1, {0xAA}, false, {}},
        {"stride too short", 2, 2, 3, {1, 2, 3, 4, 5, 6}, false, {}},
        {"padded rows", 1, 2, 4, {10, 20, 0, 0}, true, {10, 10, 10, 255, 20, 20, 20, 255}},
    };
    for (const Case& c : cases) {
        PixelBytes out;
        // Every case is a single row, so the stride also equals the size of the source.
        EXPECT_EQ(image_convert(c.src.data(), c.w, 1, c.stride, c.format, out), c.ok) << c.what;
        // What a refused conversion leaves in out is not checked.
        if (c.ok) {
            EXPECT_EQ(B(out.begin(), out.end()), c.out) << c.what;
        }
    }
    // One gray pixel is one byte, so width and stride are the same number. 16384 is the widest row
    // accepted and 16385 the first refused; one buffer serves both.
    std::vector<uint8_t> wide(16385);
    PixelBytes out;
    EXPECT_FALSE(image_convert(wide.data(), 16385, 1, 16385, 1, out));
    EXPECT_TRUE(image_convert(wide.data(), 16384, 1, 16384, 1, out));
}

TEST(Images, InlineImageIsPlacedOnItsUnitSquare) {
    FixturePage p;
    // A 2x1 gray image scaled to 100 x 50 points at (50, 60).
    p.content = "q 100 0 0 50 50 60 cm BI /W 2 /H 1 /CS /G /BPC 8 ID \x40\xC0 EI Q";
    ASSERT_TRUE(load_fixture_page("image.pdf", p));
    ASSERT_EQ(velloid_image_count(), 1);
    VelloidImage img;
    ASSERT_EQ(velloid_image(0, &img), 1);
    // With one image, index 1 is just past the end: it is answered with 0, as is a null record.
    EXPECT_EQ(velloid_image(1, &img), 0);
    EXPECT_EQ(velloid_image(0, nullptr), 0);
    // The record is read again so that the checks below do not depend on what the refused calls
    // did to img.
    velloid_image(0, &img);
    EXPECT_NEAR(img.m0, 100, 1e-3);
    EXPECT_NEAR(img.m3, 50, 1e-3);
    EXPECT_NEAR(img.m4, 50, 1e-3);
    EXPECT_NEAR(img.m5, 60, 1e-3);
    ASSERT_NE(img.pixels, nullptr);
    EXPECT_GE(img.width, 1);
    EXPECT_EQ(img.pixels[3], 255);
    velloid_close();
}

TEST(Thumbnail, SizesAndCodes) {
    FixturePage portrait, landscape;
    portrait.content = landscape.content = "0 0 1 rg 10 10 50 50 re f";
    landscape.w = 842, landscape.h = 595;
    std::string pp = fixture_write("thumb_p.pdf", fixture_pdf({portrait}));
    std::string pl = fixture_write("thumb_l.pdf", fixture_pdf({landscape}));
    std::string junk = fixture_write("thumb_junk.pdf", "not a pdf");
    struct Case {
        // The longer side becomes maxDim and the other follows the page's shape, rounded to
        // nearest: 512 x 595 / 842 = 361.8 gives 362. A maxDim of 7 is an argument error (-1),
        // while a file that is absent or does not parse gives -2.
        const char* path;
        int maxDim, rc, w, h;
    } cases[] = {
        {pp.c_str(), 512, 0, 396, 512},       {pl.c_str(), 512, 0, 512, 362}, {pp.c_str(), 7, -1, 0, 0},
        {"/nonexistent/x.pdf", 64, -2, 0, 0}, {junk.c_str(), 64, -2, 0, 0},
    };
    for (const Case& c : cases) {
        // A non-null start value makes it visible that a failed open sets the pointer to null. It
        // must never be read or freed.
        uint8_t* px = (uint8_t*)1;
        int w = 0, h = 0;
        EXPECT_EQ(velloid_thumbnail(c.path, c.maxDim, &px, &w, &h), c.rc) << c.path;
        if (c.rc == 0) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
            ASSERT_NE(px, nullptr);
            EXPECT_EQ(px[0], 255);  // white page corner
            // The blue square near the lower left corner.
            int y = h - 1 - (int)(30.0 * h / (c.h == 512 ? 792 : 595)),
                x = (int)(30.0 * w / (c.w == 512 ? 842 : 612));
            // The sample is 30 points from the left and the bottom, inside the square that spans
            // 10 to 60. Rows count from the top, so y is taken from h - 1: in portrait 30 x 512 /
            // 792 gives 19 and y is 492. Bytes are blue first, so q[0] is high and q[2], red, is
            // low.
            const uint8_t* q = px + ((size_t)y * w + x) * 4;
            EXPECT_GT(q[0], 200);
            EXPECT_LT(q[2], 50);
            velloid_free(px);
        } else if (c.rc == -2 || c.maxDim < 8) {
            // The pointer is checked only for files that fail to open; for a maxDim that is too
            // small its value is left open.
            if (c.maxDim >= 8) {
                EXPECT_EQ(px, nullptr);
            }
        }
    }
    // These stay uninitialised on purpose of the calls alone: both are refused for a null
    // argument, and nothing is read from them afterwards.
    int w, h;
    uint8_t* px;
    EXPECT_EQ(velloid_thumbnail(nullptr, 64, &px, &w, &h), -1);
    EXPECT_EQ(velloid_thumbnail(pp.c_str(), 64, nullptr, &w, &h), -1);
    velloid_free(nullptr);
}
