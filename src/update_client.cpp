// The update client: the updater started in the background, its state line watched, the chip in
// the title bar and the "What's new" card.
//
// [SECTION] Module state
// [SECTION] The updater and its files
// [SECTION] The frame step
// [SECTION] Drawing
#include "update_client.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app.h"
#include "bugreport_ui.h"
#include "disk.h"
#include "palette.h"
#include "zemui.h"
#include "zemui_draw.h"

// [SECTION] Module state --------------------------------------------------------------------------

int g_upd_state = 0;
int g_upd_x = 0, g_upd_w = 0;
std::string g_upd_ver, g_upd_msg, g_upd_notes, g_upd_helper;
int g_upd_resolved = 0;
int64_t g_upd_first_us = 0;
int g_upd_booted = 0;
int64_t g_upd_until_us = 0, g_upd_next_us = 0;
unsigned char g_upd_hover = 0;
int g_upd_debug = 0;
int g_upd_check_req = 0;

// "updated" is acknowledged once a run: the state file may still say so at the next read, before
// the acknowledgement has been written.
static int g_upd_acked = 0;

static const int UPD_CHIP_Y = (TITLEBAR_H - UPD_CHIP_H) / 2;
static const size_t UPD_STATE_MAX = 8192;  // the updater's own limit for its state file
static const size_t UPD_NOTES_MAX = 1 << 20;

// [SECTION] The updater and its files -------------------------------------------------------------

const std::string& upd_helper(void) {
    if (!g_upd_resolved) {
        g_upd_resolved = 1;
        const char* dir = zemui_exe_dir();
        std::string path = dir && dir[0] ? disk_join_path(dir, "vemora-update") : "";
        g_upd_helper = !path.empty() && disk_file_size(path) >= 0 && !disk_is_dir(path) ? path : "";
    }
    return g_upd_helper;
}

int upd_run(const char* command) {
    const std::string& helper = upd_helper();
    if (helper.empty() || !command) return 0;
    // An argument list, never a shell line: no path or version can be read as a command.
    std::vector<std::string> words;
    for (const char* p = command; *p;) {
        while (*p == ' ') p++;
        const char* e = p;
        while (*e && *e != ' ') e++;
        if (e > p) words.emplace_back(p, (size_t)(e - p));
        p = e;
    }
    std::vector<const char*> argv = {helper.c_str(), "--detach"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    // The updater keeps its files where this program looks for them.
    const char* data = zemui_app_data_dir();
    if (data && data[0]) return zemui_spawn_detached_env(argv.data(), "VEMORA_DATA_DIR", data);
    return zemui_spawn_detached(argv.data());
}

static std::string upd_file(const char* name) {
    const char* data = zemui_app_data_dir();
    if (!data || !data[0]) return "";
    return disk_join_path(disk_join_path(data, "update"), name);
}

// The whole file when it exists and holds at most max bytes, else "".
static std::string upd_read(const char* name, size_t max) {
    std::string path = upd_file(name);
    if (path.empty()) return "";
    size_t size = 0;
    char* data = zemui_read_file(path.c_str(), max, &size);
    if (!data) return "";
    std::string out(data, size);
    free(data);
    return out;
}

void upd_parse_state(const std::string& text, std::string* word, std::string* ver, std::string* msg) {
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    size_t a = line.find('|');
    *word = line.substr(0, a);
    *ver = *msg = "";
    if (a == std::string::npos) return;
    size_t b = line.find('|', a + 1);
    *ver = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (b != std::string::npos) *msg = line.substr(b + 1);
}

int upd_state_code(const std::string& word) {
    if (word == "available") return UPD_AVAILABLE;
    if (word == "downloading") return UPD_DOWNLOADING;
    if (word == "ready") return UPD_READY;
    if (word == "error") return UPD_ERROR;
    return UPD_NONE;
}

std::string upd_label(int state) {
    switch (state) {
    case UPD_AVAILABLE: return "Update to " + g_upd_ver;
    case UPD_DOWNLOADING: return "Downloading\xE2\x80\xA6";
    case UPD_READY: return "Restart to update";
    case UPD_ERROR: return "Update failed - retry";
    default: return "";
    }
}

static void upd_watch(int64_t now_us, int64_t span_us) {
    g_upd_until_us = now_us + span_us;
    g_upd_next_us = now_us + UPD_POLL_US;
}

void upd_poll(void) {
    std::string word;
    upd_parse_state(upd_read("state", UPD_STATE_MAX), &word, &g_upd_ver, &g_upd_msg);
    g_upd_state = upd_state_code(word);
    if (g_upd_state) g_upd_notes = upd_read("notes", UPD_NOTES_MAX);
    if (word == "updated" && !g_upd_acked) {
        g_upd_acked = 1;
        upd_run("ack");
    }
    if (word != "checking" && word != "downloading") g_upd_until_us = 0;
}

void upd_click(int64_t now_us) {
    // A pretended state has no updater behind it.
    if (g_upd_debug) return;
    switch (g_upd_state) {
    case UPD_ERROR:
        upd_run("ack");
        upd_run("check");
        g_upd_state = UPD_NONE;
        upd_watch(now_us, UPD_WATCH_US);
        break;
    case UPD_AVAILABLE:
        upd_run("download");
        g_upd_state = UPD_DOWNLOADING;
        upd_watch(now_us, UPD_DL_WATCH_US);
        break;
    case UPD_READY: {
        // The updater waits for this process to end before it installs; closing without it running
        // would only quit the program.
        std::string cmd = "apply " + std::to_string(zemui_pid());
        if (upd_run(cmd.c_str())) zemui_window_close();
        break;
    }
    default: break;
    }
}

// [SECTION] The frame step ------------------------------------------------------------------------

void upd_layout(int view_w) {
    pal_font(12, PAL_BOLD);
    int label_w = pal_tw(upd_label(g_upd_state).c_str());
    pal_font_reset();
    g_upd_w = label_w + 40;
    g_upd_x = view_w - 173 - (g_win_chrome == 1 ? 192 : 0) - g_upd_w - 52;
}

static int upd_env_set(const char* name) {
    const char* v = getenv(name);
    return v && v[0];
}

static void upd_first_frame(void) {
    const char* debug = getenv("VEMORA_UPDATE_DEBUG");
    if (!debug || !debug[0]) return;
    g_upd_debug = 1;
    g_upd_ver = "9.9.9";
    g_upd_state = upd_state_code(debug);
    g_upd_notes = upd_read("notes", UPD_NOTES_MAX);
}

void upd_step(int64_t now_us) {
    g_upd_hover = 0;
    if (!g_upd_first_us) {
        g_upd_first_us = now_us ? now_us : 1;
        upd_first_frame();
    }
    if (g_upd_check_req) {
        g_upd_check_req = 0;
        if (g_upd_state != UPD_DOWNLOADING && !g_upd_debug && upd_run("check"))
            upd_watch(now_us, UPD_WATCH_US);
    }
    if (now_us - g_upd_first_us < UPD_BOOT_US) {
        zemui_invalidate();
    } else if (!g_upd_booted) {
        g_upd_booted = 1;
        // Without the updater there is nothing to read either: its files can only be stale.
        if (!g_upd_debug && !upd_helper().empty()) {
            upd_poll();
            upd_run("check --auto");
            upd_watch(now_us, UPD_WATCH_US);
        }
    }
    if (g_upd_until_us > 0) {
        if (now_us > g_upd_until_us) {
            g_upd_until_us = 0;
        } else {
            if (now_us >= g_upd_next_us) {
                g_upd_next_us = now_us + UPD_POLL_US;
                upd_poll();
            }
            // An idle window draws no frames, and the next read is due in one.
            zemui_invalidate();
        }
    }
    if (g_upd_state == UPD_NONE) return;
    // Laid out even while something else holds the pointer: the toolbar places itself by the chip.
    upd_layout(zemui_view_width());
    // The tour's card and the inspector hide the shared record's pointer when it is theirs.
    if (bugui_open()) return;
    g_upd_hover = upd_env_set("VEMORA_UPDATE_HOVER") ? 1 : 0;
    int mx = ui.mouse_x, my = ui.mouse_y, pressed = ui.mouse_pressed & ZEMUI_BTN_LEFT;
    if (mx < g_upd_x || mx >= g_upd_x + g_upd_w || my < UPD_CHIP_Y || my >= UPD_CHIP_Y + UPD_CHIP_H) return;
    g_upd_hover = 1;
    App_hide_input(ZEMUI_HIDE_POINTER);
    if (g_upd_state != UPD_DOWNLOADING && pressed) upd_click(now_us);
}

void upd_input(void) { upd_step(zemui_now_us()); }

// [SECTION] Drawing -------------------------------------------------------------------------------

static void upd_text(const std::string& text, int x, int y, int rgb) {
    zemui_set_fill(rgb);
    zemui_draw_atlas_text(text.c_str(), x, y);
}

static std::vector<std::string> upd_split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t e = text.find(sep, start);
        out.push_back(text.substr(start, e == std::string::npos ? std::string::npos : e - start));
        if (e == std::string::npos) return out;
        start = e + 1;
    }
}

// Leaves the body's font selected; the caller restores its own with pal_font_reset.
int upd_card_body(const std::string& notes, int x, int y, int draw) {
    int cy = 0, first = 1;
    for (std::string line : upd_split(notes, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f = upd_split(line, '\t');
        while (f.size() < 4) f.push_back("");
        pal_font(13, PAL_REGULAR);
        int lh = pal_th();
        if (f[0] == "V") {
            if (!first) cy += 6;
            std::string label = "V" + f[1];
            if (!f[2].empty()) label += "  \xC2\xB7 " + f[2];
            if (draw) pal_label(label.c_str(), x, y + cy);
            cy += lh + 6;
        } else if (f[0] == "I") {
            pal_font(11, PAL_BOLD);
            int kw = pal_tw(f[1].c_str());
            if (draw) {
                zemui_set_fill_alpha(pal(COLOR_ACCENT), pal_accent_soft_alpha() + 20);
                zemui_fill_rounded_rect(x, y + cy, kw + 12, 16, 8);
                upd_text(f[1], x + 6, y + cy + (16 - pal_th()) / 2, pal_accent_text());
            }
            pal_font(13, PAL_REGULAR);
            std::string item = f[2].empty() ? f[3] : f[2] + " - " + f[3];
            std::vector<std::string> lines = pal_wrap(item, 332 - kw);
            for (size_t k = 0; draw && k < lines.size(); k++)
                upd_text(lines[k], x + kw + 20, y + cy + (16 - lh) / 2 + (int)k * (lh + 3), pal(COLOR_TEXT));
            cy += std::max(20, (int)lines.size() * (lh + 3)) + 2;
        } else {
            continue;
        }
        first = 0;
    }
    return cy;
}

void upd_card_rect(int view_w, int view_h, int body_h, int head_h, int* x, int* y, int* w, int* h) {
    int right = g_upd_x + g_upd_w;
    *x = std::max(8, right > view_w - 8 ? view_w - UPD_CARD_W - 8 : right - UPD_CARD_W);
    *y = TITLEBAR_H + 4;
    *w = UPD_CARD_W;
    // Long notes are cut at the bottom of the window rather than run past it.
    *h = std::min(body_h + head_h + 38, std::max(0, view_h - *y - 8));
}

static void upd_draw_card(void) {
    if (g_upd_notes.empty()) return;
    int body_h = upd_card_body(g_upd_notes, 0, 0, 0);
    if (body_h <= 0) return;
    pal_font(15, PAL_BOLD);
    int head_h = pal_th();
    int x, y, w, h;
    upd_card_rect(zemui_view_width(), zemui_view_height(), body_h, head_h, &x, &y, &w, &h);
    if (h <= 0) return;
    pal_float_panel(x, y, w, h, 12);
    upd_text("What's new", x + 14, TITLEBAR_H + 18, pal(COLOR_TEXT));
    zemui_push_clip(x, y, w, h - 6);
    upd_card_body(g_upd_notes, x + 14, TITLEBAR_H + 28 + head_h, 1);
    zemui_pop_clip();
}

void upd_draw(void) {
    if (g_upd_state == UPD_NONE) return;
    int x = g_upd_x, y = UPD_CHIP_Y, w = g_upd_w;
    int hot = g_upd_hover && g_upd_state != UPD_DOWNLOADING;
    int alpha = hot ? (ui.dark ? 68 : 48) : pal_accent_soft_alpha();
    zemui_set_fill_alpha(pal(COLOR_ACCENT), alpha);
    zemui_fill_rounded_rect(x, y, w, UPD_CHIP_H, UPD_CHIP_H / 2);
    if (hot) zemui_set_cursor(16);
    int ink = pal_accent_text();
    zemui_set_line_width(2.0f);
    zemui_set_stroke(ink);
    zemui_draw_line(x + 17, y + 18, x + 17, y + 9);
    zemui_draw_line(x + 13, y + 12, x + 17, y + 8);
    zemui_draw_line(x + 17, y + 8, x + 21, y + 12);
    zemui_set_line_width(1.0f);
    pal_font(12, PAL_BOLD);
    upd_text(upd_label(g_upd_state), x + 28, y + (UPD_CHIP_H - pal_th()) / 2, ink);
    if (g_upd_hover) upd_draw_card();
    pal_font_reset();
}
