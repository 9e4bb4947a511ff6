// Settings and recent files: the one module that reads and writes "settings.txt" in the data
// directory: the theme, the window record, the tour and home-layout flags and up to twelve recent
// documents. Keys are read at the start of a line only, so a recent path that happens to contain
// "win_w=" or "tutorial=" cannot be mistaken for a setting.
#ifndef VEMORA_SETTINGS_H
#define VEMORA_SETTINGS_H

#include <string>
#include <vector>

// The window record as kept in the file.
struct Settings {
    int ok;  // 1 when at least one key was read (or the record was made by the program)
    int dark;
    int win_x, win_y, win_w, win_h;
};

enum { RECENT_MAX = 12 };

// Recent documents, most recent first, no two equal byte for byte.
extern std::vector<std::string> g_recent;

void Settings_init(Settings* s);
Settings persist_make(int dark, int x, int y, int w, int h);
// "<data dir>/settings.txt" (a static buffer rewritten by each call).
const char* persist_settings_path(void);
// 1 and *out when a line starts with `key` (e.g. "win_w=") followed by an optional "-" and at
// least one digit; 0 when the key is absent.
int persist_get_int(const std::string& text, const char* key, int* out);
// Fills the record from the text (ok 0, dark 1, the rest 0 when no key is present).
void persist_parse_text(Settings* s, const std::string& text);
// g_tut_seen / g_hm_list become 1 when "tutorial=1" / "home_list=1"; other values leave them.
void persist_parse_flags(const std::string& text);
// Replaces g_recent with the "recent=" lines (non-empty, the first twelve).
void persist_parse_recent(const std::string& text);
// The whole file for the record plus the current flags and recents.
std::string persist_format(const Settings* s);
// Reads the file: recents, flags and the record. A missing file leaves all defaults.
void persist_load(Settings* s);
// Writes the file now (creating the data directory); 0, or -1 when it cannot be written.
int persist_save(const Settings* s);
// persist_save unless the size is not positive; clears the pending debounced save.
void persist_flush(int dark, int x, int y, int w, int h);
// Once a frame: writes the settings 0.8 s after their text last changed.
void persist_maybe_save(int dark, int x, int y, int w, int h, long long now_us);

void recent_add(const char* path);
void recent_remove(const char* path);

#endif
