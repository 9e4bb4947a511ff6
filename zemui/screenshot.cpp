// Screenshots for automation: the finished frame is read back before it is presented (the back
// buffer's contents are undefined after a swap), written as PNG, and the window then closes
// through the normal close path so the terminate callback still saves.
#include "zem.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

static int g_shot_requested;
static unsigned g_shot_frame;  // ZEMUI_SHOT_FRAME, 0 = off

void zemui_request_screenshot(void) {
    g_shot_requested = 1;
    zemui_invalidate();
}

void zem_shot_config(void) {
    const char* v = getenv("ZEMUI_SHOT_FRAME");
    int n = v ? atoi(v) : 0;
    g_shot_frame = n > 0 ? (unsigned)n : 0;
}

void zem_shot_on_frame(unsigned frame) {
    if (g_shot_frame && frame == g_shot_frame) zemui_request_screenshot();
}

// The automatic shot must come even when the program would idle before its frame number.
int zem_shot_pending_frames(unsigned frame) { return g_shot_frame && frame < g_shot_frame; }

static void shot_path(char* out, size_t cap) {
    const char* env = getenv("VEMORA_SHOT");
    size_t n = env ? strlen(env) : 0;
    if (n > 4 && strcmp(env + n - 4, ".png") == 0)
        snprintf(out, cap, "%s", env);
    else
        snprintf(out, cap, "%s/shot.png", zemui_app_data_dir());
}

void zem_shot_before_present(void) {
    if (!g_shot_requested || g_view_w < 1 || g_view_h < 1) return;
    g_shot_requested = 0;
    int w = g_view_w, h = g_view_h;
    std::vector<unsigned char> px((size_t)w * h * 3), flipped((size_t)w * h * 3);
    ZemRect r = zem_gl_rect_from_top_left(0, 0, w, h, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.x, r.y, r.w, r.h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    // GL rows run bottom-up; PNG rows top-down.
    size_t row = (size_t)w * 3;
    for (int y = 0; y < h; y++) memcpy(&flipped[(size_t)y * row], &px[(size_t)(h - 1 - y) * row], row);
    char path[4096];
    shot_path(path, sizeof path);
    if (stbi_write_png(path, w, h, 3, flipped.data(), (int)row))
        printf("[zemui] screenshot %s\n", path);
    else
        fprintf(stderr, "[zemui] screenshot failed: %s\n", path);
    fflush(stdout);
    zem_post_close();
}
