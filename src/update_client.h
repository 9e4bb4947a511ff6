// update_client.h — the update client (module `upd`): starts the updater program
// ("vemora-update", beside this program) in the background, watches the state line it writes in
// "<data dir>/update/state", and shows what it found as a chip in the title bar; hovering the
// chip shows a "What's new" card from "<data dir>/update/notes", clicking it starts the next step
// (retry, download, restart into the installer). The program never talks to the update feed.
//
// USAGE
//   upd_input();   // once a frame, before the interface is built (the toolbar reads g_upd_x)
//   upd_draw();    // once a frame, after the page and the tools
//
// UNITS AND RESULTS
//   Positions in logical units, y downward; times in microseconds of zemui_now_us. Integers: 1
//   done, 0 not. Nothing here is shown to the user besides the chip and the card.
//
// THE UPDATER
//   Started with an argument list, never through a shell: "vemora-update --detach <command…>",
//   with this program's data directory in VEMORA_DATA_DIR so both look at the same files.
//   Without the updater beside the program the client does nothing at all.
//
// SWITCHES
//   VEMORA_UPDATE_DEBUG=available|downloading|ready|error pretends that state with version
//   "9.9.9" (the notes file is still read); no updater runs and no state file is read.
//   VEMORA_UPDATE_HOVER (not empty) shows the chip as hovered, to look at the card.
//
// THREADS
//   UI thread only.
#ifndef VEMORA_UPDATE_CLIENT_H
#define VEMORA_UPDATE_CLIENT_H

#include <stdint.h>

#include <string>

enum { UPD_NONE = 0, UPD_AVAILABLE = 1, UPD_DOWNLOADING = 2, UPD_READY = 3, UPD_ERROR = 4 };
const int UPD_CHIP_H = 26;
const int UPD_CARD_W = 380;
const int64_t UPD_BOOT_US = 3000000;           // the automatic check starts this long after start-up
const int64_t UPD_POLL_US = 2000000;           // state-file reads while watching
const int64_t UPD_WATCH_US = 40000000;         // watching after a check
const int64_t UPD_DL_WATCH_US = 1800000000LL;  // watching after a download starts

// 0 nothing to show, 1 available, 2 downloading, 3 ready, 4 error.
extern int g_upd_state;
// The chip's x and width in the title bar (logical units), valid while g_upd_state is not 0; the
// toolbar's right group starts at the chip when it shows.
extern int g_upd_x, g_upd_w;
extern std::string g_upd_ver;      // version field of the state line
extern std::string g_upd_msg;      // message field (kept, not shown)
extern std::string g_upd_notes;    // the notes file, or empty
extern std::string g_upd_helper;   // the updater's path, or empty (then nothing runs)
extern int g_upd_resolved;         // g_upd_helper has been looked for
extern int64_t g_upd_first_us;     // time of the first frame, 0 before it
extern int g_upd_booted;           // the automatic check has been started
extern int64_t g_upd_until_us;     // watching the state file until then; 0 = not watching
extern int64_t g_upd_next_us;      // next state-file read while watching
extern unsigned char g_upd_hover;  // the pointer is over the chip this frame
extern int g_upd_debug;            // the state is pretended (VEMORA_UPDATE_DEBUG): nothing runs
extern int g_upd_check_req;        // the developer overlay asks for a check (taken by upd_input)

void upd_input(void);
void upd_draw(void);
// upd_input with the time given (tests drive the timers with it).
void upd_step(int64_t now_us);

// The updater's path, looked for once: "vemora-update" in the program's folder, or "" when that
// file is not there.
const std::string& upd_helper(void);
// Starts the updater with a command of space-separated words ("check --auto", "apply 4711");
// 1 started, 0 not (no updater, or it could not be started).
int upd_run(const char* command);
// Reads the state line and, when there is something to show, the notes; acknowledges "updated";
// stops watching unless a check or download is running.
void upd_poll(void);
// The state line's fields: the word up to the first "|" or line end, the version up to the
// second "|", the message the rest of the line.
void upd_parse_state(const std::string& text, std::string* word, std::string* ver, std::string* msg);
// 1..4 for "available", "downloading", "ready", "error"; 0 for any other word.
int upd_state_code(const std::string& word);
// The chip's label for a state ("" for 0).
std::string upd_label(int state);
// Places the chip in a view of this width (g_upd_x, g_upd_w).
void upd_layout(int view_w);
// The chip clicked in the current state: the next command, the state shown at once, the watch.
void upd_click(int64_t now_us);

// The "What's new" card's body from the notes text ("V\tversion\tdate" and
// "I\tkind\tscope\ttext" lines, others skipped): its height (0 when no line shows), drawn at
// (x, y) when draw is 1. Leaves its own font selected (pal_font): the caller resets.
int upd_card_body(const std::string& notes, int x, int y, int draw);
// The card's rectangle for a body and heading height in a view: 380 wide, ending at the chip's
// right edge, or 8 from the view's right when the chip reaches past that, never left of 8; cut
// 8 above the view's bottom.
void upd_card_rect(int view_w, int view_h, int body_h, int head_h, int* x, int* y, int* w, int* h);

#endif
