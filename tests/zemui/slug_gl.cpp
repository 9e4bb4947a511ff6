// slug_gl.cpp: context, stand-in window, page loading and reference renders for the vector page
// drawer's tests.
#include "slug_gl.h"
#include "pdf_vector.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <math.h>
#include <stb_image_write.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>

#include "render_internal.h"

// The trace file is read once per process, so it is named before any test runs.
static std::string trace_path() {
    static std::string path = testing::TempDir() + "slug_trace_" + std::to_string(getpid()) + ".log";
    return path;
}

static const bool g_trace_named = [] {
    setenv("VEMORA_POPEN_LOG", trace_path().c_str(), 1);
    atexit([] { remove(trace_path().c_str()); });
    return true;
}();

void slug_frame_begin(const SlugWindow& win, float scale) {
    zem_render_set_target_framebuffer(win.fbo);
    zem_render_begin_frame(win.w, win.h, scale, 1.0f, 0.0f);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, win.fbo);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    const float white[4] = {1, 1, 1, 1};
    glClearBufferfv(GL_COLOR, 0, white);
}

std::vector<uint8_t> slug_window_read(const SlugWindow& win) {
    glFinish();
    return gl_target_read(win);
}

// The current page as the client bound it: the library is loaded at run time, so PDFium keeps
// its own FreeType although this program links the system one.
static PageRefInput client_page() {
    static PageRefSource src;
    src = {g_vl.curve_texture, g_vl.band_texture, g_vl.texture_log2_width, g_vl.instances,
           g_vl.lines,         g_vl.line_groups,  g_vl.image_count,        g_vl.image};
    return page_ref_from(src);
}

bool slug_load(const std::string& pdf) {
    unsetenv("ZEMUI_PDF_CPU");
    unsetenv("ZEMUI_PDF_LINES");  // line records on, as the program runs
    g_sl_pass_ms_fixed = 0;       // every zoom drawn sharp, however loaded the machine
    if (zemui_pdf_open(pdf.c_str()) < 1 || zemui_pdf_load_page(0) != 0) return false;
    return pdfw_gpu_active() != 0;  // a failed upload would have fallen back to tiles
}

void slug_unload() { zemui_pdf_close(); }

std::vector<uint8_t> slug_reference(const SlugCall& c, float f, int win_w, int win_h, ZemRect* visible) {
    // The view worked out here on its own, so the drawer's frame geometry is checked as well.
    float s = (float)c.zoom / 1000.0f * f;
    int left = (int)lround(c.page_x / 1000.0 * f), top = (int)lround(c.page_y / 1000.0 * f);
    int pw = (int)lround(g_vl.page_width() * s), ph = (int)lround(g_vl.page_height() * s);
    int x0 = std::max({(int)floor(c.x * f), left, 0});
    int y0 = std::max({(int)floor(c.y * f), top, 0});
    int x1 = std::min({(int)ceil((c.x + c.w) * f), left + pw, win_w});
    int y1 = std::min({(int)ceil((c.y + c.h) * f), top + ph, win_h});
    *visible = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    slughorn::CoverageView view;
    view.scale = s;
    view.pageHeight = g_vl.page_height();
    view.left = (float)left;
    view.top = (float)top;
    view.leastLinePx = sl_least_line_px();
    std::vector<uint8_t> out((size_t)win_w * win_h * 4);
    page_ref_render(client_page(), view, out.data(), win_w, win_h, 4);
    return out;
}

SlugDiff slug_diff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, ZemRect r) {
    SlugDiff d;
    double sum = 0;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++) {
            size_t k = ((size_t)y * w + x) * 4;
            int worst = 0;
            for (int c = 0; c < 3; c++) {
                int e = abs((int)a[k + c] - (int)b[k + c]);
                sum += e;
                if (e > worst) worst = e;
            }
            d.max = worst > d.max ? worst : d.max;
            d.over1 += worst > 1;
            d.over2 += worst > 2;
            d.pixels++;
        }
    d.mean = d.pixels ? sum / (3.0 * d.pixels) : 0;
    return d;
}

std::string slug_write_pngs(const std::string& name, const std::vector<uint8_t>& got,
                            const std::vector<uint8_t>& want, int w, int h) {
    std::string dir = testing::TempDir();
    stbi_write_png((dir + name + "_gpu.png").c_str(), w, h, 4, got.data(), w * 4);
    stbi_write_png((dir + name + "_ref.png").c_str(), w, h, 4, want.data(), w * 4);
    return dir;
}

std::vector<std::string> slug_trace_take() {
    std::vector<std::string> lines;
    std::ifstream in(trace_path());
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find("slug cache: ");
        if (at != std::string::npos) lines.push_back(line.substr(at));
    }
    in.close();
    std::ofstream(trace_path(), std::ios::trunc).close();
    return lines;
}
