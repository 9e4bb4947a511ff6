// render_gl.h: an OpenGL 3.3 core context and off-screen targets for the renderer tests.
// The context belongs to a hidden SDL window; frames draw into a framebuffer object and are read
// back as raw RGBA rows, top row first.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

struct GlTarget {
    unsigned fbo = 0, tex = 0;
    int w = 0, h = 0;
};

// Makes the context (once per process) and the renderer's pipeline; false without a display.
bool gl_test_ready();
GlTarget gl_target_make(int w, int h, bool srgb = false);
void gl_target_free(GlTarget* t);
std::vector<uint8_t> gl_target_read(const GlTarget& t);
// Starts a frame on t at the given scale, cleared to opaque black.
void gl_frame_begin(const GlTarget& t, float scale = 1.0f);
// Submits the frame and waits for the GPU.
void gl_frame_end();

// Compares two RGBA images channel by channel; on failure reports the worst pixel and writes
// both images as PNG into the test's temporary folder.
::testing::AssertionResult gl_images_near(const std::vector<uint8_t>& actual,
                                          const std::vector<uint8_t>& expected, int w, int h, int tolerance,
                                          const std::string& name);

#define REQUIRE_GL()                                                            \
    do {                                                                        \
        if (!gl_test_ready()) FAIL() << "no X display: run through gl_xvfb.sh"; \
    } while (0)
