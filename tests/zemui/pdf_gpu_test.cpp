// The vector upload on a strict OpenGL 3.3 core context (hidden SDL window; run through
// gl_xvfb.sh): resources hold the library's bytes unchanged, every result code, and the
// fallback tiles drawn through the quad renderer.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "pdf_test_util.h"
#include "zemui.h"
#include "render_internal.h"

// Creates the context on the first call and remembers the outcome: -1 is not tried, 0 failed, 1
// ready. The state becomes 0 before the attempt, so each early return leaves a recorded failure
// and later tests fail at once instead of trying again. The window and context stay current for
// the tests that follow.
static bool gl_ready() {
    static int state = -1;
    if (state >= 0) return state == 1;
    state = 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* win = SDL_CreateWindow("pdf", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!win) return false;
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx || SDL_GL_MakeCurrent(win, ctx) != 0) return false;
    state = 1;
    return true;
}

// A macro, because FAIL() returns from the function it stands in: inside a helper it would leave
// only the helper, and the test would go on without a context.
#define REQUIRE_GL()                                                            \
    do {                                                                        \
        if (!gl_ready()) FAIL() << "no GL 3.3 context: run through gl_xvfb.sh"; \
    } while (0)

// Reads level 0 back. The caller's byte count must cover the whole level in the given format and
// type, since glGetTexImage isn't told the size of the buffer. The formats used here take 4 or 16
// bytes a texel, so a pack alignment of 4 adds no row padding.
static std::vector<uint8_t> texture_bytes(unsigned tex, GLenum format, GLenum type, size_t bytes) {
    std::vector<uint8_t> out(bytes);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, format, type, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

// Reads only the first bytes asked for, so a buffer longer than expected is not noticed.
static std::vector<uint8_t> buffer_bytes(unsigned buf, size_t bytes) {
    std::vector<uint8_t> out(bytes);
    glBindBuffer(GL_TEXTURE_BUFFER, buf);
    glGetBufferSubData(GL_TEXTURE_BUFFER, 0, (GLsizeiptr)bytes, out.data());
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    return out;
}

static GLint level_param(unsigned tex, int level, GLenum what) {
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &v);
    glBindTexture(GL_TEXTURE_2D, 0);
    return v;
}

static bool same_bytes(const std::vector<uint8_t>& a, const void* b, size_t n) {
    return a.size() == n && memcmp(a.data(), b, n) == 0;
}

// A shape page with strokes that become line records and one embedded image.
static std::string gpu_fixture() {
    FixturePage p = vector_page();
    p.content += "q 40 0 0 30 400 650 cm /Im1 Do Q\n";
    p.extraResources = "/XObject << /Im1 1000 0 R >>";
    std::string px;
    // Twelve different byte values, 0 to 220 in steps of 20, for 2 x 2 texels of three channels:
    // swapped rows, columns or channels can't pass unseen.
    for (int i = 0; i < 4 * 3; i++) px += (char)(i * 20);
    std::string img =
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
        "/BitsPerComponent 8 /Length 12 >>\nstream\n" +
        px + "\nendstream";
    return fixture_write("gpu.pdf", fixture_pdf({p}, {{1000, img}}));
}

TEST(PdfGpu, PageUploadKeepsTheLibrarysBytes) {
    REQUIRE_GL();
    bind_vector();
    ASSERT_EQ(zemui_pdf_open(gpu_fixture().c_str()), 1);
    // The upload reports on stderr during the load, so the capture has to surround exactly this
    // call.
    testing::internal::CaptureStderr();
    ASSERT_EQ(zemui_pdf_load_page(0), 0);
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(pdfw_gpu_active(), 1) << said;

    int cw, ch, bw, bh, n, nl, ng;
    const void* curve = g_vl.curve_texture(&cw, &ch);
    const void* band = g_vl.band_texture(&bw, &bh);
    const VelloidInst* inst = g_vl.instances(&n);
    const VelloidLine* lines = g_vl.lines(&nl);
    const VelloidLineGroup* groups = g_vl.line_groups(&ng);
    ASSERT_GT(n, 0);
    ASSERT_GT(nl, 0);
    char want[160];
    // The expected text starts after the milliseconds, which change from run to run; the sscanf
    // below only checks that a number stands there.
    snprintf(want, sizeof want, " ms (%d instances, curve %dx%d, band %dx%d)\npdf: page 1 (gpu) %d ", n, cw,
             ch, bw, bh, n);
    int ms = -1;
    EXPECT_EQ(sscanf(said.c_str(), "[pdf] gpu upload %d ms", &ms), 1) << said;
    EXPECT_NE(said.find(want), std::string::npos) << said;
    EXPECT_NE(said.find(" instances + "), std::string::npos) << said;
    EXPECT_EQ(said.back(), '\n');

    EXPECT_EQ(level_param(g_sl_curve_tex, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F);
    EXPECT_EQ(level_param(g_sl_band_tex, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RG16UI);
    // Four floats make 16 bytes a curve texel, and two 16-bit integers make 4 bytes a band texel.
    EXPECT_TRUE(same_bytes(texture_bytes(g_sl_curve_tex, GL_RGBA, GL_FLOAT, (size_t)cw * ch * 16), curve,
                           (size_t)cw * ch * 16));
    EXPECT_TRUE(
        same_bytes(texture_bytes(g_sl_band_tex, GL_RG_INTEGER, GL_UNSIGNED_SHORT, (size_t)bw * bh * 4), band,
                   (size_t)bw * bh * 4));
    // The sizes are written as numbers, 80 bytes an instance and 24 a line, so a change in either
    // record's layout shows up here.
    EXPECT_TRUE(same_bytes(buffer_bytes(g_sl_inst_buf, (size_t)n * 80), inst, (size_t)n * 80));
    EXPECT_TRUE(same_bytes(buffer_bytes(g_sl_line_buf, (size_t)nl * 24), lines, (size_t)nl * 24));
    // An assertion, because the memcmp below reads ng records of 12 bytes from both sides.
    ASSERT_EQ(g_sl_ngroups, ng);
    EXPECT_EQ(memcmp(g_sl_groups, groups, (size_t)ng * 12), 0);
    EXPECT_EQ(g_sl_count, n);
    EXPECT_EQ(g_sl_nlines, nl);
    EXPECT_EQ(g_sl_log2, 13);
    EXPECT_EQ(g_sl_pw, 612);

    ASSERT_EQ(g_sl_nimg, 1);
    VelloidImage im;
    ASSERT_EQ(g_vl.image(0, &im), 1);
    // Compares the matrix bit for bit, reading the library's record as consecutive values from m0
    // on.
    EXPECT_EQ(memcmp(g_sl_img[0].m, &im.m0, sizeof g_sl_img[0].m), 0);
    // The image's texels at the top left of a texture of whole mip blocks; the padding repeats
    // its last column and row.
    int tw = level_param(g_sl_img[0].tex, 0, GL_TEXTURE_WIDTH),
        th = level_param(g_sl_img[0].tex, 0, GL_TEXTURE_HEIGHT);
    ASSERT_EQ(tw % ZEM_SL_IMAGE_MIP_BLOCK, 0);
    ASSERT_EQ(th % ZEM_SL_IMAGE_MIP_BLOCK, 0);
    ASSERT_TRUE(tw >= im.width && th >= im.height);
    // uv is the share of the texture that the image itself fills, the rest being padding.
    EXPECT_FLOAT_EQ(g_sl_img[0].uv[0], (float)im.width / tw);
    EXPECT_FLOAT_EQ(g_sl_img[0].uv[1], (float)im.height / th);
    std::vector<uint8_t> texels =
        texture_bytes(g_sl_img[0].tex, GL_BGRA, GL_UNSIGNED_BYTE, (size_t)tw * th * 4);
    for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++) {
            // Clamping the position gives the expected padding: for a 2 x 2 image, texel (5, 1)
            // must equal image texel (1, 1).
            const uint8_t* want =
                im.pixels + ((size_t)std::min(y, im.height - 1) * im.width + std::min(x, im.width - 1)) * 4;
            ASSERT_EQ(memcmp(&texels[((size_t)y * tw + x) * 4], want, 4), 0) << "texel " << x << ", " << y;
        }

    // Taken before the close, which must change the generation as well as empty the resources.
    unsigned gen = g_sl_gen;
    zemui_pdf_close();
    EXPECT_NE(g_sl_gen, gen);
    EXPECT_EQ(g_sl_curve_tex, 0u);
    EXPECT_EQ(g_sl_nimg, 0);
    EXPECT_EQ(g_sl_pw, 0);
}

// The cases run in order on shared state. A refused upload must also drop the page before it:
// "small page" leaves 2 instances, and the oversized curve after it must leave 0. The limit on a
// side lies at 16384, since 16385 gives code 3 while 16384 with a zero height gets as far as
// texture creation and gives 4.
TEST(PdfGpu, UploadResultCodes) {
    REQUIRE_GL();
    static float curve[4 * 64];
    static uint16_t band[2 * 64];
    static VelloidInst inst[2];
    struct Case {
        const char* name;
        const void* curve;
        int cw, ch;
        const void* band;
        int bw, bh, count, want;
    } cases[] = {
        {"nothing to upload", nullptr, 0, 0, nullptr, 0, 0, 0, 0},
        {"no instances", curve, 8, 8, band, 8, 8, 0, 0},
        {"small page", curve, 8, 8, band, 8, 8, 2, 0},
        {"curve 20000 x 100", curve, 20000, 100, band, 8, 8, 2, 3},
        {"band 100 x 16385", curve, 8, 8, band, 100, 16385, 2, 3},
        {"a zero side fails creation", curve, 16384, 0, band, 8, 8, 2, 4},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(pdfw_gpu_upload(c.curve, c.cw, c.ch, c.band, c.bw, c.bh, inst, c.count, 13, 100, 200),
                  c.want)
            << c.name;
        std::string said = testing::internal::GetCapturedStderr();
        // Only an upload that really happened reports itself. An empty page returns 0 as well, but
        // says nothing, and neither does a refusal.
        EXPECT_EQ(said.empty(), c.want != 0 || c.count == 0 || !c.curve) << c.name << ": " << said;
        EXPECT_EQ(g_sl_count, c.want == 0 && c.curve ? c.count : 0) << c.name;
    }
    pdfw_gpu_clear();
}

TEST(PdfGpu, ImageTableAndLineCodes) {
    REQUIRE_GL();
    pdfw_gpu_clear();
    VelloidImage rec = {1, 0, 0, 1, 5, 6, 2, 2, nullptr};
    uint8_t px[16 * 4] = {};
    // A zero side and a side of 16385 are both refused, and neither may use up a place in the
    // table: the loop below still has to fit 256 images.
    EXPECT_EQ(pdfw_gpu_add_image(&rec, 0, 2, px), 1);
    EXPECT_EQ(pdfw_gpu_add_image(&rec, 2, 16385, px), 1);
    for (int i = 0; i < 256; i++) ASSERT_EQ(pdfw_gpu_add_image(&rec, 2, 2, px), 0) << i;
    EXPECT_EQ(pdfw_gpu_add_image(&rec, 2, 2, px), 1);  // the 257th
    EXPECT_EQ(g_sl_nimg, 256);
    // A full mip chain down to 1 x 1.
    rec.width = rec.height = 16;
    pdfw_gpu_clear();
    ASSERT_EQ(pdfw_gpu_add_image(&rec, 16, 8, px), 0);
    // A width of 16 halves to 8, 4, 2 and 1, so level 4 is the last.
    EXPECT_EQ(level_param(g_sl_img[0].tex, 4, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(level_param(g_sl_img[0].tex, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);

    VelloidLine lines[2] = {{0, 0, 10, 10, 1, 0x0400FF00u}, {1, 2, 3, 4, 0.5f, 0}};
    VelloidLineGroup groups[1] = {{0, 0, 2}};
    // Both calls below are measured against this one value: zero lines must leave it alone, two
    // lines must change it.
    unsigned gen = g_sl_gen;
    EXPECT_EQ(pdfw_gpu_add_lines(lines, 0, groups, 1), 0);
    EXPECT_EQ(g_sl_gen, gen);  // nothing added, nothing changed
    EXPECT_EQ(pdfw_gpu_add_lines(lines, 2, groups, 1), 0);
    EXPECT_NE(g_sl_gen, gen);
    EXPECT_TRUE(same_bytes(buffer_bytes(g_sl_line_buf, sizeof lines), lines, sizeof lines));
    pdfw_gpu_clear();
    EXPECT_EQ(g_sl_nlines, 0);
    EXPECT_EQ(g_sl_line_buf, 0u);
}

// A library page the GPU refuses: the document carries on in the fallback back end and only the
// upload line is said.
TEST(PdfGpu, RefusedUploadContinuesWithTiles) {
    REQUIRE_GL();
    ASSERT_EQ(pdfw_bind_library(fake_velloid_dir("huge_curve").c_str()), 1);
    ASSERT_EQ(zemui_pdf_open(vector_fixture_path().c_str()), 1);  // the stand-in's page count
    ASSERT_EQ(pdfw_gpu_active(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(zemui_pdf_load_page(0), 0);
    // Compares the whole of stderr, so a further line about the page would fail the test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pdf: GPU upload failed (3), falling back to CPU\n");
    EXPECT_EQ(pdfw_gpu_active(), 0);
    // The width now has to come from the fallback back end, in thousandths of a point: 612 becomes
    // 612000.
    EXPECT_EQ(zemui_pdf_page_w(), 612000);
    EXPECT_EQ(g_sl_curve_tex, 0u);
    zemui_pdf_close();
    bind_vector();
}

// [SECTION] Fallback page drawing through the quad renderer --------------------------------------

struct Target {
    unsigned fbo = 0, tex = 0;
    int w = 0, h = 0;
};

// A texture of 8 bits a channel behind a framebuffer, so a frame can be compared with PDFium's
// bytes without going through the hidden window.
static Target target_make(int w, int h) {
    Target t;
    t.w = w, t.h = h;
    glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

// One frame of the page view's fallback drawing; the target read back as BGRA, top row first.
static std::vector<uint8_t> draw_frame(const Target& t, int page_x, int page_y, int zoom) {
    zem_render_set_target_framebuffer(t.fbo);
    zem_render_begin_frame(t.w, t.h, 1.0f, 1.0f, 0.0f);
    // Black as the background makes any spot that the page drawing leaves bare count as a black
    // pixel in the zoom check.
    zemui_clear(0x000000);
    zemui_pdf_draw(0, 0, t.w, t.h, page_x, page_y, zoom);
    // Has to come before the read-back, or quads still queued would be missing from the pixels.
    zem_flush();
    glFinish();
    std::vector<uint8_t> rgba((size_t)t.w * t.h * 4), bgra(rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, t.w, t.h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (int y = 0; y < t.h; y++)
        for (int x = 0; x < t.w; x++) {
            // GL returns the bottom row first: with a height of 480, output row 0 is read from row
            // 479. Red and blue change places to match the BGRA of the reference renders.
            const uint8_t* s = &rgba[((size_t)(t.h - 1 - y) * t.w + x) * 4];
            uint8_t* d = &bgra[((size_t)y * t.w + x) * 4];
            d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
        }
    return bgra;
}

// The largest difference in any one channel, from 0 to 255. The bytes are widened to int before
// the subtraction, so it can't wrap. Two empty buffers give 0, the same as a perfect match.
static int worst_level(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) worst = std::max(worst, abs(a[i] - b[i]));
    return worst;
}

// Frames until the view shows the finished render (the job runs on its own thread).
static int settle(const Target& t, int page_x, int page_y, int zoom, const std::vector<uint8_t>& want) {
    // Starts at the worst value so that at least one frame is drawn. Each round draws again,
    // because a finished render only shows in a later frame. After 400 rounds, about two seconds
    // of waiting plus the drawing, the last difference is returned and the caller's check fails
    // with that number.
    int worst = 255;
    for (int i = 0; i < 400 && worst > 2; i++) {
        worst = worst_level(draw_frame(t, page_x, page_y, zoom), want);
        if (worst > 2) SDL_Delay(5);
    }
    return worst;
}

TEST(PdfGpu, FallbackDrawShowsPdfiumPixels) {
    REQUIRE_GL();
    ASSERT_EQ(zem_render_init(), 0);
    zemui_set_ui_zoom_pct(100);
    Target t = target_make(640, 480);
    bind_cpu();
    std::string doc = vector_fixture_path();
    ASSERT_EQ(zemui_pdf_open(doc.c_str()), 2);
    ASSERT_EQ(zemui_pdf_load_page(0), 0);

    // Nothing cached: the job thread renders it (a frame never waits for PDFium), then the view is
    // exactly PDFium's render of it (page at 918 x 1188).
    std::vector<uint8_t> first_ref = reference_render(doc, 0, 918, 1188, {50, 30, 640, 480});
    // Offsets and zoom are in thousandths: 1500 makes 612 x 792 points into 918 x 1188 pixels, and
    // -50000, -30000 shifts the page by the 50 and 30 pixels at which the reference is cut out.
    EXPECT_LE(settle(t, -50000, -30000, 1500, first_ref), 2);
    // Settling allows 2 levels of difference; this frame must match in every byte.
    EXPECT_EQ(first_difference(draw_frame(t, -50000, -30000, 1500), first_ref), -1);

    // A pan of 10 pixels shows the cached bitmap moved at once, then the new strip arrives.
    std::vector<uint8_t> panned_ref = reference_render(doc, 0, 918, 1188, {60, 30, 640, 480});
    // A single frame without settling, so it shows what is drawn before the new render is in.
    std::vector<uint8_t> moved = draw_frame(t, -60000, -30000, 1500);
    // The old view held page columns 50 to 689 and the new one shows 60 to 699, so only the first
    // 630 columns can come from the cached bitmap.
    ZemRect kept = {0, 0, 630, 480};
    EXPECT_LE(worst_level(crop(moved, 640, kept), crop(panned_ref, 640, kept)), 2);
    EXPECT_LE(settle(t, -60000, -30000, 1500, panned_ref), 2);

    // Zooming in: the old bitmap stretched first (not yet sharp, but no black hole), then sharp.
    std::vector<uint8_t> zoom_ref = reference_render(doc, 0, 1836, 2376, {60, 30, 640, 480});
    std::vector<uint8_t> stretched = draw_frame(t, -60000, -30000, 3000);
    // The difference is required: a sharp first frame would mean that drawing had waited for the
    // render.
    EXPECT_GT(worst_level(stretched, zoom_ref), 2);
    long black = 0;
    for (size_t i = 0; i < stretched.size(); i += 4)
        black += stretched[i] == 0 && stretched[i + 1] == 0 && stretched[i + 2] == 0;
    // Up to 3072 pixels, one in a hundred, may be black. At zoom 3 the view starts 20 points into
    // the page, while the view before started at 40, so the strip between them needs some other
    // fill than the black background.
    EXPECT_LT(black, 640 * 480 / 100);
    EXPECT_LE(settle(t, -60000, -30000, 3000, zoom_ref), 2);

    // Another page: the cache is stale and the view is rendered again.
    ASSERT_EQ(zemui_pdf_load_page(1), 0);
    // Width and height change places, 792 x 3 = 2376 by 612 x 3 = 1836, because the second page is
    // rotated. Zoom and offset stay as they were, so the change of page alone has to make the
    // cache stale.
    std::vector<uint8_t> rotated_ref = reference_render(doc, 1, 2376, 1836, {60, 30, 640, 480});
    EXPECT_LE(settle(t, -60000, -30000, 3000, rotated_ref), 2);
    EXPECT_EQ(first_difference(draw_frame(t, -60000, -30000, 3000), rotated_ref), -1);
    zemui_pdf_close();
}
