// page_stats — the page-build instrument.
//
// usage: page_stats [--lines] [--merged] [--pages N | --page K] [--no-pdfium | --pdfium-only | --hash]
//                   file.pdf ...
//
// For every page of every file: opens the document afresh (a cold build), times
// velloid_load_page, waits until the library's worker is idle (PDFium is not thread-safe), then
// times PDFium loading and rendering the same page into a bitmap at 150 DPI (--no-pdfium: the
// build alone, for measuring drawings PDFium's own renderer cannot take; --page K: page K alone,
// so each page can be measured in a process of its own). One line a page:
//   <file> p<index>  <statistics line> | line records, merged records, snap corners |
//   texture texels | load <ms> | pdfium150 <ms> | ratio <load/pdfium> |
//   size <w>x<h> pt, holds <what the page cache counts for the page> KB |
//   stages ms: <where the build's time went, BuildTimes in build_scratch.h>
// --pdfium-only: PDFium's render alone, no build: "<file> p<index>  pdfium150 <ms>" a page. PDFium
// measured after a build in the same process runs in the memory the build has just freed, and
// that alone made it up to 15% faster than in a process of its own; a fair ratio takes each side
// from processes of its own.
// --hash: one line a page instead, "<file> p<index>  hash <16 hex digits>", the hash of what the
// build hands the client (page_output_hash.h), to check that a change leaves the output as it was.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "document.h"
#include "page_output_hash.h"
#include "render_guard.h"
#include "state.h"
#include "pdfium_api.h"
#include "velloid.h"

static double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Waits until the worker has nothing queued or running. Asking for a neighbour to be prebuilt
// replaces the queue with that one page; once it reports cached (or failed) the worker is idle.
static void wait_worker_idle(int page, int count) {
    int probe = page + 1 < count ? page + 1 : page - 1;
    if (probe < 0) return;
    while (velloid_prebuild(probe) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

static bool read_file(const char* path, std::vector<char>& out) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    out.resize(n > 0 ? (size_t)n : 0);
    bool ok = n > 0 && fread(out.data(), 1, out.size(), f) == out.size();
    fclose(f);
    return ok;
}

// PDFium's own cost for the page: load and render at 150 DPI into a white bitmap.
static double pdfium_render_ms(const std::vector<char>& bytes, int page) {
    FPDF_DOCUMENT doc = FPDF_LoadMemDocument(bytes.data(), (int)bytes.size(), nullptr);
    if (!doc) return -1;
    double t0 = now_ms();
    FPDF_PAGE pg = FPDF_LoadPage(doc, page);
    double ms = -1;
    if (pg) {
        render_guard(pg);  // as every PDFium render of ours: R7's infinite form matrix would trap
        int w = (int)std::lround(FPDF_GetPageWidthF(pg) * 150.0 / 72.0);
        int h = (int)std::lround(FPDF_GetPageHeightF(pg) * 150.0 / 72.0);
        FPDF_BITMAP bmp = w > 0 && h > 0 ? FPDFBitmap_Create(w, h, 0) : nullptr;
        if (bmp) {
            FPDFBitmap_FillRect(bmp, 0, 0, w, h, 0xFFFFFFFFul);
            FPDF_RenderPageBitmap(bmp, pg, 0, 0, w, h, 0, FPDF_ANNOT);
            ms = now_ms() - t0;
            FPDFBitmap_Destroy(bmp);
        }
        FPDF_ClosePage(pg);
    }
    FPDF_CloseDocument(doc);
    return ms;
}

int main(int argc, char** argv) {
    int maxPages = 1 << 30, onlyPage = -1;
    int failures = 0;
    bool pdfiumRender = true;
    bool hashOnly = false;  // one line a page: the hash of what the build hands the client
    bool pdfiumOnly = false;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--lines")) {
            velloid_set_line_mode(1);
            continue;
        }
        if (!strcmp(argv[i], "--merged")) {
            velloid_set_merged_mode(1);
            continue;
        }
        if (!strcmp(argv[i], "--no-pdfium")) {
            pdfiumRender = false;
            continue;
        }
        if (!strcmp(argv[i], "--pdfium-only")) {
            pdfiumOnly = true;
            continue;
        }
        if (!strcmp(argv[i], "--hash")) {
            hashOnly = true;
            continue;
        }
        if (!strcmp(argv[i], "--pages") && i + 1 < argc) {
            maxPages = atoi(argv[++i]);
            continue;
        }
        if (!strcmp(argv[i], "--page") && i + 1 < argc) {
            onlyPage = atoi(argv[++i]);
            continue;
        }
        const char* path = argv[i];
        const char* base = strrchr(path, '/') ? strrchr(path, '/') + 1 : path;
        if (pdfiumOnly) {
            lib_init_pdfium();
            std::vector<char> bytes;
            FPDF_DOCUMENT doc = read_file(path, bytes)
                                    ? FPDF_LoadMemDocument(bytes.data(), (int)bytes.size(), nullptr)
                                    : nullptr;
            if (!doc) {
                printf("%s: cannot open\n", base);
                failures++;
                continue;
            }
            int count = FPDF_GetPageCount(doc);
            FPDF_CloseDocument(doc);
            int first = onlyPage >= 0 ? onlyPage : 0, end = onlyPage >= 0 ? onlyPage + 1 : maxPages;
            for (int p = first; p < count && p < end; p++)
                printf("%s p%d  pdfium150 %.1f ms\n", base, p, pdfium_render_ms(bytes, p));
            continue;
        }
        int count = velloid_open(path);
        if (count < 0) {
            printf("%s: cannot open\n", base);
            failures++;
            continue;
        }
        if (count == 0) printf("%s: 0 pages\n", base);
        std::vector<char> bytes;
        read_file(path, bytes);
        if (onlyPage >= count) {
            printf("%s: no page %d\n", base, onlyPage);
            failures++;
        }
        int first = onlyPage >= 0 ? onlyPage : 0, end = onlyPage >= 0 ? onlyPage + 1 : maxPages;
        for (int p = first; p < count && p < end; p++) {
            if (velloid_open(path) < 0) break;
            double t0 = now_ms();
            int rc = velloid_load_page(p);
            double load = now_ms() - t0;
            wait_worker_idle(p, count);
            if (rc != 0) {
                printf("%s p%d  load failed (%d)\n", base, p, rc);
                failures++;
                continue;
            }
            if (hashOnly) {
                printf("%s p%d  hash %016llx\n", base, p, (unsigned long long)page_output_hash());
                continue;
            }
            int cw = 0, ch = 0, bw = 0, bh = 0;  // texture sizes in texels
            velloid_curve_texture(&cw, &ch);
            velloid_band_texture(&bw, &bh);
            int nCorners = 0, nMerged = 0, nLines = 0, nGroups = 0;
            velloid_corners(&nCorners);
            velloid_merged(&nMerged);
            velloid_lines(&nLines);
            velloid_line_groups(&nGroups);
            double pdf = pdfiumRender ? pdfium_render_ms(bytes, p) : -1;
            const Built& b = *lib().cur;
            printf(
                "%s p%d  %s | line records %d in %d groups, merged records %d, snap corners %d | "
                "curves %llu, curve texels %llu (%d rows), band texels %llu (%d rows), band build "
                "%.1f ms, pack %.1f ms | load %.1f ms | pdfium150 %.1f ms | ratio %.2f | size %.0fx%.0f pt, "
                "holds %zu KB | "
                "stages ms: load %.2f, text %.2f, walk %.2f, paths %.2f, path read %.2f, snap %.2f, "
                "lines %.2f, glyphs %.2f, images %.2f, raster %.2f, beside %.2f, bands %.2f, pack %.2f, "
                "insts %.2f, "
                "finish %.2f, close %.2f, copy %.2f, atlas free %.2f, dashes %.2f\n",
                base, p, velloid_stats(), nLines, nGroups, nMerged, nCorners / 2,
                (unsigned long long)b.curves, (unsigned long long)b.curveTexelsUsed, ch,
                (unsigned long long)b.bandTexelsUsed, bh, b.bandMs, b.packMs, load, pdf,
                pdf > 0 ? load / pdf : 0.0, b.width, b.height, b.bytes() >> 10, b.times.load, b.times.text,
                b.walkMs, b.times.paths, b.times.pathRead, b.times.snap, b.times.lines, b.times.glyphs,
                b.times.images, b.times.raster, b.times.beside, b.bandMs, b.packMs, b.instsMs, b.times.finish,
                b.times.close, b.times.copy, b.times.atlasFree, b.times.dashes);
            fflush(stdout);
        }
        velloid_close();
    }
    return failures ? 1 : 0;
}
