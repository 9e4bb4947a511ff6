// render_gl.cpp: the renderer tests' GL context, off-screen targets and image comparison.
#include "render_gl.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "render_internal.h"

// Gives renderer tests a GL context without a visible window, framebuffers to draw into, and a way
// to read and compare the result. gl_test_ready must succeed first, because the target and frame
// functions call GL. A test then makes a target, opens a frame with gl_frame_begin, draws, closes
// it with gl_frame_end and reads the pixels with gl_target_read.
static int g_state;  // 0 = not tried, 1 = ready, -1 = unavailable

bool gl_test_ready() {
    if (g_state) return g_state > 0;
    // Marked as failed before trying, so each early return below leaves -1 and later calls answer
    // false at once instead of repeating the setup.
    g_state = -1;
    if (!getenv("DISPLAY") || !getenv("DISPLAY")[0]) return false;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* win = SDL_CreateWindow("render test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!win) return false;
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    // epoxy_gl_version gives major * 10 + minor, so 33 means OpenGL 3.3. It needs a current
    // context, which SDL_GL_CreateContext provides.
    if (!ctx || epoxy_gl_version() < 33) return false;
    if (zem_render_init() != 0) return false;
    g_state = 1;
    return true;
}

GlTarget gl_target_make(int w, int h, bool srgb) {
    GlTarget t;
    t.w = w, t.h = h;
    glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

void gl_target_free(GlTarget* t) {
    glDeleteFramebuffers(1, &t->fbo);
    glDeleteTextures(1, &t->tex);
    *t = GlTarget();
}

std::vector<uint8_t> gl_target_read(const GlTarget& t) {
    std::vector<uint8_t> px((size_t)t.w * t.h * 4), out(px.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ZemRect r = zem_gl_rect_from_top_left(0, 0, t.w, t.h, t.h);
    glReadPixels(r.x, r.y, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    size_t row = (size_t)t.w * 4;
    // glReadPixels delivers the bottom row first, so the rows are turned over: with a height of 4,
    // row 0 of the result comes from row 3.
    for (int y = 0; y < t.h; y++) memcpy(&out[y * row], &px[(t.h - 1 - y) * row], row);
    return out;
}

void gl_frame_begin(const GlTarget& t, float scale) {
    zem_render_set_target_framebuffer(t.fbo);
    zem_render_begin_frame(t.w, t.h, scale, 1.0f, 0.0f);
    zemui_clear(0x000000);
}

void gl_frame_end() {
    zem_sync_atlas_textures();
    zem_flush();
    glFinish();
}

::testing::AssertionResult gl_images_near(const std::vector<uint8_t>& actual,
                                          const std::vector<uint8_t>& expected, int w, int h, int tolerance,
                                          const std::string& name) {
    // Checked first because the loop indexes expected by the length of actual.
    if (actual.size() != expected.size() || actual.size() != (size_t)w * h * 4)
        return ::testing::AssertionFailure() << name << ": image sizes differ";
    int worst = 0, bad = 0;
    size_t worst_at = 0;
    for (size_t i = 0; i < actual.size(); i++) {
        int d = abs((int)actual[i] - (int)expected[i]);
        if (d > tolerance) bad++;
        if (d > worst) worst = d, worst_at = i;
    }
    if (!bad) return ::testing::AssertionSuccess();
    std::string dir = ::testing::TempDir();
    stbi_write_png((dir + name + "-actual.png").c_str(), w, h, 4, actual.data(), w * 4);
    stbi_write_png((dir + name + "-expected.png").c_str(), w, h, 4, expected.data(), w * 4);
    // Four bytes make a pixel: with w = 12, byte 205 is pixel 51, channel 1, at x = 3, y = 4.
    size_t px = worst_at / 4;
    return ::testing::AssertionFailure()
           << name << ": " << bad << " channels differ by more than " << tolerance << "; worst " << worst
           << " at (" << px % w << ", " << px / w << ") channel " << worst_at % 4 << "; images in " << dir;
}
