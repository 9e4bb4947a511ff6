// PDFium keeps its own FreeType inside this process, which has the system FreeType loaded (as the
// program has, through fontconfig): its text renders exactly as in a process that has no other
// FreeType at all. A plain load here, for contrast, must differ, or the comparison proves nothing.
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include "pdf_test_util.h"
#include "zem_spawn.h"

// Looks for the library's file name in this process's own memory map, so it tells what is loaded
// now, not what is installed. A map that can't be opened counts as not loaded.
static bool system_freetype_mapped() {
    FILE* f = fopen("/proc/self/maps", "r");
    char line[4096];
    bool found = false;
    while (f && fgets(line, sizeof line, f))
        if (strstr(line, "/libfreetype.so")) found = true;
    if (f) fclose(f);
    return found;
}

// Several sizes, some fractional, in two fonts, and one line with extra character spacing, so
// hinting and antialiasing are compared at more than one scale.
static std::string text_fixture() {
    FixturePage p;
    p.content =
        "BT /F1 11 Tf 40 740 Td (The quick brown fox jumps over the lazy dog 0123456789) Tj ET\n"
        "BT /F2 9.5 Tf 40 700 Td (Courier: fine hinting and grey levels differ by library) Tj ET\n"
        "BT /F1 31 Tf 40 600 Td (Sheet A-101 Ground floor) Tj ET\n"
        "BT /F1 6.3 Tf 0.3 Tc 40 560 Td (small spaced text for antialiasing 1:50) Tj ET\n";
    return fixture_write("text.pdf", fixture_pdf({p}));
}

// A file that can't be opened gives an empty vector, which the size check in the test catches.
static std::vector<uint8_t> read_all(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = fopen(path.c_str(), "rb");
    uint8_t buf[65536];
    size_t n;
    while (f && (n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    if (f) fclose(f);
    return out;
}

// Counts whole 4-byte pixels, so one that differs in three channels adds one. It stops at the end
// of the shorter buffer: a difference in length is not counted and needs its own check.
static long count_differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    long n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) n += memcmp(&a[i], &b[i], 4) != 0;
    return n;
}

TEST(PdfFreeType, TextMatchesAProcessWithoutSystemFreeType) {
    FT_Library ft = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    ASSERT_TRUE(FcInit());
    // The precondition of the whole test: with no system FreeType loaded, the two renders would
    // agree without proving any isolation.
    ASSERT_TRUE(system_freetype_mapped());

    const int w = 1224, h = 1584;  // 144 dpi
    std::string doc = text_fixture();
    bind_cpu();
    ASSERT_EQ(zemui_pdf_open(doc.c_str()), 1);
    ASSERT_EQ(zemui_pdf_load_page(0), 0);
    std::vector<uint8_t> ours((size_t)w * h * 4);
    ASSERT_EQ(pdfw_render(ours.data(), w, 0, 0, w, h, w, h, pdfw_gen(), 1), 1);
    zemui_pdf_close();

    std::string lib = test_exe_dir() + "/libpdfium.so", out = fixture_dir() + "/plain.bgra";
    std::string ws = std::to_string(w), hs = std::to_string(h);
    // The separate program renders the same page at the same size and leaves raw pixels in a file.
    const char* argv[] = {PDF_PLAIN_RENDER, lib.c_str(), doc.c_str(), "0",
                          ws.c_str(),       hs.c_str(),  out.c_str(), nullptr};
    char said[256];
    ASSERT_EQ(zem_spawn_capture(argv, said, sizeof said, nullptr), 0);
    std::vector<uint8_t> alone = read_all(out);
    ASSERT_EQ(alone.size(), ours.size());
    long differ = count_differences(ours, alone);
    EXPECT_EQ(differ, 0);

    // The contrast: PDFium loaded plainly binds its FreeType calls to the system library.
    void* plain = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plain, nullptr);
    // reference_render calls PDFium through this table, so the table is pointed at the plain load
    // for one render and then put back for the tests that follow.
    PdfiumFns saved = g_pdfium;
// The cast takes its type from the table's field, and #name makes the symbol's name the string
// that dlsym looks up.
#define TAKE(field, name) g_pdfium.field = (decltype(g_pdfium.field))dlsym(plain, #name)
    TAKE(LoadMemDocument, FPDF_LoadMemDocument);
    TAKE(LoadPage, FPDF_LoadPage);
    TAKE(ClosePage, FPDF_ClosePage);
    TAKE(CloseDocument, FPDF_CloseDocument);
    TAKE(Bitmap_CreateEx, FPDFBitmap_CreateEx);
    TAKE(Bitmap_FillRect, FPDFBitmap_FillRect);
    TAKE(RenderPageBitmap, FPDF_RenderPageBitmap);
    TAKE(Bitmap_Destroy, FPDFBitmap_Destroy);
    TAKE(InitLibraryWithConfig, FPDF_InitLibraryWithConfig);
#undef TAKE
    FPDF_LIBRARY_CONFIG config = {2, nullptr, nullptr, 0};
    // Goes through the pointers just taken: PDFium has to be initialised before it loads a
    // document.
    g_pdfium.InitLibraryWithConfig(&config);
    std::vector<uint8_t> mixed = reference_render(doc, 0, w, h);
    g_pdfium = saved;
    long contrast = count_differences(mixed, alone);
    RecordProperty("pixels_differing_plain_load", std::to_string(contrast));
    printf("differing pixels: isolated %ld, plain load %ld of %d\n", differ, contrast, w * h);
    // The contrast must exceed 1000 of the 1224 x 1584 = 1938816 pixels.
    EXPECT_GT(contrast, 1000);
    FT_Done_FreeType(ft);
    FcFini();
}
