// Settings and recent files. The file is small and rewritten whole; the debounced save keeps a
// window drag from writing it every frame.
#include "settings.h"

#include <cstring>

#include "disk.h"
#include "home.h"
#include "tutorial.h"
#include "zemui.h"

std::vector<std::string> g_recent;

// The first persist_maybe_save call only records the current text as the baseline, so starting the
// program does not by itself cause a write.
static int g_pers_first = 1;
static std::string g_pers_snap;
static int g_pers_dirty = 0;
static long long g_pers_last_change_us = 0;

static const long long SAVE_DELAY_US = 800000;

void Settings_init(Settings* s) { *s = Settings{0, 1, 0, 0, 0, 0}; }

Settings persist_make(int dark, int x, int y, int w, int h) { return Settings{1, dark, x, y, w, h}; }

const char* persist_settings_path(void) {
    static std::string path;
    path = std::string(zemui_app_data_dir()) + "/settings.txt";
    return path.c_str();
}

// Start of the first line that begins with `key`, or npos.
static size_t line_with_key(const std::string& text, const char* key) {
    size_t n = strlen(key);
    for (size_t at = 0; at < text.size();) {
        // compare clips the range at the end of the text, so a last line shorter than the key
        // compares unequal instead of being read past its end.
        if (text.compare(at, n, key) == 0) return at;
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return std::string::npos;
}

int persist_get_int(const std::string& text, const char* key, int* out) {
    size_t at = line_with_key(text, key);
    if (at == std::string::npos) return 0;
    size_t i = at + strlen(key);
    bool neg = i < text.size() && text[i] == '-';
    if (neg) i++;
    // Without a digit here, as in "win_x=" or "win_x=-", the function returns before touching
    // *out, so the caller's default survives.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
    // Unsigned arithmetic keeps overflow defined: 4294967297 reads as 1.
    unsigned v = 0;  // wraps like the 32-bit reader it replaces
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) v = v * 10u + (unsigned)(text[i] - '0');
    *out = (int)(neg ? 0u - v : v);
    return 1;
}

void persist_parse_text(Settings* s, const std::string& text) {
    // Defaults go in first because persist_get_int leaves a field alone when its key is absent or
    // malformed; one readable key is enough to set ok.
    Settings_init(s);
    static const char* const keys[] = {"dark=", "win_x=", "win_y=", "win_w=", "win_h="};
    int* fields[] = {&s->dark, &s->win_x, &s->win_y, &s->win_w, &s->win_h};
    for (int k = 0; k < 5; k++)
        if (persist_get_int(text, keys[k], fields[k])) s->ok = 1;
}

void persist_parse_flags(const std::string& text) {
    int v = 0;
    if (persist_get_int(text, "tutorial=", &v) && v == 1) g_tut_seen = 1;
    if (persist_get_int(text, "home_list=", &v) && v == 1) g_hm_list = 1;
}

void persist_parse_recent(const std::string& text) {
    std::vector<std::string> list;
    size_t at = 0;
    while (at < text.size() && list.size() < RECENT_MAX) {
        size_t nl = text.find('\n', at);
        size_t end = nl == std::string::npos ? text.size() : nl;
        // "recent=" is 7 characters, so a line must be longer than that to count; an empty path is
        // skipped and uses up none of the twelve places.
        if (end - at > 7 && text.compare(at, 7, "recent=") == 0)
            list.push_back(text.substr(at + 7, end - at - 7));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    g_recent = list;
}

// persist_maybe_save also compares this text to detect changes, so anything added here, flags and
// recents included, triggers a save when it changes.
std::string persist_format(const Settings* s) {
    std::string t = "dark=" + std::to_string(s->dark) + "\nwin_x=" + std::to_string(s->win_x) +
                    "\nwin_y=" + std::to_string(s->win_y) + "\nwin_w=" + std::to_string(s->win_w) +
                    "\nwin_h=" + std::to_string(s->win_h) + "\n";
    if (g_tut_seen == 1) t += "tutorial=1\n";
    if (g_hm_list) t += "home_list=1\n";
    for (const std::string& p : g_recent) t += "recent=" + p + "\n";
    return t;
}

void persist_load(Settings* s) {
    std::string text = disk_read_file(persist_settings_path());
    persist_parse_recent(text);
    persist_parse_flags(text);
    persist_parse_text(s, text);
}

int persist_save(const Settings* s) {
    disk_mkdir_p(zemui_app_data_dir());
    return disk_write_file(persist_settings_path(), persist_format(s)) < 0 ? -1 : 0;
}

void persist_flush(int dark, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    Settings s = persist_make(dark, x, y, w, h);
    persist_save(&s);
    g_pers_dirty = 0;
}

void persist_maybe_save(int dark, int x, int y, int w, int h, long long now_us) {
    if (w <= 0 || h <= 0) return;
    Settings s = persist_make(dark, x, y, w, h);
    std::string text = persist_format(&s);
    if (g_pers_first) {
        g_pers_first = 0;
        g_pers_snap = text;
        return;
    }
    // Each change restarts the delay: with changes at 0 and 500000 us, the write happens on the
    // first call at 1300000 us or later. A steady drag therefore keeps postponing it until the
    // window rests.
    if (text != g_pers_snap) {
        g_pers_snap = text;
        g_pers_dirty = 1;
        g_pers_last_change_us = now_us;
    }
    if (g_pers_dirty && now_us - g_pers_last_change_us >= SAVE_DELAY_US) {
        persist_save(&s);
        g_pers_dirty = 0;
    }
}

// Puts the path first and drops its older copy: adding B to A, B, C gives B, A, C. A new path on a
// full list pushes out the last entry. g_recent is replaced only at the end, so path may point
// into one of its own strings.
void recent_add(const char* path) {
    std::vector<std::string> list{path};
    for (const std::string& p : g_recent)
        if (p != path && list.size() < RECENT_MAX) list.push_back(p);
    g_recent = list;
}

// As in recent_add, path is compared against the old list before that list is replaced; a path
// that is not listed leaves the contents unchanged.
void recent_remove(const char* path) {
    std::vector<std::string> list;
    for (const std::string& p : g_recent)
        if (p != path) list.push_back(p);
    g_recent = list;
}
