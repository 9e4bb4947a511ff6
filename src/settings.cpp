// Settings and recent files: the settings text lives in the data directory. Until its format
// is read here, a run starts from the defaults and the window geometry is written on close.
#include <string>

#include "app.h"
#include "zemui.h"

static bool g_settings_dirty = false;

const char* persist_settings_path(void) {
    static std::string path;
    path = std::string(zemui_app_data_dir()) + "/settings.txt";
    return path.c_str();
}

void persist_parse_recent(const std::string& text) { (void)text; }

int persist_parse_text(const std::string& text, int* dark, int* x, int* y, int* w, int* h) {
    (void)text, (void)dark, (void)x, (void)y, (void)w, (void)h;
    return 0;
}

void persist_maybe_save(int dark, int x, int y, int w, int h, long long now_us) {
    (void)dark, (void)x, (void)y, (void)w, (void)h, (void)now_us;
}

std::string persist_format(int dark, int x, int y, int w, int h) {
    return "dark=" + std::to_string(dark) + "\nwin_x=" + std::to_string(x) + "\nwin_y=" + std::to_string(y) +
           "\nwin_w=" + std::to_string(w) + "\nwin_h=" + std::to_string(h) + "\ntutorial=" +
           std::to_string(g_tut_seen) + "\nhome_list=" + std::to_string(g_hm_list) + "\n";
}

void persist_clear_dirty(void) { g_settings_dirty = false; }
