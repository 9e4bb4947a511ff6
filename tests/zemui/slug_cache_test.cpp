// The retained page image: what each frame draws (counted through the trace log), the picture it
// composites against drawing straight onto the window (ZEMUI_PDF_NOCACHE=1 in a child process),
// invalidation, direct drawing past the cache size, and the compile-error text.
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <epoxy/gl.h>

#include <fstream>
#include <regex>

#include "render_internal.h"
#include "zemui_draw.h"
#include "zemui_pdf.h"
#include "pdf_fixture.h"
#include "slug_gl.h"

extern char** environ;

namespace {

const char* kCorpusPage = VEMORA_CORPUS_DIR "/mech_flange_A3_qcad.pdf";
const int kWinW = 1600, kWinH = 1000;

struct Area {
    int full = 0;     // frames that drew their whole rectangle
    long pixels = 0;  // pixels drawn
    int frames = 0;   // frames that drew anything
    int widest = 0;   // widest vertical strip pair
    int tallest = 0;  // tallest horizontal strip pair
};

// Sums the "slug cache:" lines of the frames since the last call.
Area take_area(bool print = false) {
    Area a;
    for (const std::string& l : slug_trace_take()) {
        if (print) printf("[ trace    ] %s\n", l.c_str());
        std::smatch m;
        int w1, h1, w2 = 0, h2 = 0;
        if (std::regex_match(l, m, std::regex("slug cache: full ([0-9]+)x([0-9]+)"))) {
            w1 = std::stoi(m[1]), h1 = std::stoi(m[2]);
            a.full++;
        } else if (std::regex_match(
                       l, m, std::regex("slug cache: strips ([0-9]+)x([0-9]+) \\+ ([0-9]+)x([0-9]+)"))) {
            w1 = std::stoi(m[1]), h1 = std::stoi(m[2]), w2 = std::stoi(m[3]), h2 = std::stoi(m[4]);
            a.widest = std::max(a.widest, w1);
            a.tallest = std::max(a.tallest, h2);
        } else {
            ADD_FAILURE() << "unexpected trace line: " << l;
            continue;
        }
        a.pixels += (long)w1 * h1 + (long)w2 * h2;
        a.frames++;
    }
    return a;
}

void draw_frame(const SlugWindow& win, int page_x, int page_y, int zoom) {
    slug_frame_begin(win);
    zemui_pdf_draw(0, 0, win.w, win.h, page_x, page_y, zoom);
}

// The same view drawn by a child process with the retained image switched off.
std::vector<uint8_t> direct_render(int page_x, int page_y, int zoom) {
    std::string dump = testing::TempDir() + "slug_direct_" + std::to_string(getpid()) + ".rgba";
    std::string view = std::to_string(page_x) + "," + std::to_string(page_y) + "," + std::to_string(zoom);
    std::vector<std::string> env_s = {"ZEMUI_PDF_NOCACHE=1", "SLUG_DUMP=" + dump, "SLUG_VIEW=" + view};
    std::vector<char*> envp;
    for (char** e = environ; *e; e++) envp.push_back(*e);
    for (std::string& s : env_s) envp.push_back(s.data());
    envp.push_back(nullptr);
    char exe[] = "/proc/self/exe", filter[] = "--gtest_filter=SlugChild.DirectRender";
    char* argv[] = {exe, filter, nullptr};
    pid_t pid;
    std::vector<uint8_t> px;
    if (posix_spawn(&pid, exe, nullptr, nullptr, argv, envp.data()) != 0) return px;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(dump, std::ios::binary);
    px.assign(std::istreambuf_iterator<char>(in), {});
    remove(dump.c_str());
    return px;
}

std::string small_page() {
    FixturePage page;
    page.w = 120, page.h = 100;
    page.content = "0 0.3 0.6 rg 10 10 80 60 re f 0 0 0 RG 4 w 0 50 m 120 50 l S";
    return fixture_write("slug_small.pdf", fixture_pdf({page}));
}

}  // namespace

// Runs only inside the child of direct_render.
TEST(SlugChild, DirectRender) {
    const char *dump = getenv("SLUG_DUMP"), *view = getenv("SLUG_VIEW");
    if (!dump || !view) GTEST_SKIP() << "helper of SlugCache.PanAndCompareWithDirect";
    REQUIRE_SLUG_GL();
    int px, py, zoom;
    ASSERT_EQ(sscanf(view, "%d,%d,%d", &px, &py, &zoom), 3);
    ASSERT_TRUE(slug_load(kCorpusPage));
    SlugWindow win = slug_window_make(kWinW, kWinH);
    draw_frame(win, px, py, zoom);
    std::vector<uint8_t> got = slug_window_read(win);
    EXPECT_TRUE(take_area().frames == 0) << "the retained image was used";
    std::ofstream(dump, std::ios::binary).write((const char*)got.data(), (std::streamsize)got.size());
    slug_window_free(&win);
    slug_unload();
}

TEST(SlugCache, PanAndCompareWithDirect) {
    REQUIRE_SLUG_GL();
    ASSERT_TRUE(slug_load(kCorpusPage));
    SlugWindow win = slug_window_make(kWinW, kWinH);
    // 3570 x 2526 px: every pan below stays inside the page.
    int px = -500000, py = -300000, zoom = 3000;
    slug_trace_take();

    draw_frame(win, px, py, zoom);
    Area first = take_area();
    EXPECT_EQ(first.full, 1);
    EXPECT_EQ(first.pixels, (long)kWinW * kWinH) << "a new zoom draws the view without margin";

    draw_frame(win, px, py, zoom);
    EXPECT_EQ(take_area().frames, 0) << "a still view only composites";

    // The first pan at a zoom draws the margin around the copied view.
    px -= 10000, py -= 7000;
    draw_frame(win, px, py, zoom);
    Area margin = take_area(true);
    EXPECT_EQ(margin.full, 0);
    EXPECT_EQ(margin.frames, 1);
    printf("[ pan      ] first 10 px pan after a zoom: %ld pixels redrawn (margin %d)\n", margin.pixels,
           SL_MARGIN);

    // Later pans: nothing until the view leaves the margin, then only what came into view.
    const int steps = 60, dx = 10, dy = 7;
    Area pans;
    for (int i = 0; i < steps; i++) {
        px -= dx * 1000, py -= dy * 1000;
        draw_frame(win, px, py, zoom);
        Area a = take_area(true);
        pans.full += a.full, pans.frames += a.frames, pans.pixels += a.pixels;
        pans.widest = std::max(pans.widest, a.widest), pans.tallest = std::max(pans.tallest, a.tallest);
    }
    int ch = sl_cache_side(kWinH), cw = sl_cache_side(kWinW);
    long exposed = (long)steps * dx * ch + (long)steps * dy * cw;
    printf(
        "[ pan      ] %d pans of %dx%d px: %d frames drew, %ld pixels (%.0f a pan), widest "
        "strips %d px, tallest %d px\n",
        steps, dx, dy, pans.frames, pans.pixels, (double)pans.pixels / steps, pans.widest, pans.tallest);
    EXPECT_EQ(pans.full, 0);
    EXPECT_LT(pans.frames, steps / 10);
    EXPECT_LE(pans.pixels, exposed + (long)(SL_MARGIN + dx) * ch + (long)(SL_MARGIN + dy) * cw)
        << "pans redraw only the strips that come into view";

    std::vector<uint8_t> cached = slug_window_read(win);
    std::vector<uint8_t> direct = direct_render(px, py, zoom);
    ASSERT_EQ(direct.size(), cached.size()) << "the child process drew nothing";
    SlugDiff d = slug_diff(cached, direct, kWinW, {0, 0, kWinW, kWinH});
    printf("[ cache    ] cached vs direct: mean %.4f max %d, >1: %ld, >2: %ld of %ld\n", d.mean, d.max,
           d.over1, d.over2, d.pixels);
    EXPECT_LE(d.over2 * 1000, d.pixels)
        << "pictures in " << slug_write_pngs("cache_vs_direct", cached, direct, kWinW, kWinH);
    slug_window_free(&win);
    slug_unload();
}

TEST(SlugCache, CorpusViewMatchesCpuReference) {
    REQUIRE_SLUG_GL();
    ASSERT_TRUE(slug_load(kCorpusPage));
    const int w = 480, h = 320;
    SlugWindow win = slug_window_make(w, h);
    const SlugCall c = {0, 0, w, h, -760000, -410000, 2600};
    draw_frame(win, c.page_x, c.page_y, c.zoom);
    std::vector<uint8_t> got = slug_window_read(win);
    ZemRect vis;
    std::vector<uint8_t> want = slug_reference(c, 1.0f, w, h, &vis);
    SlugDiff d = slug_diff(got, want, w, {0, 0, w, h});
    printf("[ corpus   ] gpu vs cpu reference %dx%d: mean %.4f max %d, >1: %ld of %ld\n", w, h, d.mean, d.max,
           d.over1, d.pixels);
    EXPECT_LE(d.over1 * 1000, d.pixels) << "pictures in " << slug_write_pngs("corpus", got, want, w, h);
    slug_window_free(&win);
    slug_unload();
}

TEST(SlugCache, ZoomUploadAndWindowSize) {
    REQUIRE_SLUG_GL();
    ASSERT_TRUE(slug_load(small_page()));
    SlugWindow win = slug_window_make(400, 300);
    slug_trace_take();
    auto frame = [&](int px, int py, int zoom) {
        draw_frame(win, px, py, zoom);
        std::vector<std::string> l = slug_trace_take();
        return l.empty() ? std::string() : l.size() == 1 ? l[0] : std::string("several");
    };
    // The page is 480 x 400 px at 4 px/pt: the view holds 400 x 300 of it.
    EXPECT_EQ(frame(-20000, -30000, 4000), "slug cache: full 400x300");
    EXPECT_EQ(frame(-20000, -30000, 4000), "");
    EXPECT_EQ(frame(-21000, -30000, 4000), "slug cache: strips 80x300 + 480x100")
        << "margin up to the page edges around the copied view";
    EXPECT_EQ(frame(-20000, -30000, 4200), "slug cache: full 400x300") << "new zoom, no margin";
    const VelloidLineGroup group = {0, 0, 1};
    const VelloidLine line = {0, 10, 120, 10, 2, 0};
    ASSERT_EQ(pdfw_gpu_add_lines(&line, 1, &group, 1), 0);
    EXPECT_EQ(frame(-20000, -30000, 4200), "slug cache: full 400x300") << "an upload invalidates";

    // Wider than the largest retained image: drawn straight onto the window.
    SlugWindow wide = slug_window_make(8300, 16);
    draw_frame(wide, 0, -3490000, 70000);
    EXPECT_TRUE(slug_trace_take().empty());
    std::vector<uint8_t> px = slug_window_read(wide);
    long inked = 0;
    for (size_t k = 0; k < px.size(); k += 4) inked += px[k] < 128;
    EXPECT_GT(inked, 1000) << "the page was drawn";
    slug_window_free(&wide);

    // Nothing to draw: the window keeps its pixels.
    slug_unload();
    g_use_slug = 1;
    draw_frame(win, 0, 0, 1000);
    std::vector<uint8_t> blank = slug_window_read(win);
    EXPECT_EQ(std::count(blank.begin(), blank.end(), 255), (long)blank.size());
    g_use_slug = 0;
    slug_window_free(&win);
}

// On a renderer that takes longer than a frame for a full pass, a moving zoom puts the retained
// image on stretched (zooming out, drawn at half the zoom first so that it covers the view), and
// the first frame at a still zoom draws it sharp.
TEST(SlugCache, MovingZoomOnASlowRendererStretchesThenSettlesSharp) {
    REQUIRE_SLUG_GL();
    ASSERT_TRUE(slug_load(small_page()));
    SlugWindow win = slug_window_make(400, 300);
    using Lines = std::vector<std::string>;
    // Each zoom keeps the window's centre (200, 150) on the same page point.
    long long px = -20000, py = -30000;
    int zoom = 4000;
    auto frame = [&](int next) {
        px = 200000 - (200000 - px) * next / zoom;
        py = 150000 - (150000 - py) * next / zoom;
        zoom = next;
        draw_frame(win, (int)px, (int)py, zoom);
        return slug_trace_take();
    };
    frame(4000);
    g_sl_pass_ms_fixed = 100;
    EXPECT_EQ(frame(4000), Lines{});
    EXPECT_EQ(frame(4400), Lines{"slug cache: stretched 1.100"});
    std::vector<uint8_t> stretched = slug_window_read(win);
    EXPECT_EQ(frame(4400), Lines{"slug cache: full 400x300"}) << "the zoom held still: sharp";
    std::vector<uint8_t> sharp = slug_window_read(win);
    const ZemRect all = {0, 0, win.w, win.h};
    SlugDiff d = slug_diff(stretched, sharp, win.w, all);
    EXPECT_LT(d.mean, 2.5) << "the stretched image lies where the sharp one does: pictures in "
                           << slug_write_pngs("stretched", stretched, sharp, win.w, win.h);
    EXPECT_GT(d.over2, 0) << "and it is the stretched one";

    EXPECT_EQ(frame(3000), (Lines{"slug cache: full 180x150", "slug cache: stretched 2.000"}))
        << "zooming out past the held image: the whole page at half the zoom";
    std::vector<uint8_t> coarse = slug_window_read(win);
    EXPECT_EQ(frame(3000), Lines{"slug cache: full 360x285"});
    sharp = slug_window_read(win);
    d = slug_diff(coarse, sharp, win.w, all);
    EXPECT_LT(d.mean, 4.0) << "pictures in " << slug_write_pngs("coarse", coarse, sharp, win.w, win.h);

    g_sl_pass_ms_fixed = 0;
    Lines l = frame(3300);
    EXPECT_TRUE(l.size() == 1 && l[0].rfind("slug cache: full ", 0) == 0) << "a fast pass: every zoom sharp";
    slug_window_free(&win);
    slug_unload();
}

// The measuring tools' layer goes on in the page's own pass: with what zemui_layer_draw_outside
// adds around it, the window shows what putting the layer on after the page shows, at 1:1 and
// stretched, and the page's pixels outside the layer's clip stay the page's.
TEST(SlugCache, OverlayInThePagePassLooksLikeTheLayerPutOnAfterwards) {
    REQUIRE_SLUG_GL();
    ASSERT_TRUE(slug_load(small_page()));
    SlugWindow win = slug_window_make(400, 300);
    auto layer = [] {
        ASSERT_EQ(zemui_layer_begin(0, 300, 200), 0);
        zemui_set_fill_alpha(0xd02020, 110);
        zemui_fill_rect(10, 10, 280, 60);  // across the page's edge into the grey beyond it
        zemui_set_fill_alpha(0x2040e0, 200);
        zemui_fill_rect(60, 40, 50, 150);
        zemui_set_stroke(0x10a010);
        zemui_set_line_width(3);
        zemui_stroke_rect(120, 90, 90, 70);
        zemui_layer_end();
    };
    const int px = 60000, py = 40000, zoom = 2000;  // the page: 240 x 200 px at (60, 40)
    struct Case {
        const char* what;
        int x, y, w, h;
        int clip[4];
    } cases[] = {
        {"1:1", 20, 30, 300, 200, {0, 0, 400, 300}},
        {"stretched while the zoom moves", 5, 12, 390, 260, {0, 0, 400, 300}},
        {"shrunk while the zoom moves", 70, 60, 200, 130, {0, 0, 400, 300}},
        {"cut by its clip", 20, 30, 300, 200, {0, 0, 400, 150}},
    };
    for (const Case& c : cases) {
        slug_frame_begin(win);
        layer();
        zemui_push_clip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        zemui_pdf_draw(0, 0, win.w, win.h, px, py, zoom);
        zemui_layer_draw_sized(0, c.x, c.y, c.w, c.h);
        zemui_pop_clip();
        zem_flush();
        std::vector<uint8_t> after = slug_window_read(win);

        slug_frame_begin(win);
        layer();
        zemui_push_clip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        zemui_pdf_overlay(0, c.x, c.y, c.w, c.h, c.clip);
        zemui_pdf_draw(0, 0, win.w, win.h, px, py, zoom);
        int hole[4];
        ASSERT_TRUE(zemui_pdf_overlay_taken(hole)) << c.what;
        EXPECT_EQ(hole[0], 60) << c.what << ": the page's visible part";
        zemui_layer_draw_outside(0, c.x, c.y, c.w, c.h, hole);
        zemui_pop_clip();
        zem_flush();
        std::vector<uint8_t> merged = slug_window_read(win);

        SlugDiff d = slug_diff(merged, after, win.w, {0, 0, win.w, win.h});
        EXPECT_LE(d.max, 2) << c.what << ": pictures in "
                            << slug_write_pngs("overlay_vs_after", merged, after, win.w, win.h);
    }
    // The request holds for one draw only.
    slug_frame_begin(win);
    zemui_pdf_draw(0, 0, win.w, win.h, px, py, zoom);
    int hole[4];
    EXPECT_FALSE(zemui_pdf_overlay_taken(hole));
    slug_window_free(&win);
    slug_unload();
}

TEST(SlugCache, CompileErrorText) {
    REQUIRE_SLUG_GL();
    testing::internal::CaptureStderr();
    unsigned sh = 0;
    EXPECT_EQ(sl_compile("NoSuchVS", GL_VERTEX_SHADER, &sh), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[pdf] slug NoSuchVS compile error: ?\n");
}
