// slug_gl.h: the vector page drawer's test bench. A GL 3.3 core context of a hidden SDL window
// (run through gl_xvfb.sh), a framebuffer standing in for the window, pages built by the
// library linked in directly and uploaded as the program uploads them, and the CPU reference of
// the same view.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page_ref.h"
#include "pdf_vector.h"
#include "render_gl.h"

// Makes the context once; false without a display.
inline bool slug_gl_ready() { return gl_test_ready(); }

#define REQUIRE_SLUG_GL()                                                            \
    do {                                                                             \
        if (!slug_gl_ready()) FAIL() << "no GL 3.3 context: run through gl_xvfb.sh"; \
    } while (0)

// The stand-in window: an RGBA8 framebuffer the quad renderer and the page drawer target.
using SlugWindow = GlTarget;
// srgb: an sRGB target, as the window is with linear-colour shading.
inline SlugWindow slug_window_make(int w, int h, bool srgb = false) { return gl_target_make(w, h, srgb); }
inline void slug_window_free(SlugWindow* win) { gl_target_free(win); }
// Starts a frame on the window at interface scale `scale`, cleared to opaque white.
void slug_frame_begin(const SlugWindow& win, float scale = 1.0f);
// RGBA rows, top row first, after the GPU has finished.
std::vector<uint8_t> slug_window_read(const SlugWindow& win);

// Opens `pdf` in the library (line records on), builds page 0 and uploads it through the
// client's upload functions; the vector back end is then active. False on any failure.
bool slug_load(const std::string& pdf);
void slug_unload();

// The view of one zemui_pdf_draw call: canvas (logical), page origin (thousandths of a logical
// pixel) and zoom (thousandths).
struct SlugCall {
    int x, y, w, h, page_x, page_y, zoom;
};
// The CPU reference of the current page for a call at interface scale f on a win_w x win_h
// window (RGBA over white), and the call's visible rectangle in window pixels.
std::vector<uint8_t> slug_reference(const SlugCall& c, float f, int win_w, int win_h, ZemRect* visible);

struct SlugDiff {
    double mean = 0;            // mean absolute channel difference over the compared pixels
    int max = 0;                // largest channel difference
    long over1 = 0, over2 = 0;  // pixels with some channel more than 1 (2) levels apart
    long pixels = 0;
};
// Compares the RGB of two RGBA images of width w inside r.
SlugDiff slug_diff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, ZemRect r);
// Writes both images as PNG files into the test's temporary folder; answers the folder.
std::string slug_write_pngs(const std::string& name, const std::vector<uint8_t>& got,
                            const std::vector<uint8_t>& want, int w, int h);

// The trace log (VEMORA_POPEN_LOG) of this process: its "slug cache:" lines since the last
// call, without the time prefix.
std::vector<std::string> slug_trace_take();
