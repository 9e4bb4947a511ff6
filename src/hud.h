// The element registry and the developer overlay. Every frame, while inspect mode is on, screens
// register the rectangles they draw (kind, label, source position); the overlay outlines and
// describes the one under the mouse. F1 shows the overlay (frame and draw times, a frame-time
// graph, memory, version, the inspect switch; F2 restarts the statistics); "i" or its button
// switches inspect mode, during which presses belong to the inspector and reach no widget: the
// toolkit's mouse bits are cleared and hud_blocks_input() tells the page area. A click pins the
// element under the mouse.
//
// IDENTITY
//   A uid is (module tag << 32) | (line << 16) | column of the registering call: HUD_UID(tag)
//   makes the uid of the place it is written. An entry's lo is negative for toolkit-internal
//   elements, its slot and parent slot are -1 and its seq 0 for elements the program registers.
//
// UNITS AND RESULTS
//   Rectangles in window points, y downward, left and top inclusive. At most HUD_MAX_ENTRIES per
//   frame; later registrations are dropped. Lookups answer -1 or "?" for nothing found.
//
// FRAME
//   hud_init once (and harmlessly every frame), hud_input first among the input handlers,
//   hud_begin_frame when the toolkit frame begins, hud_collect after it ends, then at the end of
//   the frame hud_frame_end, hud_draw, hud_finish, hud_overlay.
#ifndef VEMORA_HUD_H
#define VEMORA_HUD_H

#include <source_location>
#include <string>
#include <vector>

typedef unsigned long long HudUid;

const unsigned HUD_TAG_MAIN = 0x1F15FF00u;
const unsigned HUD_TAG_CHROME = 0x1D8DC000u;
const unsigned HUD_TAG_HOME = 0x25022500u;
const unsigned HUD_TAG_BUGREPORT_UI = 0x028AD100u;
const unsigned HUD_TAG_TOOLS = 0x23C0BD00u;
const unsigned HUD_TAG_HUD = 0x61015900u;

enum { HUD_MAX_ENTRIES = 512 };

constexpr HudUid hud_uid_at(unsigned tag, unsigned line, unsigned column) {
    return ((HudUid)tag << 32) | ((HudUid)(line & 0xFFFFu) << 16) | (column & 0xFFFFu);
}
// The uid of a module as a whole (line and column 0): what the module table is keyed by.
constexpr HudUid hud_module_uid(unsigned tag) { return (HudUid)tag << 32; }
#define HUD_UID(tag) \
    hud_uid_at((tag), std::source_location::current().line(), std::source_location::current().column())

// Entries of this frame: g_e_n used, the parallel lists keep their length between frames.
extern int g_e_n;
extern std::vector<std::string> g_e_kind, g_e_label;
extern std::vector<unsigned> g_e_hi;
extern std::vector<int> g_e_lo, g_e_x, g_e_y, g_e_w, g_e_h, g_e_slot, g_e_pslot, g_e_seq;
// Module table: tag and source name.
extern std::vector<unsigned> g_f_hi;
extern std::vector<std::string> g_f_path;
// Inspect mode; the overlay took the mouse this frame; the entry under the mouse (-1 = none).
extern int g_insp_on, g_hud_block, g_hover;
// Start of this frame and the time since the previous one (microseconds), set by the frame.
extern long long g_hud_t0, g_hud_frame_us;

// One uid of each module, for its entry in the module table.
HudUid hud_tag_main(void);
HudUid hud_tag_chrome(void);
HudUid hud_tag_home(void);
HudUid hud_tag_hud(void);

// Appends an entry unless HUD_MAX_ENTRIES are registered this frame. Call while inspecting.
void hud_add(const char* kind, const char* label, unsigned hi, int lo, int x, int y, int w, int h, int slot,
             int parent_slot, int seq);
// hud_add for a program element at the place `uid` names; nothing unless inspect mode is on.
void hud_mark(const char* kind, const char* label, int x, int y, int w, int h, HudUid uid);
// Adds the uid's module to the module table; returns its index.
int hud_register_file(HudUid uid, const char* source_name);

int hud_inspecting(void);
int hud_blocks_input(void);
// Switches inspect mode (and the toolkit's automation records with it) and forgets this frame's
// entries and the hovered one.
void hud_set_inspect(int on);
void hud_begin_frame(void);

// The entry containing the point, the latest registered first (it is drawn on top); -1 if none.
int hud_resolve(int x, int y);
// The module's source name, "?" for a tag not in the table.
const char* hud_file(unsigned tag);
// "src/home:170" for a program entry, HUD_SRC_TOOLKIT for a toolkit-internal one, "?" for an
// entry not registered this frame.
std::string hud_src(int entry);
#define HUD_SRC_TOOLKIT "(toolkit)"

// Frame hooks.
void hud_init(void);
void hud_input(void);
void hud_collect(void);
void hud_frame_end(void);
void hud_draw(void);
void hud_finish(void);
void hud_overlay(void);

#endif
