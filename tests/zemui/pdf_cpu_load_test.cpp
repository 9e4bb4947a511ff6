// The fallback's page loads run on a thread: while another thread holds PDFium (a load or a tile
// render stuck inside a hostile page, or the library's worker), asking for a page, taking a ready
// one, closing and opening another document all return at once.
#include <gtest/gtest.h>
#include <limits.h>

#include "pdf_test_util.h"
#include "zem.h"

static std::string four_pages() {
    FixturePage broken = vector_page();
    broken.broken = true;
    FixturePage wide = vector_page();
    wide.w = 1224;
    static std::string path =
        fixture_write("cpu_load.pdf", fixture_pdf({vector_page(), wide, broken, vector_page()}));
    return path;
}

// zemui_pdf_prebuild polled as the page view does each frame, until it stops answering 1.
static int settle(int page) {
    int r = 1;
    for (int i = 0; i < 20000 && r == 1; i++) {
        r = zemui_pdf_prebuild(page);
        if (r == 1) zem_sleep_us(1000);
    }
    return r;
}

TEST(PdfCpuLoad, PrebuildAnswers) {
    bind_cpu();
    zemui_pdf_close();
    EXPECT_EQ(zemui_pdf_prebuild(0), -1);  // no document
    ASSERT_EQ(zemui_pdf_open(four_pages().c_str()), 4);
    ASSERT_EQ(zemui_pdf_load_page(0), 0);
    struct Case {
        int page, settles, load;
    } cases[] = {
        {0, 0, 0},                // the page shown
        {3, 0, 0},                // loads on the thread
        {1, 0, 0},   {2, -1, 2},  // PDFium refuses it
        {-1, -1, 2},              // out of range, answered at once
        {4, -1, 2},  {INT_MAX, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(settle(c.page), c.settles);
        EXPECT_EQ(settle(c.page), c.settles);  // asked again: the same answer
        EXPECT_EQ(zemui_pdf_load_page(c.page), c.load);
    }
    EXPECT_EQ(zemui_pdf_page_w(), 1224000);  // page 1 stays through the failures
    zemui_pdf_close();
}

TEST(PdfCpuLoad, AHeldLockStopsNoCall) {
    bind_cpu();
    ASSERT_EQ(zemui_pdf_open(four_pages().c_str()), 4);
    ASSERT_EQ(zemui_pdf_load_page(0), 0);
    int gen = pdfw_gen();
    {
        HeldPdfium stuck(0);
        for (int frame = 0; frame < 20; frame++) {
            ASSERT_EQ(zemui_pdf_prebuild(1), 1);
            zem_sleep_us(1000);
        }
        EXPECT_EQ(zemui_pdf_prebuild(7), -1);
        EXPECT_EQ(zemui_pdf_page_w(), 612000);  // page 0 is still shown
        EXPECT_EQ(pdfw_gen(), gen);
        EXPECT_EQ(stuck.end(), 1);
    }
    EXPECT_EQ(settle(1), 0);
    {
        HeldPdfium stuck(0);  // a tile job of the page being replaced
        EXPECT_EQ(zemui_pdf_load_page(1), 0);
        EXPECT_EQ(zemui_pdf_page_w(), 1224000);
        EXPECT_NE(pdfw_gen(), gen);
        EXPECT_EQ(stuck.end(), 1);
    }
    // The new page renders; the one it replaced was closed by the next holder of the lock.
    std::vector<uint8_t> px(64 * 64 * 4);
    EXPECT_EQ(pdfw_render(px.data(), 64, 0, 0, 64, 64, 1224, 792, pdfw_gen(), 1), 1);
    zemui_pdf_close();
}

// A newer request drops the older, a close drops what is in flight (running or ready), and
// another document opens, all while the lock is held; each dropped load closes its own page and,
// when it was the last user, the document.
TEST(PdfCpuLoad, CloseAndReopenWhileLoading) {
    bind_cpu();
    std::string other = fixture_write("cpu_other.pdf", fixture_pdf({vector_page(), vector_page()}));
    ASSERT_EQ(zemui_pdf_open(four_pages().c_str()), 4);
    ASSERT_EQ(zemui_pdf_load_page(0), 0);
    ASSERT_EQ(settle(3), 0);  // ready when the close comes
    {
        HeldPdfium stuck(0);
        EXPECT_EQ(zemui_pdf_prebuild(1), 1);
        zemui_pdf_close();
        EXPECT_EQ(zemui_pdf_page_w(), 0);
        EXPECT_EQ(zemui_pdf_prebuild(0), -1);
        EXPECT_EQ(stuck.end(), 1);
    }
    ASSERT_EQ(zemui_pdf_open(four_pages().c_str()), 4);
    ASSERT_EQ(zemui_pdf_load_page(0), 0);
    int r;
    {
        HeldPdfium stuck(0);
        EXPECT_EQ(zemui_pdf_prebuild(1), 1);
        EXPECT_EQ(zemui_pdf_prebuild(3), 1);  // replaces the request for page 1
        zemui_pdf_close();
        ASSERT_EQ(zemui_pdf_open_start(other.c_str()), 1);
        EXPECT_EQ(zemui_pdf_open_poll(), ZEMUI_PDF_OPENING);  // reading it needs PDFium
        EXPECT_EQ(stuck.end(), 1);
    }
    while ((r = zemui_pdf_open_poll()) == ZEMUI_PDF_OPENING) zem_sleep_us(1000);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(settle(1), 0);
    EXPECT_EQ(zemui_pdf_load_page(1), 0);
    EXPECT_EQ(zemui_pdf_page_w(), 612000);
    zemui_pdf_close();
}
