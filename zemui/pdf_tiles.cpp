// The fallback back end's page drawing: PDFium renders the visible part of the page plus a margin
// into a CPU buffer, one job thread at a time; a pan copies the overlap with the previous buffer
// and renders only the newly exposed strips; the result goes into one texture that the quad
// renderer draws, stretched while a render for a new zoom is still running.
//
//   previous buffer (front)        new job rectangle (back)
//   +-----------+                      +----------------+
//   |           |                      |      top       |
//   |     +-----+---------+            +----+------+----+
//   |     |overlap|       |    ==>     |left|copied|rght|
//   +-----+-----+         |            +----+------+----+
//         |   new         |            |     bottom     |
//         +---------------+            +----------------+
#include "pdf_internal.h"
#include "zem.h"

#include <epoxy/gl.h>
#include <math.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <utility>

enum { JOB_IDLE = 0, JOB_RENDERING = 1, JOB_DONE = 2, JOB_FAILED = 3 };

static std::atomic<int> g_job_state;
static PdfJob g_pdf_job;
// The job renders into g_back; g_front keeps the pixels of what the texture shows.
static uint8_t *g_back, *g_front;
static size_t g_back_cap, g_front_cap;
static unsigned g_pdf_tex;
static int g_pdf_tw, g_pdf_th;
static PdfTileCache g_pdf_cache;

// [SECTION] Geometry ----------------------------------------------------------------------------

static int imin(int a, int b) { return a < b ? a : b; }
static int imax(int a, int b) { return a > b ? a : b; }

static PdfRect intersect(PdfRect a, PdfRect b) {
  int x0 = imax(a.x, b.x), y0 = imax(a.y, b.y);
  int x1 = imin(a.x + a.w, b.x + b.w), y1 = imin(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return PdfRect{0, 0, 0, 0};
  return PdfRect{x0, y0, x1 - x0, y1 - y0};
}

int pdf_view_px(int x, int y, int w, int h, int page_x, int page_y, int zoom, float page_w_pt,
                float page_h_pt, float f, PdfRect *page_dev, PdfRect *visible) {
  double px0 = page_x / 1000.0, py0 = page_y / 1000.0;
  double pw = page_w_pt * (zoom / 1000.0), ph = page_h_pt * (zoom / 1000.0);
  double vx0 = fmax(px0, x), vy0 = fmax(py0, y);
  double vx1 = fmin(px0 + pw, (double)x + w), vy1 = fmin(py0 + ph, (double)y + h);
  if (vx1 <= vx0 || vy1 <= vy0) return 0;
  PdfRect d = {(int)lround(px0 * f), (int)lround(py0 * f), (int)lround(pw * f),
               (int)lround(ph * f)};
  int x0 = imax((int)floor(vx0 * f) - d.x, 0), y0 = imax((int)floor(vy0 * f) - d.y, 0);
  int x1 = imin((int)ceil(vx1 * f) - d.x, d.w), y1 = imin((int)ceil(vy1 * f) - d.y, d.h);
  *page_dev = d;
  *visible = PdfRect{x0, y0, x1 - x0, y1 - y0};
  return visible->w >= 1 && visible->w <= PDF_TILE_MAX && visible->h >= 1 &&
         visible->h <= PDF_TILE_MAX;
}

int pdf_cache_covers(const PdfTileCache *c, PdfRect v, int pw, int ph) {
  if (c->pw != pw || c->ph != ph) return 0;
  const PdfRect &r = c->r;
  // An edge that is the page's own edge needs no margin: nothing lies beyond it.
  int left = r.x == 0 ? v.x >= 0 : v.x - r.x >= c->keep;
  int top = r.y == 0 ? v.y >= 0 : v.y - r.y >= c->keep;
  int right = r.x + r.w == pw ? v.x + v.w <= pw : r.x + r.w - (v.x + v.w) >= c->keep;
  int bottom = r.y + r.h == ph ? v.y + v.h <= ph : r.y + r.h - (v.y + v.h) >= c->keep;
  return left && top && right && bottom;
}

static int margin(int visible) {
  return imin(imin(imax(visible / 4, PDF_MARGIN_MIN), (PDF_TILE_MAX - visible) / 2),
              PDF_MARGIN_MAX);
}

PdfJob pdf_plan_job(const PdfTileCache *c, int usable, PdfRect v, int pw, int ph, int gen) {
  int mx = usable ? margin(v.w) : 0, my = usable ? margin(v.h) : 0;
  PdfJob j;
  memset(&j, 0, sizeof j);
  int x0 = imax(v.x - mx, 0), y0 = imax(v.y - my, 0);
  int x1 = imin(v.x + v.w + mx, pw), y1 = imin(v.y + v.h + my, ph);
  j.r = PdfRect{x0, y0, x1 - x0, y1 - y0};
  j.pw = pw;
  j.ph = ph;
  j.keep = imin(mx, my) / 2;
  j.gen = gen;
  j.reuse = usable && c->pw == pw && c->ph == ph;
  if (j.reuse) j.prev = c->r;
  return j;
}

int pdf_job_strips(const PdfJob *job, PdfRect strips[4], PdfRect *overlap) {
  const PdfRect &r = job->r;
  PdfRect o = job->reuse ? intersect(job->prev, r) : PdfRect{0, 0, 0, 0};
  *overlap = o;
  if (o.w == 0) {
    strips[0] = r;
    return 1;
  }
  const PdfRect cand[4] = {
      {r.x, r.y, r.w, o.y - r.y},
      {r.x, o.y + o.h, r.w, r.y + r.h - (o.y + o.h)},
      {r.x, o.y, o.x - r.x, o.h},
      {o.x + o.w, o.y, r.x + r.w - (o.x + o.w), o.h},
  };
  int n = 0;
  for (const PdfRect &s : cand)
    if (s.w > 0 && s.h > 0) strips[n++] = s;
  return n;
}

int pdf_job_run(const PdfJob *job, const uint8_t *front, uint8_t *back) {
  PdfRect strips[4], o;
  int n = pdf_job_strips(job, strips, &o);
  const PdfRect &r = job->r, &p = job->prev;
  for (int row = 0; row < o.h; row++)
    memcpy(back + ((size_t)(o.y - r.y + row) * r.w + (o.x - r.x)) * 4,
           front + ((size_t)(o.y - p.y + row) * p.w + (o.x - p.x)) * 4, (size_t)o.w * 4);
  int rects[4][4];
  for (int i = 0; i < n; i++) {
    rects[i][0] = strips[i].x - r.x;
    rects[i][1] = strips[i].y - r.y;
    rects[i][2] = strips[i].w;
    rects[i][3] = strips[i].h;
  }
  return pdfw_render_rects(back, r.w, -r.x, -r.y, job->pw, job->ph, job->gen, rects, n);
}

// [SECTION] Job thread and texture --------------------------------------------------------------

static void *pdf_job_thread(void *) {
  int64_t t0 = zemui_now_us();
  int ok = pdf_job_run(&g_pdf_job, g_front, g_back);
  zem_tlog("tile job %lld us (%dx%d)", (long long)(zemui_now_us() - t0), g_pdf_job.r.w, g_pdf_job.r.h);
  g_job_state.exchange(ok ? JOB_DONE : JOB_FAILED);
  return nullptr;
}

static int start_job_thread(void) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return 0;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t tid;
  int ok = pthread_create(&tid, &attr, pdf_job_thread, nullptr) == 0;
  pthread_attr_destroy(&attr);
  return ok;
}

// Makes g_back hold at least `bytes`; its old contents are not kept.
static int ensure_back(size_t bytes) {
  if (g_back_cap >= bytes) return 1;
  uint8_t *grown = (uint8_t *)malloc(bytes);
  if (!grown) return 0;
  free(g_back);
  g_back = grown;
  g_back_cap = bytes;
  return 1;
}

// The finished job's pixels into the page texture; the job becomes the cache.
static int pdf_upload(void) {
  const PdfJob &j = g_pdf_job;
  long long need = (long long)j.r.w * j.r.h;
  if (!g_pdf_tex || g_pdf_tw < j.r.w || g_pdf_th < j.r.h ||
      (long long)g_pdf_tw * g_pdf_th > 2 * need) {
    zem_flush();
    if (g_pdf_tex) glDeleteTextures(1, &g_pdf_tex);
    g_pdf_tex = 0;
    g_pdf_tw = g_pdf_th = 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, j.r.w, j.r.h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
      glDeleteTextures(1, &tex);
      return 0;
    }
    g_pdf_tex = tex;
    g_pdf_tw = j.r.w;
    g_pdf_th = j.r.h;
  }
  // Quads already queued may still sample the texture's old contents.
  zem_flush();
  glBindTexture(GL_TEXTURE_2D, g_pdf_tex);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, j.r.w, j.r.h, GL_BGRA, GL_UNSIGNED_BYTE, g_back);
  glBindTexture(GL_TEXTURE_2D, 0);
  g_pdf_cache = PdfTileCache{j.r, j.pw, j.ph, j.keep, j.gen};
  std::swap(g_back, g_front);
  std::swap(g_back_cap, g_front_cap);
  return 1;
}

// [SECTION] Frame -------------------------------------------------------------------------------

// The cache stretched from its page size to the current one, clipped to the visible part.
static void draw_cache(PdfRect dev, PdfRect vis, float f) {
  const PdfTileCache &c = g_pdf_cache;
  double sx = (double)dev.w / c.pw, sy = (double)dev.h / c.ph;
  double dx0 = dev.x + c.r.x * sx, dy0 = dev.y + c.r.y * sy;
  double dx1 = dev.x + (c.r.x + c.r.w) * sx, dy1 = dev.y + (c.r.y + c.r.h) * sy;
  double cx0 = fmax(dx0, dev.x + vis.x), cy0 = fmax(dy0, dev.y + vis.y);
  double cx1 = fmin(dx1, dev.x + vis.x + vis.w), cy1 = fmin(dy1, dev.y + vis.y + vis.h);
  if (cx1 <= cx0 || cy1 <= cy0) return;
  const float uv[4] = {(float)((cx0 - dx0) / sx / g_pdf_tw), (float)((cy0 - dy0) / sy / g_pdf_th),
                       (float)((cx1 - dx0) / sx / g_pdf_tw), (float)((cy1 - dy0) / sy / g_pdf_th)};
  zem_pdf_push_page_quad(g_pdf_tex, (float)(cx0 / f), (float)(cy0 / f), (float)((cx1 - cx0) / f),
                         (float)((cy1 - cy0) / f), uv);
}

void pdfw_draw_fallback(int x, int y, int w, int h, int page_x, int page_y, int zoom) {
  float f = zem_scale();
  PdfRect dev, vis;
  if (!pdf_view_px(x, y, w, h, page_x, page_y, zoom, pdfw_page_w(), pdfw_page_h(), f, &dev, &vis))
    return;
  int state = g_job_state.load();
  if (state == JOB_DONE || state == JOB_FAILED) {
    if (state == JOB_DONE && g_pdf_job.gen == g_gen.load()) pdf_upload();
    g_job_state.store(JOB_IDLE);
  }
  int usable = g_pdf_cache.r.w > 0 && g_pdf_cache.gen == g_gen.load() && g_pdf_tex;
  if (!usable || !pdf_cache_covers(&g_pdf_cache, vis, dev.w, dev.h)) {
    PdfJob job = pdf_plan_job(&g_pdf_cache, usable, vis, dev.w, dev.h, g_gen.load());
    size_t bytes = (size_t)job.r.w * job.r.h * 4;
    if (!usable) {
      while (g_job_state.load() == JOB_RENDERING) zem_sleep_us(1000);
      g_job_state.store(JOB_IDLE);
      if (!ensure_back(bytes)) return;
      g_pdf_job = job;
      int64_t t0 = zemui_now_us();
      int rendered = pdfw_render(g_back, job.r.w, -job.r.x, -job.r.y, job.r.w, job.r.h, job.pw,
                                 job.ph, job.gen);
      zem_tlog("tile job %lld us (%dx%d, in frame)", (long long)(zemui_now_us() - t0), job.r.w, job.r.h);
      if (!rendered || !pdf_upload()) return;
      usable = 1;
    } else if (g_job_state.load() == JOB_IDLE && ensure_back(bytes)) {
      g_pdf_job = job;
      g_job_state.store(JOB_RENDERING);
      if (!start_job_thread()) g_job_state.store(JOB_IDLE);
    }
  }
  if (g_job_state.load() == JOB_RENDERING) zem_request_redraw();
  if (usable) draw_cache(dev, vis, f);
}
