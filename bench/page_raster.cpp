// page_raster — draws one page the way the GPU will, on the CPU, next to PDFium's render.
//
// usage: page_raster [--lines] [--exact-width] [--dpi D | --fit WxH] [--pdfium pdfium.png]
//                    file.pdf page out.png
//        page_raster --count file.pdf   (prints the page count, -1 when it cannot be opened)
//
// --dpi renders the whole page at D dots per inch (bitmap size round(points * D / 72));
// --fit renders the page fitted into a W x H view (the page view's fit, without margins).
// --exact-width draws line records at their true width, as ZEMUI_PDF_EXACT_WIDTH=1 does on the
// GPU, instead of at least one pixel wide.
// Prints the picture size and the coverage shader's work: curves read per fragment and per
// covered pixel. With --pdfium, PDFium renders the same page at the same size for comparison.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <stb_image_write.h>

#include "page_ref.h"
#include "pdfium_api.h"
#include "velloid.h"

static int pdfium_png(const char* path, int page, int w, int h, const char* out) {
    FILE* f = fopen(path, "rb");
    if (!f) return -1;
    std::vector<char> bytes;
    fseek(f, 0, SEEK_END);
    bytes.resize((size_t)ftell(f));
    fseek(f, 0, SEEK_SET);
    size_t got = fread(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    if (got != bytes.size()) return -1;
    FPDF_DOCUMENT doc = FPDF_LoadMemDocument(bytes.data(), (int)bytes.size(), nullptr);
    if (!doc) return -1;
    FPDF_PAGE pg = FPDF_LoadPage(doc, page);
    int rc = -1;
    if (pg) {
        FPDF_BITMAP bmp = FPDFBitmap_Create(w, h, 0);
        if (bmp) {
            FPDFBitmap_FillRect(bmp, 0, 0, w, h, 0xFFFFFFFFul);
            FPDF_RenderPageBitmap(bmp, pg, 0, 0, w, h, 0, FPDF_ANNOT);
            const uint8_t* src = (const uint8_t*)FPDFBitmap_GetBuffer(bmp);
            int stride = FPDFBitmap_GetStride(bmp);
            std::vector<uint8_t> rgb((size_t)w * h * 3);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const uint8_t* s = src + (size_t)y * stride + x * 4;
                    uint8_t* d = &rgb[((size_t)y * w + x) * 3];
                    d[0] = s[2], d[1] = s[1], d[2] = s[0];
                }
            rc = stbi_write_png(out, w, h, 3, rgb.data(), w * 3) ? 0 : -1;
            FPDFBitmap_Destroy(bmp);
        }
        FPDF_ClosePage(pg);
    }
    FPDF_CloseDocument(doc);
    return rc;
}

static PageRefInput page_ref_from_library() {
    static const PageRefSource src = {velloid_curve_texture, velloid_band_texture, velloid_texture_log2_width,
                                      velloid_instances,     velloid_lines,        velloid_line_groups,
                                      velloid_image_count,   velloid_image};
    return page_ref_from(src);
}

int main(int argc, char** argv) {
    double dpi = 150;
    int fitW = 0, fitH = 0;
    bool exactWidth = false;
    const char* pdfiumOut = nullptr;
    std::vector<const char*> pos;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--lines"))
            velloid_set_line_mode(1);
        else if (!strcmp(argv[i], "--exact-width"))
            exactWidth = true;
        else if (!strcmp(argv[i], "--dpi") && i + 1 < argc)
            dpi = atof(argv[++i]);
        else if (!strcmp(argv[i], "--fit") && i + 1 < argc)
            sscanf(argv[++i], "%dx%d", &fitW, &fitH);
        else if (!strcmp(argv[i], "--pdfium") && i + 1 < argc)
            pdfiumOut = argv[++i];
        else if (!strcmp(argv[i], "--count") && i + 1 < argc) {
            printf("%d\n", velloid_open(argv[i + 1]));
            return 0;
        } else
            pos.push_back(argv[i]);
    }
    if (pos.size() != 3) {
        fprintf(stderr,
                "usage: page_raster [--lines] [--exact-width] [--dpi D | --fit WxH] [--pdfium p.png] "
                "file.pdf page "
                "out.png\n");
        return 2;
    }
    int page = atoi(pos[1]);
    if (velloid_open(pos[0]) <= page || velloid_load_page(page) != 0) {
        fprintf(stderr, "page_raster: cannot load page %d of %s\n", page, pos[0]);
        return 1;
    }
    float pw = velloid_page_width(), ph = velloid_page_height();
    slughorn::CoverageView view;
    int w, h;
    if (fitW > 0 && fitH > 0) {
        view.scale = std::fmin(fitW / pw, fitH / ph);
    } else {
        view.scale = (float)(dpi / 72.0);
    }
    w = std::max(1, (int)std::lround(pw * view.scale));
    h = std::max(1, (int)std::lround(ph * view.scale));
    view.pageHeight = ph;
    view.leastLinePx = exactWidth ? 0 : 1;
    PageRefInput in = page_ref_from_library();
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    slughorn::CoverageStats st;
    page_ref_render(in, view, rgb.data(), w, h, 3, &st);
    if (!stbi_write_png(pos[2], w, h, 3, rgb.data(), w * 3)) {
        fprintf(stderr, "page_raster: cannot write %s\n", pos[2]);
        return 1;
    }
    printf(
        "%dx%d  instances %d lines %d images %d  curves/fragment %.2f  curves/covered px %.2f  covered "
        "%llu\n",
        w, h, in.ninsts, in.nlines, in.nimages, st.fragments ? (double)st.curves / st.fragments : 0.0,
        st.covered ? (double)st.coveredCurves / st.covered : 0.0, (unsigned long long)st.covered);
    velloid_close();
    if (pdfiumOut && pdfium_png(pos[0], page, w, h, pdfiumOut) != 0) {
        fprintf(stderr, "page_raster: PDFium could not render\n");
        return 1;
    }
    return 0;
}
