// Notes pinned to the drawing: the editing rules, the numbered markers and their cards, and the
// notes panel on the right of the page area with its two tabs ("Notes", a searchable list of the
// document's notes, and "Pages", the pages with their measurement counts).
//
// USAGE
//   The measuring tools' input step calls, in its order: nt_frame_begin, nt_pre (editing and the
//   search field, with the keyboard), nq_panel_input while the mouse is over the panel,
//   nt_canvas_input for hover and card presses over the drawing, nt_tool_press for the Note tool.
//   The tools' drawing calls draw_note_markers, draw_note_card and draw_notes_panel.
//   The note store itself (page, x, y, text) lives in measure.h.
//
// UNITS AND RESULTS
//   Areas are (x, y, width, height) in screen pixels; note points are page units. A note index is
//   its store position (its marker shows index + 1); -1 means none. Widths are pixels of the
//   note font (13 regular). Nothing here fails: an index out of range is ignored.
//
// TEXT RULES
//   Typed and pasted text is printable ASCII (0x20..0x7E), at most NT_MAX per note, one line. A
//   loaded note may hold other bytes; they measure 0 wide and Backspace removes a whole UTF-8
//   sequence. A note whose text is empty when editing ends is deleted.
#ifndef VEMORA_NOTES_H
#define VEMORA_NOTES_H

#include <string>
#include <vector>

struct ToolInput;

const int NT_MAX = 240;      // characters of a note
const int NS_MAX = 60;       // characters of the panel's search query
const int NP_W = 288;        // the notes panel's width
const int NT_MARK_R = 15;    // marker radius; the hit box is as wide on both axes
const int NC_W = 280;        // card width
const int NC_WRAP = 250;     // card text width
const int NQ_WRAP = 237;     // panel row text width
const int NQ_ROW_W = 263;    // panel row, tabs and search field width
const int NQ_PAGE_ROW = 36;  // Pages tab: row pitch (32 high)

// [SECTION] State -------------------------------------------------------------------------------

extern int g_nt_sel;                         // selected note
extern int g_nt_edit;                        // note being edited
extern std::string g_nt_buf;                 // its characters (written back to the note on every change)
extern int g_nt_hover;                       // hovered note this frame
extern int g_nt_show;                        // note whose card is shown this frame
extern int g_nc_x, g_nc_y, g_nc_w, g_nc_h;   // the last laid-out card (screen)
extern std::vector<std::string> g_nc_lines;  // its wrapped text
extern int g_nq_tab;                         // 0 "Notes", 1 "Pages"
extern int g_nq_scroll;                      // list scroll, pixels
extern std::string g_ns_buf;                 // search query
extern int g_ns_focus;                       // the search field has the keyboard
extern int g_ns_qver;                        // bumped on every change of the query
// Search results: note indexes in store order, page tags ("p3") and one-line labels.
extern std::vector<int> g_ns_hits;
extern std::vector<std::string> g_ns_tags, g_ns_labels;
// Result rows: top (from the list top, unscrolled), height, first line and line count in
// g_nq_lines; g_nq_total is the list's height.
extern std::vector<int> g_nq_y, g_nq_h, g_nq_first, g_nq_n;
extern std::vector<std::string> g_nq_lines;
extern int g_nq_total;
extern int g_np_hover;  // hovered row of the panel's list (result or page index)

// [SECTION] Text --------------------------------------------------------------------------------

// Width of an ASCII character 32..126 in the note font (measured once), 0 for any other byte.
int nt_cw(int c);
int nt_text_w(const std::string& text);
// ASCII lower case; every other byte unchanged.
int nt_lc(int c);
// Whether the text contains the query, ASCII letters compared without regard to case. An empty
// query matches everything. The cross-document search uses the same rule.
int nt_matches(const std::string& text, const std::string& query);
// Words (runs between spaces) filled into lines of at most `width`; a word wider than that is
// broken between characters. An empty text gives no lines.
std::vector<std::string> nq_wrap(const std::string& text, int width);
// At most 3 lines; with more, the third holds the rest joined by spaces, clipped to 237 pixels.
std::vector<std::string> nq_clamp(const std::vector<std::string>& lines);
// Characters while they and "..." fit in the width, then "..." (also when nothing was cut).
std::string nq_clip(const std::string& text, int width);
std::string nt_num_str(int n);
std::string npc_num(int n);
// "Page 3" for page index 2.
std::string nq_pname(int page);
// Measurements (rectangles, lines, polylines) on a page.
int nq_pcount(int page);

// [SECTION] Notes -------------------------------------------------------------------------------

// Appends an empty note on the current page at the page point and starts editing it.
void nt_add(int x, int y);
void nt_begin_edit(int note);
// Ends editing; the note is deleted when its text is empty. Nothing when no note is edited.
void nt_commit(void);
// Removes the note (later ones move down); clears selection, editing, hover and the shown card.
void nt_delete(int note);
// The editing step: typed and pasted text, Backspace, Enter.
void nt_edit_input(const ToolInput* in);
// The newest note of the current page whose marker is within 15 pixels on both axes; -1 none.
int nt_hit(int mx, int my);
// Ends editing, shows the note's page (a page not yet built is shown once it is) with the note's
// point at the centre of the area at the current zoom, and selects the note.
void nt_jump(int note, int x, int y, int w, int h);
// Forgets every selection, hover, edit and the search focus (the store is emptied elsewhere).
void nt_reset(void);

// [SECTION] Card --------------------------------------------------------------------------------

// Lays out the card of a note in the area: g_nc_* and g_nc_lines.
void nc_layout(int note, int x, int y, int w, int h);
// Whether the point is within the last laid-out card grown by `margin`.
int nt_in_card(int mx, int my, int margin);
int nq_trash_x(void);
int nq_pencil_x(void);
int nq_btn_y(void);
int nq_hit_trash(int mx, int my);
int nq_hit_pencil(int mx, int my);

// [SECTION] Search and panel --------------------------------------------------------------------

// The search field's input while it has the keyboard.
void ns_input(const ToolInput* in);
// Rebuilds the results and their rows when the notes or the query changed.
void ns_refresh(void);
void nq_build_notes(void);
// The panel's left edge and top for the page area.
int np_x(int x, int w);
int np_y(int y);
int np_contains(int x, int y, int w, int h, int mx, int my);
// Panel-relative tests (rx from the panel's left edge, ry from the area's top).
int nq_in_tabs(int rx, int ry);
int np_in_search(int rx, int ry);
int np_in_clear(int rx, int ry);
int nq_list_top(void);
int nq_list_bot(int h);
// Largest scroll of the list for the area height.
int nq_list_max(int h);
// The list row under a panel-relative point: result or page index, -1 none.
int nq_row_at(int rx, int ry, int h);
void nq_panel_input(const ToolInput* in, int x, int y, int w, int h);

// [SECTION] Input steps of the tools ------------------------------------------------------------

// Start of the tools' step: this frame's hover and shown card are cleared.
void nt_frame_begin(void);
// Editing and search input, Ctrl+F, and what a press anywhere ends. 1 while notes hold the
// keyboard.
int nt_pre(const ToolInput* in, int x, int y, int w, int h);
// Hover and cards over the drawing; 1 when the mouse is over the shown card (which takes it).
// `may_hover`: the Select or Note tool without a drawing gesture.
int nt_canvas_input(const ToolInput* in, int x, int y, int w, int h, int may_hover);
// The Note tool's press: edits the note under the mouse or adds one at the mouse's page point.
void nt_tool_press(int mx, int my);

// [SECTION] Drawing -----------------------------------------------------------------------------

void draw_note_markers(int x, int y, int w, int h);
void draw_note_marker(int x, int y, int rgb, int highlighted, int number);
void nt_teardrop(int cx, int cy, int r, int rgb, int alpha);
void draw_note_card(int x, int y, int w, int h);
void draw_notes_panel(int x, int y, int w, int h);

// Lines describing the notes for the tools' state dump: one "note page x y text" per note, then
// "notes sel edit show tab focus hits card-x card-y query".
void nt_dump(std::string* out);

#endif
