// The page view's zoom, fit, clamp and paging arithmetic against a fake page client.
#include <gtest/gtest.h>

#include "pageview.h"
#include "pageview_fake_client.h"
#include "zemui.h"
#include "zemui_pdf.h"

static const PdfArea AREA = {0, 0, 1000, 800};

static void open_letter(int pages = 3) {
    g_fake = FakeClient();
    g_fake.openResult = pages;
    PdfView_init(&pv);
    pv.started = 1;  // no start-up document in tests
    PdfView_open(&pv, "plan.pdf", AREA);
    PdfView_poll_open(&pv, AREA);
}

TEST(PageView, FitAndZoomLimits) {
    open_letter();
    EXPECT_EQ(pv.zoom, 959);  // 95 % of the tighter dimension
    EXPECT_EQ(PdfView_min_zoom(&pv), 252);
    // Centred: (1000 - 612 * 0.959) / 2 pixels from the left.
    EXPECT_EQ(pv.origin_x, (1000000 - 612000 * 959 / 1000) / 2);
    EXPECT_EQ(pv.origin_y, (800000 - 792000 * 959 / 1000) / 2);
}

TEST(PageView, ZoomAtKeepsThePointUnderTheCursorAndStopsAtTheLimits) {
    struct Case {
        int start, factor, want;
    } cases[] = {
        {1000, 2000, 2000},
        {150000, 2000, 200000},  // clamped to the maximum
        {300, 500, 252},         // clamped to the minimum
    };
    for (const Case& c : cases) {
        open_letter();
        pv.zoom = c.start;
        pv.origin_x = 100000, pv.origin_y = 50000;
        PdfView_zoom_at(&pv, 400, 300, c.factor);
        EXPECT_EQ(pv.zoom, c.want);
        // Page point under (400, 300) in thousandths of a point, before and after.
        long long before = (400000LL - 100000) * 1000 / c.start;
        long long after = (400000LL - pv.origin_x) * 1000 / pv.zoom;
        EXPECT_NEAR((double)after, (double)before, 1000.0 / c.start * 1000 + 2);
    }
    open_letter();
    pv.zoom = 200000;
    pv.origin_x = 123000;
    PdfView_zoom_at(&pv, 400, 300, 1250);
    EXPECT_EQ(pv.zoom, 200000);
    EXPECT_EQ(pv.origin_x, 123000);  // no change once at the limit
}

TEST(PageView, SmoothZoomConvergesOnItsTarget) {
    open_letter();
    int start = pv.zoom;
    PdfView_zoom_smooth(&pv, 500, 400, 1250);
    PdfView_zoom_smooth(&pv, 500, 400, 1250);  // compounds on the running target
    int target = pv.target_zoom;
    EXPECT_EQ(target, start * 1250 / 1000 * 1250 / 1000);
    int frames = 0;
    while (pv.target_zoom && frames < 100) PdfView_zoom_step(&pv), frames++;
    EXPECT_EQ(pv.zoom, target);
    EXPECT_LT(frames, 30);
}

TEST(PageView, ClampKeepsPartOfThePageVisible) {
    open_letter();
    pv.origin_x = -10000000;  // far off to the left
    pv.origin_y = 10000000;   // far below
    PdfView_clamp(&pv, AREA);
    int W = 612000LL * pv.zoom / 1000000, H = 792000LL * pv.zoom / 1000000;
    EXPECT_EQ(pv.origin_x, (80 - W) * 1000);
    EXPECT_EQ(pv.origin_y, (800 - 80) * 1000);
    (void)H;
}

TEST(PageView, PagingRemembersViewsAndDefersUnbuiltPages) {
    open_letter(3);
    PdfView_zoom_at(&pv, 100, 100, 3000);
    int z0 = pv.zoom, ox0 = pv.origin_x;
    g_fake.prebuildResult = 1;  // still building
    PdfView_step_page(&pv, 1, AREA);
    EXPECT_EQ(pv.page, 0);
    EXPECT_EQ(pv.pending_page, 1);
    g_fake.prebuildResult = 0;
    PdfView_poll_pending(&pv);
    EXPECT_EQ(pv.page, 1);
    EXPECT_EQ(pv.zoom, 959);  // a new page is fitted
    PdfView_step_page(&pv, -1, AREA);
    EXPECT_EQ(pv.page, 0);
    EXPECT_EQ(pv.zoom, z0);  // and the old one comes back as it was left
    EXPECT_EQ(pv.origin_x, ox0);
    g_fake.prebuildResult = -1;
    PdfView_step_page(&pv, 1, AREA);
    EXPECT_EQ(pv.page, 0);
    EXPECT_EQ(pv.pending_page, -1);
    PdfView_step_page(&pv, 5, AREA);  // outside the document
    EXPECT_EQ(pv.page, 0);
}

TEST(PageView, KeysAndWheel) {
    open_letter(2);
    g_fake.mx = 500, g_fake.my = 400;
    g_fake.typed = "p";  // on the first page: nothing
    PdfView_frame(&pv, AREA);
    EXPECT_EQ(pv.page, 0);
    g_fake.typed = "n";
    PdfView_frame(&pv, AREA);
    EXPECT_EQ(pv.page, 1);
    g_fake.typed = "n";  // on the last page: nothing
    PdfView_frame(&pv, AREA);
    EXPECT_EQ(pv.page, 1);
    g_fake.typed = "";
    int ox = pv.origin_x;
    g_fake.scrollY = 1;
    g_fake.mods = 1;  // Shift + wheel pans horizontally by 40 pixels a notch
    PdfView_frame(&pv, AREA);
    EXPECT_EQ(pv.origin_x, ox + 40000);
    g_fake.mods = 0;  // plain wheel zooms about the cursor
    int z = pv.zoom;
    PdfView_frame(&pv, AREA);
    EXPECT_GT(pv.target_zoom ? pv.target_zoom : pv.zoom, z);
    g_fake.scrollY = 0;
    g_fake.typed = "h";
    PdfView_frame(&pv, AREA);
    EXPECT_EQ(pv.loaded, 0);
    EXPECT_EQ(g_fake.closes, 1);
}

TEST(PageView, ALostDocumentClosesTheView) {
    open_letter(2);
    g_fake.loadResult = ZEMUI_PDF_LOAD_LOST;
    PdfView_load_now(&pv, 1, AREA);
    EXPECT_EQ(pv.loaded, 0);
    EXPECT_EQ(pv.page_count, 0);
    g_fake.loadResult = 2;  // only this page failed: the view stays on its page
    open_letter(2);
    g_fake.loadResult = 2;
    PdfView_load_now(&pv, 1, AREA);
    EXPECT_EQ(pv.loaded, 1);
    EXPECT_EQ(pv.page, 0);
}

TEST(PageView, FailedOpenKeepsTheCurrentDocument) {
    for (int refused : {1, 0}) {  // refused at the start, or failing on the client's thread
        open_letter(2);
        g_fake.openResult = refused ? -1 : 0;
        PdfView_open(&pv, "missing.pdf", AREA);
        PdfView_poll_open(&pv, AREA);
        EXPECT_EQ(pv.path, "plan.pdf");
        EXPECT_EQ(pv.page_count, 2);
        EXPECT_EQ(pv.loaded, 1);
        EXPECT_EQ(pv.opens, 1);
    }
}

// Opening never waits on the client: the open and then the first page's build are polled frame by
// frame like any page change, the frames go on, and the keys that page or close still work.
TEST(PageView, OpeningAndTheFirstPageArePolledFrameByFrame) {
    g_fake = FakeClient();
    PdfView_init(&pv);
    pv.started = 1;
    g_fake.openResult = 4;
    g_fake.openPolls = 2;
    g_fake.prebuildResult = 1;  // the first page is building
    PdfView_open(&pv, "slow.pdf", AREA);
    for (int frame = 0; frame < 5; frame++) PdfView_frame(&pv, AREA);
    EXPECT_EQ(pv.opens, 1);
    EXPECT_EQ(pv.page_count, 4);
    EXPECT_EQ(pv.loaded, 0);
    EXPECT_EQ(pv.pending_page, 0);
    EXPECT_TRUE(g_fake.loads.empty());  // nothing was loaded without the client saying it is ready
    EXPECT_EQ(PdfView_loading(&pv), 1);
    EXPECT_EQ(pv.frames, 0);  // scripts count from the first page shown
    g_fake.typed = "n";       // paging ahead while the first page builds
    PdfView_frame(&pv, AREA);
    EXPECT_EQ(pv.pending_page, 1);
    g_fake.typed = "";
    g_fake.prebuildResult = 0;
    PdfView_frame(&pv, AREA);
    EXPECT_EQ(g_fake.loads, std::vector<int>{1});
    EXPECT_EQ(pv.loaded, 1);
    EXPECT_EQ(pv.page, 1);
    EXPECT_EQ(PdfView_loading(&pv), 0);

    // A close while the next document opens drops that open; a second open asked for meanwhile
    // follows the first.
    g_fake.openPolls = 3;
    g_fake.prebuildResult = 1;
    PdfView_open(&pv, "second.pdf", AREA);
    PdfView_open(&pv, "third.pdf", AREA);
    PdfView_frame(&pv, AREA);
    EXPECT_EQ(pv.opening, 1);
    EXPECT_EQ(pv.path, "slow.pdf");  // still the one shown
    for (int frame = 0; frame < 3; frame++) PdfView_frame(&pv, AREA);
    EXPECT_EQ(pv.path, "second.pdf");
    EXPECT_EQ(g_fake.starts, (std::vector<std::string>{"slow.pdf", "second.pdf", "third.pdf"}));
    g_fake.openPolls = 5;
    g_fake.typed = "h";  // the first page of "second" is still building; third is opening
    PdfView_frame(&pv, AREA);
    EXPECT_EQ(pv.page_count, 0);
    EXPECT_EQ(pv.opening, 0);
    EXPECT_EQ(g_fake.openRunning, 0);
    g_fake.typed = "";
    for (int frame = 0; frame < 5; frame++) PdfView_frame(&pv, AREA);
    EXPECT_EQ(pv.path, "");  // the dropped open never shows
    EXPECT_EQ(pv.opens, 2);
}

TEST(PageView, KeysThatPageAndZoom) {
    struct Case {
        const char* what;
        const char* typed;
        unsigned keys;
        int rich, digit, prebuild;
        int page, pending;  // after one frame on page 1 of 4
        int zoomDir;        // -1 out, 0 same, +1 in (target or current zoom)
        bool fitted;
    } cases[] = {
        {"two typed steps in one frame", "nn", 0, 0, 0, 0, 3, -1, 0, false},
        {"two steps while pages are still building", "nn", 0, 0, 0, 1, 1, 3, 0, false},
        {"typed step back then forward", "pn", 0, 0, 0, 0, 1, -1, 0, false},
        {"right and left arrows in one frame", "", ZEMUI_KEY_RIGHT | ZEMUI_KEY_LEFT, 0, 0, 0, 1, -1, 0,
         false},
        {"page down", "", 0, ZEMUI_RICH_PAGE_DOWN, 0, 0, 2, -1, 0, false},
        {"page up", "", 0, ZEMUI_RICH_PAGE_UP, 0, 0, 0, -1, 0, false},
        {"home", "", 0, ZEMUI_RICH_HOME, 0, 0, 0, -1, 0, false},
        {"end", "", 0, ZEMUI_RICH_END, 0, 0, 3, -1, 0, false},
        {"Ctrl+=", "", 0, 0, ZEMUI_DIGIT_PLUS, 0, 1, -1, +1, false},
        {"Ctrl+-", "", 0, 0, ZEMUI_DIGIT_MINUS, 0, 1, -1, -1, false},
        {"Ctrl+0", "", 0, 0, ZEMUI_DIGIT_ZERO, 0, 1, -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_letter(4);
        PdfView_load_page(&pv, 1, AREA);
        PdfView_zoom_at(&pv, 100, 100, 3000);
        int z = pv.zoom;
        g_fake.typed = c.typed;
        g_fake.keys = c.keys;
        g_fake.richKey = c.rich;
        g_fake.digit = c.digit;
        g_fake.prebuildResult = c.prebuild;
        PdfView_frame(&pv, AREA);
        EXPECT_EQ(pv.page, c.page);
        EXPECT_EQ(pv.pending_page, c.pending);
        int now = pv.target_zoom ? pv.target_zoom : pv.zoom;
        if (c.fitted) {
            EXPECT_EQ(pv.zoom, 959);
        } else if (c.page == 1 && c.zoomDir == 0) {
            EXPECT_EQ(now, z);
        }
        if (c.zoomDir > 0) {
            EXPECT_GT(now, z);
        }
        if (c.zoomDir < 0) {
            EXPECT_LT(now, z);
        }
    }
}

// A 12,000 x 8,000 pt sheet (a long site plan) at the largest zoom: its origin passes 2^31
// thousandths of a pixel. Zooming about a point keeps that point still, the clamp keeps a corner
// in view, and nothing wraps around.
TEST(PageView, HugeSheetsAtTheLargestZoom) {
    open_letter(1);
    pv.page_w = 12000000, pv.page_h = 8000000;
    PdfView_fit(&pv, AREA);
    for (int i = 0; i < 40; i++) PdfView_zoom_at(&pv, 900, 700, 2000);
    EXPECT_EQ(pv.zoom, PV_MAX_ZOOM);
    // The page point under (900, 700) in thousandths of a point.
    long long under = (900000LL - pv.origin_x) * 1000 / pv.zoom;
    EXPECT_GT(under, 0);
    EXPECT_LT(under, 12000000);
    pv.origin_x -= 2000000000LL;  // drag far to the right end
    PdfView_clamp(&pv, AREA);
    long long W = 12000000LL * PV_MAX_ZOOM / 1000000;
    EXPECT_EQ(pv.origin_x, (80 - W) * 1000);
    EXPECT_LT(pv.origin_x, -2147483648LL);
    PdfView_zoom_at(&pv, 100, 100, 500);  // and back: the point under the cursor stays put
    long long at = (100000LL - pv.origin_x) * 1000 / pv.zoom;
    long long before = (100000LL - (80 - W) * 1000) * 1000 / PV_MAX_ZOOM;
    EXPECT_NEAR((double)at, (double)before, 10);
}
