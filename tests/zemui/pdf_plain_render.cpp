// pdf_plain_render LIBPDFIUM PDF PAGE W H OUT: renders one page with a plainly loaded PDFium in a
// process that links nothing but the C library and the loader, so no other FreeType can exist
// here. Writes W x H BGRA pixels to OUT. Exit 0 on success, 2 when a system FreeType is present.
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pdfium_api.h"

static int freetype_mapped(void) {
    FILE* f = fopen("/proc/self/maps", "r");
    char line[4096];
    int found = 0;
    while (f && fgets(line, sizeof line, f))
        if (strstr(line, "libfreetype")) found = 1;
    if (f) fclose(f);
    return found;
}

// The declarations only lend their types: nothing here links PDFium.
#define SYM(lib, name) ((decltype(&name))dlsym(lib, #name))

int main(int argc, char** argv) {
    if (argc != 7) return 1;
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) return 1;
    if (freetype_mapped()) return 2;
    auto init = SYM(lib, FPDF_InitLibraryWithConfig);
    auto load_doc = SYM(lib, FPDF_LoadMemDocument);
    auto load_page = SYM(lib, FPDF_LoadPage);
    auto create = SYM(lib, FPDFBitmap_CreateEx);
    auto fill = SYM(lib, FPDFBitmap_FillRect);
    auto render = SYM(lib, FPDF_RenderPageBitmap);
    auto destroy = SYM(lib, FPDFBitmap_Destroy);
    auto close_page = SYM(lib, FPDF_ClosePage);
    auto close_doc = SYM(lib, FPDF_CloseDocument);
    auto done = SYM(lib, FPDF_DestroyLibrary);
    if (!init || !load_doc || !load_page || !create || !fill || !render || !destroy || !close_page ||
        !close_doc || !done)
        return 1;
    FILE* f = fopen(argv[2], "rb");
    if (!f) return 1;
    static char bytes[1 << 24];
    size_t n = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    FPDF_LIBRARY_CONFIG config;
    memset(&config, 0, sizeof config);
    config.version = 2;
    init(&config);
    FPDF_DOCUMENT doc = load_doc(bytes, (int)n, nullptr);
    FPDF_PAGE page = doc ? load_page(doc, atoi(argv[3])) : nullptr;
    int w = atoi(argv[4]), h = atoi(argv[5]);
    if (!page || w < 1 || h < 1) return 1;
    unsigned char* px = (unsigned char*)malloc((size_t)w * h * 4);
    FPDF_BITMAP bmp = create(w, h, FPDFBitmap_BGRA, px, w * 4);
    fill(bmp, 0, 0, w, h, 0xFFFFFFFFul);
    render(bmp, page, 0, 0, w, h, 0, FPDF_ANNOT);
    destroy(bmp);
    close_page(page);
    close_doc(doc);
    done();
    FILE* out = fopen(argv[6], "wb");
    int ok = out && fwrite(px, 1, (size_t)w * h * 4, out) == (size_t)w * h * 4;
    ok = out && fclose(out) == 0 && ok;
    free(px);
    return ok ? 0 : 1;
}
