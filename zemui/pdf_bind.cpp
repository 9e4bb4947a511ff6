// Binding of PDFium and the page geometry library, and the document and page calls that choose
// between the vector back end and the PDFium fallback.
#include "pdf_internal.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

std::recursive_mutex &g_pdf_cs = *new std::recursive_mutex;
PdfiumFns g_pdfium;
VelloidFns g_vl;
int g_slug_ok;
int g_use_slug;

enum { PDF_DIR_MAX = 1023, PDF_DOC_PATH_MAX = 2047 };

static int g_bind_result = -1;  // -1 not tried, 0 failed, 1 bound
static char g_prog_dir[PDF_DIR_MAX + 1];
static char g_doc_path[PDF_DOC_PATH_MAX + 1];
static int g_snap_x, g_snap_y;

// [SECTION] Binding -----------------------------------------------------------------------------

// The folder of /proc/self/exe; 0 when the path is empty or longer than PDF_DIR_MAX.
static int program_dir(char *out) {
  char exe[PDF_DIR_MAX + 2];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  if (n < 1 || n > PDF_DIR_MAX) return 0;
  exe[n] = 0;
  char *slash = strrchr(exe, '/');
  if (!slash) return 0;
  *slash = 0;
  memcpy(out, exe, (size_t)(slash - exe) + 1);
  return 1;
}

// Resolves `name` into *slot; 0 when absent.
template <class F> static int resolve(void *lib, F *slot, const char *name) {
  *slot = (F)zem_lib_sym(lib, name);
  return *slot != nullptr;
}

static int bind_pdfium(const char *dir) {
  char path[PDF_DIR_MAX + 32];
  void *lib = nullptr;
  snprintf(path, sizeof path, "%s/libpdfium.so", dir);
  // Probing first keeps a missing file from costing a link-map namespace.
  if (access(path, F_OK) == 0) lib = zem_lib_open(path, ZEM_LIB_FOREIGN);
  if (!lib) lib = zem_lib_open("libpdfium.so", ZEM_LIB_FOREIGN);
  if (!lib) {
    fprintf(stderr, "pdf: libpdfium.so not found\n");
    return 0;
  }
  PdfiumFns &f = g_pdfium;
  int ok = resolve(lib, &f.InitLibraryWithConfig, "FPDF_InitLibraryWithConfig") &
           resolve(lib, &f.LoadMemDocument, "FPDF_LoadMemDocument") &
           resolve(lib, &f.GetPageCount, "FPDF_GetPageCount") &
           resolve(lib, &f.LoadPage, "FPDF_LoadPage") &
           resolve(lib, &f.GetPageWidthF, "FPDF_GetPageWidthF") &
           resolve(lib, &f.GetPageHeightF, "FPDF_GetPageHeightF") &
           resolve(lib, &f.ClosePage, "FPDF_ClosePage") &
           resolve(lib, &f.CloseDocument, "FPDF_CloseDocument") &
           resolve(lib, &f.Bitmap_CreateEx, "FPDFBitmap_CreateEx") &
           resolve(lib, &f.Bitmap_FillRect, "FPDFBitmap_FillRect") &
           resolve(lib, &f.RenderPageBitmap, "FPDF_RenderPageBitmap") &
           resolve(lib, &f.Bitmap_Destroy, "FPDFBitmap_Destroy") &
           resolve(lib, &f.Page_CountObjects, "FPDFPage_CountObjects") &
           resolve(lib, &f.Page_GetObject, "FPDFPage_GetObject") &
           resolve(lib, &f.PageObj_GetType, "FPDFPageObj_GetType") &
           resolve(lib, &f.PageObj_GetMatrix, "FPDFPageObj_GetMatrix") &
           resolve(lib, &f.Path_CountSegments, "FPDFPath_CountSegments") &
           resolve(lib, &f.Path_GetPathSegment, "FPDFPath_GetPathSegment") &
           resolve(lib, &f.PathSegment_GetType, "FPDFPathSegment_GetType") &
           resolve(lib, &f.PathSegment_GetPoint, "FPDFPathSegment_GetPoint") &
           resolve(lib, &f.PageToDevice, "FPDF_PageToDevice");
  if (!ok) return 0;
  FPDF_LIBRARY_CONFIG config;
  memset(&config, 0, sizeof config);
  config.version = 2;
  f.InitLibraryWithConfig(&config);
  return 1;
}

static int env_starts(const char *name, char c) {
  const char *v = getenv(name);
  return v && v[0] == c;
}

int pdfw_bind_library(const char *dir) {
  if (!pdfw_init()) return 0;
  std::lock_guard<std::recursive_mutex> hold(g_pdf_cs);
  zemui_pdf_close();
  // The previous library stays mapped: once it has run it may own a worker thread.
  g_slug_ok = 0;
  memset(&g_vl, 0, sizeof g_vl);
  if (!dir || env_starts("ZEMUI_PDF_CPU", '1')) return 0;
  char path[PDF_DIR_MAX + 32];
  if (snprintf(path, sizeof path, "%s/libvelloid.so", dir) >= (int)sizeof path) return 0;
  if (access(path, F_OK) != 0) return 0;
  void *lib = zem_lib_open(path, ZEM_LIB_BUILT_HERE);
  if (!lib) return 0;
  VelloidFns f;
  int ok = resolve(lib, &f.open, "velloid_open") && resolve(lib, &f.close, "velloid_close") &&
           resolve(lib, &f.load_page, "velloid_load_page") &&
           resolve(lib, &f.page_width, "velloid_page_width") &&
           resolve(lib, &f.page_height, "velloid_page_height") &&
           resolve(lib, &f.curve_texture, "velloid_curve_texture") &&
           resolve(lib, &f.band_texture, "velloid_band_texture") &&
           resolve(lib, &f.instances, "velloid_instances") &&
           resolve(lib, &f.texture_log2_width, "velloid_texture_log2_width") &&
           resolve(lib, &f.stats, "velloid_stats") && resolve(lib, &f.snap, "velloid_snap") &&
           resolve(lib, &f.thumbnail, "velloid_thumbnail") && resolve(lib, &f.free, "velloid_free");
  if (!ok) {
    zem_lib_close(lib);
    return 0;
  }
  resolve(lib, &f.image_count, "velloid_image_count");
  resolve(lib, &f.image, "velloid_image");
  resolve(lib, &f.prebuild, "velloid_prebuild");
  resolve(lib, &f.set_line_mode, "velloid_set_line_mode");
  resolve(lib, &f.lines, "velloid_lines");
  resolve(lib, &f.line_groups, "velloid_line_groups");
  g_vl = f;
  g_slug_ok = 1;
  return 1;
}

int pdfw_init(void) {
  std::lock_guard<std::recursive_mutex> hold(g_pdf_cs);
  if (g_bind_result >= 0) return g_bind_result;
  g_bind_result = 0;
  if (!program_dir(g_prog_dir) || !bind_pdfium(g_prog_dir)) return 0;
  g_bind_result = 1;
  pdfw_bind_library(g_prog_dir);
  return 1;
}

// [SECTION] Documents and pages -----------------------------------------------------------------

static void slug_close(void) {
  if (!g_use_slug) return;
  zemui_pdf_gpu_clear();
  g_vl.close();
  g_use_slug = 0;
}

int zemui_pdf_open(const char *path) {
  if (!path || !path[0] || !pdfw_init()) return 0;
  size_t len = strlen(path);
  if (len > PDF_DOC_PATH_MAX) return 0;
  slug_close();
  cpu_close();
  memcpy(g_doc_path, path, len + 1);
  if (g_slug_ok) {
    if (g_vl.set_line_mode)
      g_vl.set_line_mode(g_vl.lines && g_vl.line_groups && !env_starts("ZEMUI_PDF_LINES", '0'));
    int n = g_vl.open(path);
    if (n > 0) {
      g_use_slug = 1;
      return n;
    }
    fprintf(stderr, "pdf: GPU back end could not open the file, using CPU\n");
  }
  return cpu_open(path);
}

void zemui_pdf_close(void) {
  slug_close();
  cpu_close();
}

// The library's current page onto the GPU; 0 or the failing step's code.
static int slug_upload(void) {
  int cw = 0, ch = 0, bw = 0, bh = 0, n = 0;
  const void *curve = g_vl.curve_texture(&cw, &ch);
  const void *band = g_vl.band_texture(&bw, &bh);
  const VelloidInst *inst = g_vl.instances(&n);
  int code = zemui_pdf_gpu_upload(curve, cw, ch, band, bw, bh, inst, n, g_vl.texture_log2_width(),
                                  g_vl.page_width(), g_vl.page_height());
  if (code == 0 && g_vl.lines && g_vl.line_groups) {
    int nl = 0, ng = 0;
    const VelloidLine *lines = g_vl.lines(&nl);
    const VelloidLineGroup *groups = g_vl.line_groups(&ng);
    if (nl && ng) code = zemui_pdf_gpu_add_lines(lines, nl, groups, ng);
  }
  if (code == 0 && g_vl.image_count && g_vl.image) {
    int count = g_vl.image_count();
    for (int i = 0; i < count; i++) {
      VelloidImage im;
      if (g_vl.image(i, &im) == 1) zemui_pdf_gpu_add_image(&im, im.width, im.height, im.pixels);
    }
  }
  return code;
}

int zemui_pdf_load_page(int page) {
  if (g_use_slug) {
    int r = g_vl.load_page(page);
    if (r != 0) return r;
    int code = slug_upload();
    if (code == 0) {
      const char *stats = g_vl.stats();
      fprintf(stderr, "pdf: page %d (gpu) %s\n", page + 1, stats ? stats : "");
      return 0;
    }
    fprintf(stderr, "pdf: GPU upload failed (%d), falling back to CPU\n", code);
    slug_close();
    if (!cpu_open(g_doc_path)) return 3;
  }
  return cpu_load_page(page);
}

int zemui_pdf_prebuild(int page) {
  if (g_use_slug && g_vl.prebuild) return g_vl.prebuild(page);
  return 0;
}

static int milli_round(float v) { return (int)lround((double)v * 1000.0); }

int zemui_pdf_page_w(void) { return milli_round(g_use_slug ? g_vl.page_width() : pdfw_page_w()); }
int zemui_pdf_page_h(void) { return milli_round(g_use_slug ? g_vl.page_height() : pdfw_page_h()); }

// [SECTION] Snapping ----------------------------------------------------------------------------

int zemui_pdf_snap(int x, int y, int r) {
  int sx = 0, sy = 0;
  if (g_use_slug) {
    float h = g_vl.page_height();
    float cx = 0, cy = 0;
    if (!g_vl.snap((float)x / 1000.0f, h - (float)y / 1000.0f, (float)r / 1000.0f, &cx, &cy))
      return 0;
    sx = milli_round(cx);
    sy = milli_round(h - cy);
  } else if (!cpu_snap(x, y, r, &sx, &sy)) {
    return 0;
  }
  g_snap_x = sx;
  g_snap_y = sy;
  return 1;
}

int zemui_pdf_snap_x(void) { return g_snap_x; }
int zemui_pdf_snap_y(void) { return g_snap_y; }
const char *zemui_pdf_stats(void) { return ""; }
int pdfw_gpu_active(void) { return g_use_slug; }
int pdfw_gen(void) { return g_gen.load(); }
