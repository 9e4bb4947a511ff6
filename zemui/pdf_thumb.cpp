// Thumbnails: a preview of a document's first page written as a binary PPM on a thread of its own,
// through the page geometry library when it is bound and PDFium directly otherwise. The home
// screen reads the files itself (zemui_load_image), so a request reports nothing back.
#include "pdf_internal.h"
#include "zem.h"
#include "zemui.h"

#include <limits.h>
#include <math.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>

enum { THUMB_DOC_MAX = 2047 };

// Owned by the thread once it starts.
struct ThumbJob {
    char doc[THUMB_DOC_MAX + 1];
    char file[ZEM_THUMB_PATH_MAX + 1];
    int max_dim;
};

int pdfw_thumb_file(const char* thumb_path, char* out) {
    size_t n = thumb_path ? strlen(thumb_path) : 0;
    if (n < 5 || n > ZEM_THUMB_PATH_MAX) return -1;
    memcpy(out, thumb_path, n + 1);
    memcpy(out + n - 3, "ppm", 3);
    return 0;
}

int pdfw_write_ppm(const char* path, const uint8_t* bgrx, int w, int h) {
    if (!path || !bgrx || w < 1 || h < 1) return -1;
    char tmp[ZEM_THUMB_PATH_MAX + 8];
    if (snprintf(tmp, sizeof tmp, "%s.tmp", path) >= (int)sizeof tmp) return -1;
    FILE* f = fopen(tmp, "wb");
    if (!f) return -1;
    uint8_t* row = (uint8_t*)malloc((size_t)w * 3);
    int ok = row && fprintf(f, "P6\n%d %d\n255\n", w, h) > 0;
    for (int y = 0; ok && y < h; y++) {
        const uint8_t* s = bgrx + (size_t)y * w * 4;
        for (int x = 0; x < w; x++) {
            row[x * 3 + 0] = s[x * 4 + 2];
            row[x * 3 + 1] = s[x * 4 + 1];
            row[x * 3 + 2] = s[x * 4 + 0];
        }
        ok = fwrite(row, 3, (size_t)w, f) == (size_t)w;
    }
    free(row);
    if (fclose(f) != 0) ok = 0;
    if (!ok || rename(tmp, path) != 0) {
        remove(tmp);
        return -1;
    }
    return 0;
}

// PDFium alone: the first page rendered white-backed with its annotations, under the lock the
// whole time (PDFium is not thread-safe), the file written before the lock is let go so two
// requests for one document never write the same temporary at once.
static void thumb_pdfium(const ThumbJob* j) {
    size_t size = 0;
    uint8_t* bytes = (uint8_t*)zemui_read_file(j->doc, INT_MAX, &size);
    if (!bytes || size == 0) {
        free(bytes);
        return;
    }
    {
        PdfiumHold hold(1);
        FPDF_DOCUMENT doc = g_pdfium.LoadMemDocument(bytes, (int)size, nullptr);
        FPDF_PAGE page = doc ? g_pdfium.LoadPage(doc, 0) : nullptr;
        if (page) {
            pdfw_guard_page(page);
            double pw = g_pdfium.GetPageWidthF(page), ph = g_pdfium.GetPageHeightF(page);
            if (pw > 0 && ph > 0) {
                double s = j->max_dim / (pw > ph ? pw : ph);
                int w = (int)lround(pw * s), h = (int)lround(ph * s);
                if (w < 1) w = 1;
                if (h < 1) h = 1;
                uint8_t* px = (uint8_t*)malloc((size_t)w * h * 4);
                FPDF_BITMAP bmp = px ? g_pdfium.Bitmap_CreateEx(w, h, FPDFBitmap_BGRA, px, w * 4) : nullptr;
                if (bmp) {
                    g_pdfium.Bitmap_FillRect(bmp, 0, 0, w, h, 0xFFFFFFFFul);
                    g_pdfium.RenderPageBitmap(bmp, page, 0, 0, w, h, 0, FPDF_ANNOT);
                    g_pdfium.Bitmap_Destroy(bmp);
                    pdfw_write_ppm(j->file, px, w, h);
                }
                free(px);
            }
            g_pdfium.ClosePage(page);
        }
        if (doc) g_pdfium.CloseDocument(doc);
    }
    free(bytes);
}

static void thumb_thread(ThumbJob* j) {
    // Entering needs the libraries loaded: the first request of a run may be what binds them.
    if (pdfw_init()) {
        zem_lib_thread_enter();
        if (g_slug_ok) {
            uint8_t* px = nullptr;
            int w = 0, h = 0;
            {
                PdfiumHold hold(1);
                if (g_vl.thumbnail(j->doc, j->max_dim, &px, &w, &h) == 0 && px)
                    pdfw_write_ppm(j->file, px, w, h);
            }
            g_vl.free(px);
        } else {
            thumb_pdfium(j);
        }
    }
    delete j;
}

static int older(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

void zemui_pdf_thumbnail_async(const char* pdf_path, const char* thumb_path, int max_dim) {
    if (!pdf_path || !*pdf_path || !thumb_path || !*thumb_path || max_dim < 8) return;
    size_t n = strlen(pdf_path);
    if (n > THUMB_DOC_MAX) return;
    ThumbJob* j = new (std::nothrow) ThumbJob;
    if (!j) return;
    struct stat doc, file;
    if (pdfw_thumb_file(thumb_path, j->file) != 0 || stat(pdf_path, &doc) != 0 ||
        (stat(j->file, &file) == 0 && !older(file.st_mtim, doc.st_mtim))) {
        delete j;
        return;
    }
    memcpy(j->doc, pdf_path, n + 1);
    j->max_dim = max_dim;
    try {
        std::thread(thumb_thread, j).detach();
    } catch (const std::system_error&) {
        delete j;
    }
}
