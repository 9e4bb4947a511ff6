// slug_gl.cpp: context, stand-in window, page loading and reference renders for the vector page
// drawer's tests.
#include "slug_gl.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <math.h>
#include <stb_image_write.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>

#include "render_internal.h"

static int g_gl_state;  // 0 not tried, 1 ready, -1 unavailable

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

bool slug_gl_ready() {
  if (g_gl_state) return g_gl_state > 0;
  g_gl_state = -1;
  if (!getenv("DISPLAY") || !getenv("DISPLAY")[0]) return false;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window *win =
      SDL_CreateWindow("slug test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (!win) return false;
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx || SDL_GL_MakeCurrent(win, ctx) != 0 || epoxy_gl_version() < 33) return false;
  g_gl_state = 1;
  return true;
}

SlugWindow slug_window_make(int w, int h, bool srgb) {
  SlugWindow t;
  t.w = w, t.h = h;
  glGenTextures(1, &t.tex);
  glBindTexture(GL_TEXTURE_2D, t.tex);
  glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return t;
}

void slug_window_free(SlugWindow *win) {
  glDeleteFramebuffers(1, &win->fbo);
  glDeleteTextures(1, &win->tex);
  *win = SlugWindow();
}

void slug_frame_begin(const SlugWindow &win, float scale) {
  zem_render_set_target_framebuffer(win.fbo);
  zem_render_begin_frame(win.w, win.h, scale, 1.0f, 0.0f);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, win.fbo);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_FRAMEBUFFER_SRGB);
  const float white[4] = {1, 1, 1, 1};
  glClearBufferfv(GL_COLOR, 0, white);
}

std::vector<uint8_t> slug_window_read(const SlugWindow &win) {
  std::vector<uint8_t> px((size_t)win.w * win.h * 4), out(px.size());
  glFinish();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, win.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  ZemGlRect r = zem_gl_rect_from_top_left(0, 0, win.w, win.h, win.h);
  glReadPixels(r.x, r.y, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  size_t row = (size_t)win.w * 4;
  for (int y = 0; y < win.h; y++)  // GL rows come bottom first
    memcpy(out.data() + (size_t)y * row, px.data() + (size_t)(win.h - 1 - y) * row, row);
  return out;
}

bool slug_load(const std::string &pdf) {
  velloid_set_line_mode(1);
  if (velloid_open(pdf.c_str()) < 1 || velloid_load_page(0) != 0) return false;
  PageRefInput in = page_ref_from_library();
  int cw = 0, ch = 0, bw = 0, bh = 0;
  const void *curve = velloid_curve_texture(&cw, &ch);
  const void *band = velloid_band_texture(&bw, &bh);
  if (zemui_pdf_gpu_upload(curve, cw, ch, band, bw, bh, in.insts, in.ninsts,
                           velloid_texture_log2_width(), velloid_page_width(),
                           velloid_page_height()) != 0 ||
      zemui_pdf_gpu_add_lines(in.lines, in.nlines, in.groups, in.ngroups) != 0)
    return false;
  for (int i = 0; i < in.nimages; i++)
    if (zemui_pdf_gpu_add_image(&in.images[i], in.images[i].width, in.images[i].height,
                                in.images[i].pixels) != 0)
      return false;
  g_use_slug = 1;
  return true;
}

void slug_unload() {
  zemui_pdf_gpu_clear();
  velloid_close();
  g_use_slug = 0;
}

std::vector<uint8_t> slug_reference(const SlugCall &c, float f, int win_w, int win_h,
                                    PdfRect *visible) {
  // The view worked out here on its own, so the drawer's frame geometry is checked as well.
  float s = (float)c.zoom / 1000.0f * f;
  int left = (int)lround(c.page_x / 1000.0 * f), top = (int)lround(c.page_y / 1000.0 * f);
  int pw = (int)lround(velloid_page_width() * s), ph = (int)lround(velloid_page_height() * s);
  int x0 = std::max({(int)floor(c.x * f), left, 0});
  int y0 = std::max({(int)floor(c.y * f), top, 0});
  int x1 = std::min({(int)ceil((c.x + c.w) * f), left + pw, win_w});
  int y1 = std::min({(int)ceil((c.y + c.h) * f), top + ph, win_h});
  *visible = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  slughorn::CoverageView view;
  view.scale = s;
  view.pageHeight = velloid_page_height();
  view.left = (float)left;
  view.top = (float)top;
  std::vector<uint8_t> out((size_t)win_w * win_h * 4);
  page_ref_render(page_ref_from_library(), view, out.data(), win_w, win_h, 4);
  return out;
}

SlugDiff slug_diff(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int w,
                   PdfRect r) {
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

std::string slug_write_pngs(const std::string &name, const std::vector<uint8_t> &got,
                            const std::vector<uint8_t> &want, int w, int h) {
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
