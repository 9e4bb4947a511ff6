// Binding of PDFium and the page geometry library, each resolved by name at run time.
#include "pdf_internal.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Loads PDFium and the optional vector library and fills the function tables through which the
// rest of the program calls them. pdfw_init binds once and remembers the answer, failure included;
// it needs PDFium, while a missing vector library only leaves g_slug_ok at 0 and the drawing to
// PDFium. pdfw_bind_library can swap the vector library later. PdfiumHold is the scoped lock
// around PDFium calls, joined with the vector library's own lock when that is exported. The mutex
// is never deleted, so detached threads still running at exit don't meet a destroyed one.
std::recursive_mutex& g_pdf_cs = *new std::recursive_mutex;
PdfiumFns g_pdfium;
VelloidFns g_vl;
int g_slug_ok;

enum { PDF_DIR_MAX = 1023 };

// Guarded by g_pdf_cs, unlike g_bind_known, which is read without the lock.
static int g_bind_result = -1;             // -1 not tried, 0 failed, 1 bound
static std::atomic<int> g_bind_known{-1};  // g_bind_result once binding has ended
static char g_prog_dir[PDF_DIR_MAX + 1];

// [SECTION] PDFium lock ---------------------------------------------------------------------------

PdfiumHold::PdfiumHold(int wait) : held(0), lib_lock(nullptr) {
    if (wait)
        g_pdf_cs.lock();
    else if (!g_pdf_cs.try_lock())
        return;
    // Read only once g_pdf_cs is held, because pdfw_bind_library changes the flag and the table
    // under it. The argument is 1 to wait, 2 to try and 0 to release.
    int (*lib)(int) = g_slug_ok ? g_vl.pdfium_lock : nullptr;
    if (lib && !lib(wait ? 1 : 2)) {
        g_pdf_cs.unlock();
        return;
    }
    // Kept so that the destructor releases exactly the lock taken here, or none when the library
    // exports no lock.
    lib_lock = lib;
    held = 1;
}

PdfiumHold::~PdfiumHold() {
    if (!held) return;
    if (lib_lock) lib_lock(0);
    g_pdf_cs.unlock();
}

// [SECTION] Binding -----------------------------------------------------------------------------

// The folder of /proc/self/exe; 0 when the path is empty or longer than PDF_DIR_MAX.
static int program_dir(char* out) {
    char exe[PDF_DIR_MAX + 2];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
    // The buffer has room for more than PDF_DIR_MAX bytes, so a path too long shows up as n above
    // 1023 instead of passing as a truncated one. readlink writes no terminator.
    if (n < 1 || n > PDF_DIR_MAX) return 0;
    exe[n] = 0;
    char* slash = strrchr(exe, '/');
    if (!slash) return 0;
    *slash = 0;
    // Copies the new terminator too: "/opt/app/zem" has its last slash at 8, so 9 bytes go out as
    // "/opt/app".
    memcpy(out, exe, (size_t)(slash - exe) + 1);
    return 1;
}

// Resolves `name` into *slot; 0 when absent.
template <class F>
static int resolve(void* lib, F* slot, const char* name) {
    *slot = (F)zem_lib_sym(lib, name);
    return *slot != nullptr;
}

static int bind_pdfium(const char* dir) {
    char path[PDF_DIR_MAX + 32];
    void* lib = nullptr;
    snprintf(path, sizeof path, "%s/libpdfium.so", dir);
    // Probing first keeps a missing file from costing a link-map namespace.
    if (access(path, F_OK) == 0) lib = zem_lib_open(path, ZEM_LIB_FOREIGN);
    if (!lib) lib = zem_lib_open("libpdfium.so", ZEM_LIB_FOREIGN);
    if (!lib) {
        fprintf(stderr, "pdf: libpdfium.so not found\n");
        return 0;
    }
    PdfiumFns& f = g_pdfium;
    // A single & evaluates each lookup even after a miss, so no slot keeps an unset value.
    int ok = resolve(lib, &f.InitLibraryWithConfig, "FPDF_InitLibraryWithConfig") &
             resolve(lib, &f.LoadMemDocument, "FPDF_LoadMemDocument") &
             resolve(lib, &f.GetPageCount, "FPDF_GetPageCount") & resolve(lib, &f.LoadPage, "FPDF_LoadPage") &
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
    // Optional: pdfw_guard_page tests these four pointers and skips the guard unless all are
    // present.
    resolve(lib, &f.FormObj_CountObjects, "FPDFFormObj_CountObjects");
    resolve(lib, &f.FormObj_GetObject, "FPDFFormObj_GetObject");
    resolve(lib, &f.PageObj_GetBounds, "FPDFPageObj_GetBounds");
    resolve(lib, &f.PageObj_SetIsActive, "FPDFPageObj_SetIsActive");
    FPDF_LIBRARY_CONFIG config;
    memset(&config, 0, sizeof config);
    config.version = 2;
    f.InitLibraryWithConfig(&config);
    return 1;
}

int pdfw_bind_library(const char* dir) {
    if (!pdfw_init()) return 0;
    std::lock_guard<std::recursive_mutex> hold(g_pdf_cs);
    // Must precede the clearing below, since closing an open vector document calls through g_vl.
    zemui_pdf_close();
    // The previous library stays mapped: once it has run it may own a worker thread.
    g_slug_ok = 0;
    memset(&g_vl, 0, sizeof g_vl);
    // A null dir thus unbinds the vector library and leaves PDFium alone in charge.
    if (!dir || pdfw_env_starts("ZEMUI_PDF_CPU", '1')) return 0;
    char path[PDF_DIR_MAX + 32];
    if (snprintf(path, sizeof path, "%s/libvelloid.so", dir) >= (int)sizeof path) return 0;
    if (access(path, F_OK) != 0) return 0;
    void* lib = zem_lib_open(path, ZEM_LIB_BUILT_HERE);
    if (!lib) return 0;
    // Filled aside and copied to g_vl only when complete, so a failed binding leaves the table
    // zeroed.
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
    // Absent ones become null here, and callers test the pointer before use.
    resolve(lib, &f.image_count, "velloid_image_count");
    resolve(lib, &f.image, "velloid_image");
    resolve(lib, &f.prebuild, "velloid_prebuild");
    resolve(lib, &f.set_line_mode, "velloid_set_line_mode");
    resolve(lib, &f.lines, "velloid_lines");
    resolve(lib, &f.line_groups, "velloid_line_groups");
    resolve(lib, &f.pdfium_lock, "velloid_pdfium_lock");
    g_vl = f;
    g_slug_ok = 1;
    return 1;
}

int pdfw_init(void) {
    // Asked by every open: once bound, no wait for the lock, which a page load may hold for long.
    int known = g_bind_known.load();
    if (known >= 0) return known;
    std::lock_guard<std::recursive_mutex> hold(g_pdf_cs);
    // Another thread may have finished binding during the wait for the lock. The nested call from
    // pdfw_bind_library also ends here.
    if (g_bind_result >= 0) return g_bind_result;
    g_bind_result = 0;
    if (!program_dir(g_prog_dir) || !bind_pdfium(g_prog_dir)) {
        g_bind_known.store(0);
        return 0;
    }
    // Set before pdfw_bind_library, which calls pdfw_init again on this thread and would otherwise
    // get 0 and give up. g_bind_known follows last, so lock-free readers see success only after
    // both tables are settled.
    g_bind_result = 1;
    pdfw_bind_library(g_prog_dir);
    g_bind_known.store(1);
    return 1;
}
