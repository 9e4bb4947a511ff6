/*
 * Builds PDF pages with known geometry, renders them directly through PDFium as the expected
 * picture, and compares or saves the pixels. Images pass between the functions as BGRA rows
 * without padding, top row first. write_ppm stores them as files, the form in which
 * imgdiff_tolerant hands two pictures to a Python script. HeldPdfium occupies PDFium's lock on a
 * second thread so that a test can check what still runs meanwhile.
 */
#include "pdf_test_util.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "zem_spawn.h"

std::string test_exe_dir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink adds no terminator, hence the byte kept free above. On failure the buffer becomes
    // an empty string, and so does the returned folder.
    buf[n > 0 ? n : 0] = 0;
    std::string s = buf;
    return s.substr(0, s.rfind('/'));
}

std::string fake_velloid_dir(const char* kind) { return test_exe_dir() + "/pdf_fakes/" + kind; }

void bind_vector() { pdfw_bind_library(test_exe_dir().c_str()); }
void bind_cpu() { pdfw_bind_library(nullptr); }

FixturePage grid_page() {
    // At zoom 2 every edge lies on a pixel boundary: coverage is all or nothing.
    FixturePage p;
    for (int i = 0; i < 12; i++) {
        char line[160];
        snprintf(line, sizeof line,
                 "%.3f 0.5 %.3f rg %.1f %.1f 33.5 251.5 re f 0 0 0 RG %d w %d.5 40 m %d.5 760 l S\n",
                 i / 12.0, 1 - i / 12.0, 30 + i * 45.5, 80 + i * 37.5, 1 + i % 3, 25 + i * 49, 25 + i * 49);
        p.content += line;
        snprintf(line, sizeof line, "0 0 1 RG 1 w 20 %d m 590 %d l S\n", 30 + i * 63, 30 + i * 63);
        p.content += line;
    }
    p.content +=
        "BT /F1 13 Tf 60 720 Td (Ground floor plan 1:50, sheet A-101) Tj ET\n"
        "BT /F2 9 Tf 60 300 Td (Level +3.250 Room 12 Area 24.6 m2) Tj ET\n";
    return p;
}

// The snapping test lists these path corners by hand, with the triangle's already moved by (100,
// 100); a changed coordinate has to be changed there too.
FixturePage vector_page() {
    FixturePage p;
    p.content =
        "0.2 0.4 0.8 rg 50 60 200 120 re f\n"
        "1 0 0 RG 3 w 100 400 m 300 420 l 500 380 l S\n"
        "0 0.6 0 rg 300 500 m 350 600 400 600 450 500 c h f\n"
        "q 1 0 0 1 100 100 cm 0 0 0 RG 1 w 0 0 m 80 0 l 80 80 l h S Q\n"
        "BT /F1 24 Tf 72 700 Td (Hello Vemora 0123) Tj ET\n";
    return p;
}

std::string vector_fixture_path() {
    static std::string path;
    if (path.empty()) {
        // Page 0 is upright and page 1 is the same content turned by 90, so tests can use the page
        // index as the rotation flag. The file is written on the first call only.
        FixturePage rotated = vector_page();
        rotated.rotate = 90;
        path = fixture_write("vector.pdf", fixture_pdf({vector_page(), rotated}));
    }
    return path;
}

std::vector<uint8_t> reference_render(const std::string& path, int page, int pw, int ph, ZemRect view) {
    if (view.w == 0) view = ZemRect{0, 0, pw, ph};
    // Starts as zeros, and that is what the caller gets, at the full size, when the file or page
    // cannot be loaded. A rendered page has a white background instead.
    std::vector<uint8_t> img((size_t)view.w * view.h * 4, 0);
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return img;
    std::vector<char> bytes;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    std::lock_guard<std::recursive_mutex> hold(g_pdf_cs);
    FPDF_DOCUMENT doc = g_pdfium.LoadMemDocument(bytes.data(), (int)bytes.size(), nullptr);
    FPDF_PAGE p = doc ? g_pdfium.LoadPage(doc, page) : nullptr;
    if (p) {
        FPDF_BITMAP bmp = g_pdfium.Bitmap_CreateEx(view.w, view.h, FPDFBitmap_BGRA, img.data(), view.w * 4);
        g_pdfium.Bitmap_FillRect(bmp, 0, 0, view.w, view.h, 0xFFFFFFFFul);
        // Shifting the page by the negative view origin puts the view's top left corner on bitmap
        // pixel (0, 0), while pw x ph still sets the scale of the whole page.
        g_pdfium.RenderPageBitmap(bmp, p, -view.x, -view.y, pw, ph, 0, FPDF_ANNOT);
        g_pdfium.Bitmap_Destroy(bmp);
        g_pdfium.ClosePage(p);
    }
    if (doc) g_pdfium.CloseDocument(doc);
    return img;
}

std::vector<uint8_t> crop(const std::vector<uint8_t>& img, int w, ZemRect r) {
    std::vector<uint8_t> out((size_t)r.w * r.h * 4);
    for (int y = 0; y < r.h; y++)
        memcpy(&out[(size_t)y * r.w * 4], &img[((size_t)(r.y + y) * w + r.x) * 4], (size_t)r.w * 4);
    return out;
}

bool write_ppm(const std::string& path, const std::vector<uint8_t>& bgra, int w, int h) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<uint8_t> row((size_t)w * 3);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++) row[x * 3 + c] = bgra[((size_t)y * w + x) * 4 + 2 - c];
        fwrite(row.data(), 1, row.size(), f);
    }
    return fclose(f) == 0;
}

double imgdiff_tolerant(const std::string& a, const std::string& b) {
    const char* argv[] = {"/usr/bin/python3", VEMORA_IMGDIFF, a.c_str(), b.c_str(), nullptr};
    char out[512];
    if (zem_spawn_capture(argv, out, sizeof out, nullptr) != 0) return -1;
    const char* t = strstr(out, "tolerant ");
    return t ? atof(t + 9) : -1;
}

long first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 0;
    // Steps by whole pixels, so a difference in byte 4002 is reported as pixel 1000. Buffers of
    // unequal size already answered 0 above.
    for (size_t i = 0; i < a.size(); i += 4)
        if (memcmp(&a[i], &b[i], 4) != 0) return (long)(i / 4);
    return -1;
}

HeldPdfium::HeldPdfium(int library) {
    t = std::thread([this, library] {
        zem_lib_thread_enter();
        PdfiumHold* hold = nullptr;
        if (library)
            g_vl.pdfium_lock(1);
        else
            hold = new PdfiumHold(1);
        std::unique_lock<std::mutex> lk(m);
        held = true;
        cv.notify_all();
        // Waiting gives up m but not PDFium's lock. The predicate also covers a release set before
        // the wait begins.
        cv.wait_for(lk, std::chrono::seconds(60), [this] { return release; });
        release = true;  // also when it lets go by itself: end() then answers 0
        lk.unlock();
        if (library)
            g_vl.pdfium_lock(0);
        else
            delete hold;
    });
    std::unique_lock<std::mutex> lk(m);
    // Returns only once the thread has the lock, so the test's next call already runs against a
    // held PDFium.
    cv.wait(lk, [this] { return held; });
}

HeldPdfium::~HeldPdfium() {
    // A std::thread destroyed while joinable terminates the program; after an explicit end() there
    // is nothing left to join.
    if (t.joinable()) end();
}

int HeldPdfium::end() {
    std::unique_lock<std::mutex> lk(m);
    int still = !release;
    release = true;
    cv.notify_all();
    // The thread needs m again to leave its wait, so joining with m still locked would deadlock.
    lk.unlock();
    t.join();
    return still;
}
