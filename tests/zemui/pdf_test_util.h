// Shared pieces of the page client tests: binding to a chosen folder, fixtures, reference
// renders straight from PDFium and raw image files for the comparison tool.
#pragma once

#include <stdint.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pdf_fixture.h"
#include "pdf_internal.h"

// Folder of the running test program (libpdfium.so and libvelloid.so sit there).
std::string test_exe_dir();
// A folder holding one stand-in libvelloid.so: "missing_export", "open_fails", "huge_curve".
std::string fake_velloid_dir(const char* kind);
// The binding pointed at the real library, or at no library at all.
void bind_vector();
void bind_cpu();

// Axis-aligned fills and strokes at fractional positions, and text.
FixturePage grid_page();
// A few shapes, a stroke, a curve, a path under a transform and a line of text.
FixturePage vector_page();
std::string vector_fixture_path();

// The `view` rectangle of page `page` of `path` at pw x ph page pixels, rendered by PDFium itself
// into a bitmap of the view's size (BGRA on white); the whole page by default.
std::vector<uint8_t> reference_render(const std::string& path, int page, int pw, int ph,
                                      ZemRect view = {0, 0, 0, 0});
// Rows [r.y, r.y + r.h) x [r.x, r.x + r.w) of a w-pixel-wide BGRA image.
std::vector<uint8_t> crop(const std::vector<uint8_t>& img, int w, ZemRect r);
// Writes BGRA pixels as a binary PPM; the comparison tool reads those.
bool write_ppm(const std::string& path, const std::vector<uint8_t>& bgra, int w, int h);
// The tolerant share (percent) of the shared imgdiff.py, or -1 when it cannot run.
double imgdiff_tolerant(const std::string& a, const std::string& b);
// Index of the first differing pixel, -1 when equal.
long first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Holds PDFium on a thread of its own until end(), as a page build or load stuck inside PDFium
// does: the library's lock alone (library 1, what its worker takes) or the client's whole hold.
struct HeldPdfium {
    explicit HeldPdfium(int library);
    ~HeldPdfium();
    // 1 when the lock was still held when this was called (what the test asserts ran under it);
    // it lets go by itself after a minute, so a call that waits fails the test instead of hanging.
    int end();
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread t;
};
