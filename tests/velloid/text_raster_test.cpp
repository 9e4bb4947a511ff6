// Grouping the regions PDFium draws into images: every region in exactly one image, overlapping
// regions in the same one, never more images than allowed.
#include <gtest/gtest.h>

#include <algorithm>

#include "text_raster.h"

static bool overlap(const TextRegion& a, const TextRegion& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// A row of n boxes w wide, step apart, at height y.
static std::vector<TextRegion> row(int n, double x, double y, double w, double step) {
    std::vector<TextRegion> r;
    for (int i = 0; i < n; i++) r.push_back({nullptr, x + i * step, y, x + i * step + w, y + 10});
    return r;
}

TEST(TextRaster, ClustersKeepOverlappingRegionsTogetherWithinTheCap) {
    auto cat = [](std::vector<TextRegion> a, const std::vector<TextRegion>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<TextRegion> regions;
        size_t cap;
        size_t clusters;
    } cases[] = {
        {"a word: touching letters", row(6, 0, 0, 12, 10), 64, 1},
        {"words of a line within the gap", row(5, 0, 0, 30, 33), 64, 1},
        {"lines far apart", cat(row(1, 0, 0, 100, 0), row(1, 0, 50, 100, 0)), 64, 2},
        {"a box that bridges two lines joins them",
         cat(cat(row(1, 0, 0, 100, 0), row(1, 0, 50, 100, 0)), {{nullptr, 40, 5, 50, 55}}), 64, 1},
        {"more lines than images allowed", row(100, 0, 0, 10, 40), 8, 8},
        {"one image at the least", row(3, 0, 0, 10, 100), 0, 1},
        {"nothing to draw", {}, 64, 0},
    };
    for (const Case& c : cases) {
        std::vector<TextCluster> cl = text_raster_clusters(c.regions, c.cap, 4.0);
        EXPECT_EQ(cl.size(), c.clusters) << c.what;
        std::vector<int> owner(c.regions.size(), -1);
        for (size_t k = 0; k < cl.size(); k++)
            for (int r : cl[k].regions) {
                EXPECT_EQ(owner[r], -1) << c.what << ": region " << r << " twice";
                owner[r] = (int)k;
                const TextRegion& g = c.regions[r];
                EXPECT_TRUE(g.x0 >= cl[k].x0 && g.x1 <= cl[k].x1 && g.y0 >= cl[k].y0 && g.y1 <= cl[k].y1)
                    << c.what << ": the image's box holds its regions";
            }
        EXPECT_EQ(std::count(owner.begin(), owner.end(), -1), 0) << c.what;
        for (size_t a = 0; a < c.regions.size(); a++)
            for (size_t b = a + 1; b < c.regions.size(); b++)
                if (overlap(c.regions[a], c.regions[b])) {
                    EXPECT_EQ(owner[a], owner[b]) << c.what << ": regions " << a << " and " << b;
                }
    }
}

// The scale a cluster is drawn at after its quarter-scale probe: the cost grows with the square of
// the scale, and a redraw that is not clearly sharper than the probe is not worth its time.
TEST(TextRaster, ScaleAfterTheProbeFitsTheTimeLeft) {
    struct Case {
        const char* what;
        double probe_ms, left_ms, scale;
    } cases[] = {
        {"ordinary text: full scale", 1, 500, 6},
        {"just fits at full scale", 31.25, 500, 6},
        {"a quarter of what full scale needs: half the scale", 125, 500, 3},
        {"hardly sharper than the probe: the probe stays", 340, 500, 1.5},
        {"no time left: the probe stays", 10, -5, 1.5},
        {"a probe that took no time", 0, 0, 6},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(text_raster_scale(6, 1.5, c.probe_ms, c.left_ms), c.scale) << c.what;
    EXPECT_DOUBLE_EQ(text_raster_scale(1.5, 1.5, 1000, 1), 1.5) << "the probe is the full scale";
}
