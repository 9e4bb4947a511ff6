// The PPM reader on untrusted bytes: header rules and every size limit.
#include <string>

#include <gtest/gtest.h>

#include "render_internal.h"

namespace {

// Runs a table of small PPM files through zem_ppm_parse and checks whether it accepts them, the
// width and height it reports, and where it says the pixels start. Accepted rows carry at least
// width * height * 3 bytes after the header; the others break a header rule, a size limit or the
// length check.
TEST(PpmParse, HeaderRulesAndSizes) {
    const struct {
        const char* name;
        std::string header;
        int pixel_bytes;
        int ok, w, h;
    } cases[] = {
        {"plain", "P6\n2 3\n255\n", 18, 1, 2, 3},
        {"comments and tabs", "P6 # made by hand\n\t2\r\n# h\n3 255\n", 18, 1, 2, 3},
        {"extra bytes ignored", "P6 2 3 255\n", 30, 1, 2, 3},
        {"widest", "P6 16384 1 255\n", 49152, 1, 16384, 1},
        {"one pixel short", "P6 2 3 255\n", 17, 0, 0, 0},
        {"ascii variant", "P3 2 3 255\n", 18, 0, 0, 0},
        {"sixteen-bit", "P6 2 3 65535\n", 36, 0, 0, 0},
        {"maximum 254", "P6 2 3 254\n", 18, 0, 0, 0},
        {"zero width", "P6 0 3 255\n", 18, 0, 0, 0},
        {"too wide", "P6 16385 1 255\n", 49155, 0, 0, 0},
        {"huge number", "P6 99999999999999999999 1 255\n", 64, 0, 0, 0},
        {"negative", "P6 -2 3 255\n", 18, 0, 0, 0},
        {"no separator", "P62 3 255\n", 18, 0, 0, 0},
        {"no byte after maximum", "P6 2 3 255", 0, 0, 0, 0},
        {"under 11 bytes", "P6 1 1 255", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The filler 0x7f is neither a digit nor white space, so the header cannot run on into the
        // pixels.
        std::string bytes = c.header + std::string((size_t)c.pixel_bytes, '\x7f');
        int w = 0, h = 0;
        const uint8_t* rgb = nullptr;
        int r = zem_ppm_parse((const uint8_t*)bytes.data(), bytes.size(), &w, &h, &rgb);
        EXPECT_EQ(r == 0, c.ok == 1) << c.name;
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.name;
            EXPECT_EQ(h, c.h) << c.name;
            // The result points into the caller's buffer, so bytes must outlive rgb.
            EXPECT_EQ(rgb, (const uint8_t*)bytes.data() + c.header.size()) << c.name;
        }
    }
}

}  // namespace
