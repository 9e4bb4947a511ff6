// The developer overlay and the element registry: every screen registers its elements with
// their rectangles each frame, and the overlay lists them when switched on.
#include <string>
#include <vector>

#include "hud.h"
#include "zemui.h"

long long g_hud_t0 = 0, g_hud_frame_us = 0;
static bool g_hud_ready = false;
static std::vector<std::string> g_hud_files;
static std::vector<int> g_hud_file_tags;
static int g_hud_count = 0;

void hud_init(void) {
    if (g_hud_ready) return;
    g_hud_ready = true;
}

void hud_register_file(const char* name, int tag) {
    g_hud_files.push_back(name);
    g_hud_file_tags.push_back(tag);
}

int hud_blocks_input(void) { return 0; }
int hud_enabled(void) { return zemui_hud_visible(); }
void hud_reset_count(void) { g_hud_count = 0; }
void hud_add(const char* name, int x, int y, int w, int h) {
    (void)name, (void)x, (void)y, (void)w, (void)h;
    g_hud_count++;
}
void hud_input(void) {}
void hud_frame_end(void) {}
void hud_draw(void) {}
void hud_finish(void) {}
void hud_overlay(void) {}
void hud_collect(void) {}
