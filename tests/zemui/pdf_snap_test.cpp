// Snapping answers the same corners in both back ends: the library's corner list (vector) and the
// point list read from PDFium (fallback), on an upright and a rotated page.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "pdf_test_util.h"

struct Vertex {
    float x, y;  // PDF user space of the fixture
};

// Top-level path vertices of vector_page() on the page (the triangle sits under a translation).
static const Vertex VERTICES[] = {
    {50, 60},   {250, 60},  {250, 180}, {50, 180},  // filled rectangle
    {100, 400}, {300, 420}, {500, 380},             // stroked polyline
    {300, 500}, {450, 500},                         // curve ends
    {100, 100}, {180, 100}, {180, 180},             // triangle
};

// Displayed position in thousandths of a point, y down, for /Rotate 0 and 90 of a 612 x 792 page.
static void displayed(Vertex v, int rotate, int* x, int* y) {
    *x = (int)(rotate ? v.y * 1000 : v.x * 1000);
    *y = (int)(rotate ? v.x * 1000 : (792 - v.y) * 1000);
}

struct Snapped {
    int found, x, y;
};

static std::vector<Snapped> snap_all(int page, int radius, int offset) {
    std::vector<Snapped> out;
    for (Vertex v : VERTICES) {
        int x, y;
        displayed(v, page, &x, &y);
        Snapped s = {zemui_pdf_snap(x + offset, y - offset, radius), 0, 0};
        if (s.found) s.x = zemui_pdf_snap_x(), s.y = zemui_pdf_snap_y();
        out.push_back(s);
    }
    return out;
}

TEST(PdfSnap, BothBackEndsAgreeAtPathVertices) {
    for (int page = 0; page < 2; page++) {
        SCOPED_TRACE(page ? "rotated" : "upright");
        // The vector side is asked straight after the library's page load: no GL upload needed.
        bind_vector();
        ASSERT_EQ(zemui_pdf_open(vector_fixture_path().c_str()), 2);
        ASSERT_EQ(pdfw_gpu_active(), 1);
        ASSERT_EQ(g_vl.load_page(page), 0);
        std::vector<Snapped> vec = snap_all(page, 1500, 400);
        std::vector<Snapped> exact = snap_all(page, 0, 0);
        bind_cpu();
        ASSERT_EQ(zemui_pdf_open(vector_fixture_path().c_str()), 2);
        ASSERT_EQ(zemui_pdf_load_page(page), 0);
        std::vector<Snapped> cpu = snap_all(page, 1500, 400);
        for (size_t i = 0; i < vec.size(); i++) {
            SCOPED_TRACE(i);
            int x, y;
            displayed(VERTICES[i], page, &x, &y);
            ASSERT_TRUE(vec[i].found && cpu[i].found);
            EXPECT_LE(abs(vec[i].x - cpu[i].x), 1);
            EXPECT_LE(abs(vec[i].y - cpu[i].y), 1);
            EXPECT_LE(abs(vec[i].x - x), 1);
            EXPECT_LE(abs(vec[i].y - y), 1);
            EXPECT_TRUE(exact[i].found);  // radius 0 right on the corner
        }
        zemui_pdf_close();
    }
}

TEST(PdfSnap, RadiusAndNoPage) {
    bind_cpu();
    zemui_pdf_close();
    EXPECT_EQ(zemui_pdf_snap(50000, 732000, 100000), 0);
    ASSERT_EQ(zemui_pdf_open(vector_fixture_path().c_str()), 2);
    EXPECT_EQ(zemui_pdf_snap(50000, 732000, 100000), 0);  // no page loaded yet
    ASSERT_EQ(zemui_pdf_load_page(0), 0);
    // Corner (50, 60) lies at (50000, 732000); its nearest neighbour is 100 points away.
    EXPECT_EQ(zemui_pdf_snap(53000, 736000, 5000), 1);  // exactly at the radius
    EXPECT_EQ(zemui_pdf_snap_x(), 50000);
    EXPECT_EQ(zemui_pdf_snap_y(), 732000);
    EXPECT_EQ(zemui_pdf_snap(53000, 736000, 4990), 0);  // just beyond: the last result stays
    EXPECT_EQ(zemui_pdf_snap_x(), 50000);
    zemui_pdf_close();
    EXPECT_EQ(zemui_pdf_snap(50000, 732000, 100000), 0);
}
