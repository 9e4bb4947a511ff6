// First-page previews of any PDF file, independent of the open document.
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "document.h"
#include "render_guard.h"
#include "state.h"

// Holds the document lock from library start-up to the final close, since PDFium is not
// thread-safe; the lock is released on return.
static int thumbnail_locked(const char* path, int maxDim, uint8_t** pixels, int* width, int* height) {
    std::lock_guard<std::recursive_mutex> dl(cache().docLock);
    lib_init_pdfium();
    // PDFium reads from this buffer for as long as the document is open, so it must outlive
    // FPDF_CloseDocument.
    std::vector<uint8_t> bytes;
    if (lib_read_file(path, bytes) != 0) return -2;
    FPDF_DOCUMENT doc = FPDF_LoadMemDocument(bytes.data(), (int)bytes.size(), nullptr);
    if (!doc) return -2;
    // Stays -3 through every later failure; only a finished copy sets 0 and the outputs.
    int rc = -3;
    FPDF_PAGE page = FPDF_LoadPage(doc, 0);
    if (page) {
        float pw = FPDF_GetPageWidthF(page), ph = FPDF_GetPageHeightF(page);
        if (pw > 0 && ph > 0) {
            double scale = (double)maxDim / std::fmax(pw, ph);
            // A 612 x 792 page at maxDim 256 gives scale 0.323 and 198 x 256 pixels; the floor of
            // 1 keeps a very thin page from rounding to 0.
            int W = std::max(1, (int)std::lround(pw * scale));
            int H = std::max(1, (int)std::lround(ph * scale));
            FPDF_BITMAP bmp = FPDFBitmap_Create(W, H, 0);
            if (bmp) {  // a bitmap that cannot be created is a render failure, not a blank page
                // PDFium draws only the page's own marks, so the white paper must be laid first.
                FPDFBitmap_FillRect(bmp, 0, 0, W, H, 0xFFFFFFFFul);
                render_guard(page);
                FPDF_RenderPageBitmap(bmp, page, 0, 0, W, H, 0, FPDF_LCD_TEXT);
                int stride = FPDFBitmap_GetStride(bmp);
                const uint8_t* src = (const uint8_t*)FPDFBitmap_GetBuffer(bmp);
                size_t row = (size_t)W * 4;
                uint8_t* out = src ? (uint8_t*)malloc(row * (size_t)H) : nullptr;
                if (out) {
                    // The bitmap's stride may exceed W * 4, so rows are copied singly into a
                    // packed buffer that outlives the bitmap.
                    for (int y = 0; y < H; y++) memcpy(out + row * y, src + (size_t)stride * y, row);
                    *pixels = out;
                    *width = W;
                    *height = H;
                    rc = 0;
                }
                FPDFBitmap_Destroy(bmp);
            }
        }
        FPDF_ClosePage(page);
    }
    FPDF_CloseDocument(doc);
    return rc;
}

// Pairs with the malloc in thumbnail_locked.
VELLOID_API void velloid_free(void* p) { free(p); }

VELLOID_API int velloid_thumbnail(const char* path, int maxDim, uint8_t** pixels, int* width, int* height) {
    if (!path || !pixels || !width || !height || maxDim < 8) return -1;
    *pixels = nullptr;
    int rc = thumbnail_locked(path, maxDim, pixels, width, height);
    lib_finish_close(true);  // a close that came while this held the lock
    return rc;
}
