// Image conversion per PDFium format, and first-page thumbnails.
#include <gtest/gtest.h>

#include "images.h"
#include "pdf_fixture.h"
#include "test_util.h"
#include "velloid.h"

TEST(Images, ConversionPerFormat) {
    using B = std::vector<uint8_t>;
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
        {"premultiplied BGRA is copied", 5, 1, 4, {100, 50, 25, 128}, true, {100, 50, 25, 128}},
        {"1-bit (unknown) is skipped", 0, 8, 1, {0xAA}, false, {}},
        {"stride too short", 2, 2, 3, {1, 2, 3, 4, 5, 6}, false, {}},
        {"padded rows", 1, 2, 4, {10, 20, 0, 0}, true, {10, 10, 10, 255, 20, 20, 20, 255}},
    };
    for (const Case& c : cases) {
        B out;
        EXPECT_EQ(image_convert(c.src.data(), c.w, 1, c.stride, c.format, out), c.ok) << c.what;
        if (c.ok) EXPECT_EQ(out, c.out) << c.what;
    }
    std::vector<uint8_t> wide(16385), out;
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
    EXPECT_EQ(velloid_image(1, &img), 0);
    EXPECT_EQ(velloid_image(0, nullptr), 0);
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
        const char* path;
        int maxDim, rc, w, h;
    } cases[] = {
        {pp.c_str(), 512, 0, 396, 512},       {pl.c_str(), 512, 0, 512, 362}, {pp.c_str(), 7, -1, 0, 0},
        {"/nonexistent/x.pdf", 64, -2, 0, 0}, {junk.c_str(), 64, -2, 0, 0},
    };
    for (const Case& c : cases) {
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
            const uint8_t* q = px + ((size_t)y * w + x) * 4;
            EXPECT_GT(q[0], 200);
            EXPECT_LT(q[2], 50);
            velloid_free(px);
        } else if (c.rc == -2 || c.maxDim < 8) {
            if (c.maxDim >= 8) EXPECT_EQ(px, nullptr);
        }
    }
    int w, h;
    uint8_t* px;
    EXPECT_EQ(velloid_thumbnail(nullptr, 64, &px, &w, &h), -1);
    EXPECT_EQ(velloid_thumbnail(pp.c_str(), 64, nullptr, &w, &h), -1);
    velloid_free(nullptr);
}
