// toolkit.h — the immediate-mode UI toolkit: one context per program holding this frame's input,
// the style, widget identity across frames, layout, containers, controls and the command list
// that the renderer draws. Names are Context_* (the context's operations) and render_*; the
// toolkit knows only the platform layer's public drawing operations.
//
// USAGE (once a frame)
//   copy the input into the context; Context_begin_frame(ctx);
//   if (Context_begin_window_ex(ctx, "Root", r, OPT_NO_TITLE, uid)) { ...widgets...;
//       Context_end_window(ctx); }
//   Context_end_frame(ctx); render_commands(ctx);
//   Every Context_begin_* that answers 1 is closed by its matching Context_end_* in the same
//   frame, innermost first; one that answers 0 is not closed.
//
// IDENTITY
//   A uid is a 64-bit site key of a widget call: (module tag << 32) | (line << 16) | column. A lid
//   is the key a caller gives: a uid, a uid plus an item index, or a state variable's address. A
//   seq is the number the context gives a node; it survives from one frame to the next while the
//   node's lid comes back in the same parent, in the same order relative to its siblings. Hover
//   and focus hold seqs.
//
// UNITS AND RESULTS
//   Coordinates are the platform's logical units, colours four channels 0..255. Interactive calls
//   answer RES_* bits; lookups answer an index or -1. Popping an empty stack is a programming
//   error: the program prints "Runtime error: Vec_pop: underflow." and ends with exit code 1.
//
// MEMORY
//   Texts handed to the context must stay valid until render_commands has run: texts built
//   during the frame live in the platform's frame scratch memory (zemui_scratch.h). The context
//   is created once; a frame allocates nothing unless a list outgrows its reserve.
//
// FILES
//   context.cpp (identity, frame, pools, hover and focus, animations, input), layout.cpp,
//   containers.cpp (windows, popups, panels, scrollbars, headers and tree nodes), controls.cpp,
//   commands.cpp (recording and iteration), render.cpp (the command walk), inspect.cpp (queries
//   for tools), palette.cpp (theme tables).
#ifndef VEMORA_TOOLKIT_H
#define VEMORA_TOOLKIT_H

#include <cstdint>
#include <string>
#include <vector>

typedef uint64_t Lid;

struct Rect {
    int x, y, w, h;
};

struct Vec2 {
    int x, y;
};

// A colour as four channels 0..255 (the platform takes 0xRRGGBB with the alpha apart).
struct Color {
    int r, g, b, a;
};

// The theme's colour slots; every control, program widget and painter takes its colours here.
enum {
    COLOR_TEXT = 0,
    COLOR_BORDER = 1,
    COLOR_WINDOW_BG = 2,
    COLOR_TITLE_BG = 3,
    COLOR_TITLE_TEXT = 4,
    COLOR_PANEL_BG = 5,
    COLOR_BUTTON = 6,
    COLOR_BUTTON_HOVER = 7,
    COLOR_BUTTON_FOCUS = 8,
    COLOR_BASE = 9,
    COLOR_BASE_HOVER = 10,
    COLOR_BASE_FOCUS = 11,
    COLOR_SCROLL_BASE = 12,
    COLOR_SCROLL_THUMB = 13,
    COLOR_SURFACE = 14,
    COLOR_RAISED = 15,
    COLOR_FIELD = 16,
    COLOR_HOVER_SURFACE = 17,
    COLOR_STRONG_BORDER = 18,
    COLOR_TEXT_SECONDARY = 19,
    COLOR_TEXT_MUTED = 20,
    COLOR_ACCENT = 21,
    COLOR_ACCENT_STRONG = 22,
    COLOR_ON_ACCENT = 23,
    COLOR_TEXT_MAX = 24,
    COLOR_ACCENT_SOFT = 25,
    COLOR_COUNT = 26
};

// Options taken by containers and controls.
enum {
    OPT_ALIGN_CENTER = 1,
    OPT_ALIGN_RIGHT = 2,
    OPT_NO_INTERACT = 4,
    OPT_NO_FRAME = 8,
    OPT_NO_RESIZE = 16,
    OPT_NO_SCROLL = 32,
    OPT_NO_CLOSE = 64,
    OPT_NO_TITLE = 128,
    OPT_HOLD_FOCUS = 256,
    OPT_AUTO_SIZE = 512,
    OPT_POPUP = 1024,
    OPT_CLOSED = 2048,
    OPT_EXPANDED = 4096
};

// Result bits of interactive calls.
enum { RES_ACTIVE = 1, RES_SUBMIT = 2, RES_CHANGE = 4 };

// Mouse bits (the platform's) and the key bits the controls read.
enum { MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_MIDDLE = 4 };
enum { KEY_SHIFT = 1, KEY_CTRL = 2, KEY_ALT = 4, KEY_BACKSPACE = 8, KEY_RETURN = 16 };

// The lids of the window parts the toolkit makes itself.
const Lid LID_TITLE = (Lid)-1, LID_CLOSE = (Lid)-2, LID_RESIZE = (Lid)-3, LID_SCROLLBAR_Y = (Lid)-4,
          LID_SCROLLBAR_X = (Lid)-5;

// Command kinds and icons.
enum {
    CMD_JUMP = 0,
    CMD_CLIP = 1,
    CMD_RECT = 2,
    CMD_TEXT = 3,
    CMD_ICON = 4,
    CMD_LINE = 5,
    CMD_IMAGE = 6,
    CMD_GRID = 7
};
enum {
    ICON_CLOSE = 1,
    ICON_CHECK = 2,
    ICON_COLLAPSED = 3,
    ICON_EXPANDED = 4,
    ICON_CHEVRON_LEFT = 5,
    ICON_CHEVRON_RIGHT = 6,
    ICON_CHEVRON_DOWN = 7,
    ICON_CHEVRON_UP = 8,
    ICON_PAGE = 9
};

// Element kinds of the automation registry.
enum {
    AUTO_UNKNOWN = 0,
    AUTO_BUTTON = 1,
    AUTO_TEXTBOX = 2,
    AUTO_SLIDER = 3,
    AUTO_CHECKBOX = 4,
    AUTO_CARD = 5,
    AUTO_NAV = 6,
    AUTO_TREE = 7,
    AUTO_FIELD = 8,
    AUTO_HEADER = 9,
    AUTO_LABEL = 10
};

const int UNCLIPPED = 16777216;  // the unclipped rectangle's size; a clip wider than this - 1 is "off"
const int NODE_BUFFER_SLOTS = 16384;
const int ANIM_MAX = 32;
const int EDIT_BUF_SIZE = 128;

struct Style {
    int font;            // always 0
    int size_x, size_y;  // default control size; size_y follows the font's line height
    int padding, spacing, indent, title_height, scrollbar_size, thumb_size, radius;
};

// One fixed-size drawing command (see render_commands for what each kind does).
struct Command {
    int type;
    int dest;        // jump: the next command to execute; -1 in every other kind
    int x, y, w, h;  // line: x1, y1, x2, y2
    Color color;
    const char* text;
    int px, py;  // text: top-left
    int value;   // rect: radius; text: size (0 = base font); icon: number; image, grid: handle
    int weight;
    int vertical;
    int reserved;
};

struct Layout {
    Rect body, next;
    Vec2 position, size, max;
    int items, item_index, next_row, next_type, indent;
};

struct Container {
    int head, tail;
    Rect rect, body;
    Vec2 content_size, scroll;
    int zindex;
    int open;
};

struct PoolItem {
    int64_t id;
    int last_update;
    int reserved;
};

struct NodeSlot {
    Lid lid;
    Rect rect;
    int seq;
    int skip;  // subtree size, counting the node itself
};

struct ScopeEntry {
    int parent, cursor, end;
};

struct AutoEntry {
    int kind, seq;
    Rect rect;
    const char* label;
    int hovered, focused, index, reserved, extra;
};

struct Anim {
    uint64_t key;
    int from, current, duration, elapsed, easing;
};

struct Context {
    // Text measurement (the platform's atlas by default; tests may install their own).
    int (*text_width)(const char* text);
    int (*text_height)(void);
    Style style;
    // Interaction state.
    int hover, focus, last_id;
    Lid pending_focus;
    Rect last_rect;
    int last_zindex;
    int updated_focus;
    int frame;
    int hover_root, next_hover_root, scroll_target;
    int number_edit;  // seq of the number field being edited, 0 = none
    char number_edit_buf[EDIT_BUF_SIZE];
    char textbox_buf[EDIT_BUF_SIZE];
    // Lists.
    std::vector<Command> commands;
    std::vector<int> roots, container_stack;
    std::vector<Rect> clip_stack;
    std::vector<Layout> layouts;
    std::vector<PoolItem> container_pool, treenode_pool;
    std::vector<Container> containers;
    std::vector<ScopeEntry> scopes;
    std::vector<AutoEntry> registry;
    // Node tree: two buffers of NODE_BUFFER_SLOTS slots; slot 0 of each is its root.
    std::vector<NodeSlot> nodes;
    int fill[2];
    int buffer;
    int seq_counter, frame_base_seq;
    int parent, cursor, search_end;
    int node, matched;
    // Input, copied from the platform each frame.
    int mouse_x, mouse_y, last_mouse_x, last_mouse_y, delta_x, delta_y;
    int scroll_x, scroll_y, scroll_px_y;
    int mouse_down, mouse_pressed;
    int key_down, key_pressed;
    std::string input_text;
    // Animations.
    Anim anims[ANIM_MAX];
    int anim_count;
    int frame_ms;
    // Palette and the developer inspector's automation switch.
    int dark;
    Color colors[COLOR_COUNT];
    int automation;
};

// [SECTION] Context, identity, pools (context.cpp) ------------------------------------------------
void Context_init(Context* c);
void Context_begin_frame(Context* c);
void Context_end_frame(Context* c);
int Context_node_begin(Context* c, Lid lid);
int Context_node_begin_key(Context* c, Lid lid, int64_t offset);
int Context_push_uid(Context* c, Lid lid);
void Context_pop_uid(Context* c);
void Context_scope_push(Context* c);
void Context_scope_pop(Context* c);
void Context_node_set_rect(Context* c, Rect r);
void Context_node_set_rect_slot(Context* c, int slot, Rect r);
void Context_set_focus(Context* c, int seq);
void Context_set_focus_lid(Context* c, Lid lid);
int Context_pool_get(const std::vector<PoolItem>& pool, int64_t id);
int Context_pool_init(Context* c, int64_t id);
void Context_pool_update(Context* c, int index);
int Context_treenode_pool_get(Context* c, int64_t id);
int Context_treenode_pool_init(Context* c, int64_t id);
void Context_treenode_pool_update(Context* c, int index);
int Context_get_container_by_id(Context* c, Lid id, int options);
void Context_bring_to_front(Context* c, int index);
int Context_mouse_over(Context* c, Rect r);
int Context_in_hover_root(Context* c);
void Context_update_control(Context* c, int seq, Rect r, int options);
void Context_anim_start(Context* c, uint64_t key, int value, int duration);
void Context_anim_start_ease(Context* c, uint64_t key, int value, int duration, int easing);
int Context_anim_get(Context* c, uint64_t key, int target);
int Context_anim_active(Context* c, uint64_t key);
void Context_anim_update_all(Context* c);
// Records an element for scripted input while the automation switch is on.
void Context_auto_record(Context* c, int kind, int seq, Rect r, const char* label, int index, int extra);
int Context_text_width(Context* c, const char* text);
int Context_text_height(Context* c);
// Input entry points (the program's frame copies the platform's state into the same fields).
void Context_input_mousemove(Context* c, int x, int y);
void Context_input_mousedown(Context* c, int x, int y, int bits);
void Context_input_mouseup(Context* c, int x, int y, int bits);
void Context_input_scroll(Context* c, int dx, int dy);
void Context_input_keydown(Context* c, int bits);
void Context_input_keyup(Context* c, int bits);
void Context_input_text(Context* c, const char* text);
void Context_input_frame_time(Context* c, int ms);
// Ends the program as a programming error ("Runtime error: <message>", exit code 1).
[[noreturn]] void Context_fatal(const char* message);

// [SECTION] Palette (palette.cpp) -----------------------------------------------------------------
// A theme is the whole colour table: installing one each frame switches every slot at once.
// Accent index 0 is the theme's own accent (the one the program uses), 1..5 fixed variants, any
// other index the indigo pair.
void Context_apply_palette(Context* c, int dark, int accent);
// Slots 21..23 only, from the fixed accent rows (index 0 counts as "any other" here).
void Context_apply_accent(Context* c, int index);
// Slots 21 and 22 from the theme's own accent, unless keep is set.
void Context_apply_theme_accent(Context* c, int dark, int keep);
// The slot's colour; all zero for a slot outside 0..25.
Color Context_get_color(const Context* c, int slot);

// [SECTION] Layout (layout.cpp) -------------------------------------------------------------------
void Context_push_layout(Context* c, Rect body, Vec2 scroll);
Layout Context_get_layout(Context* c);
void Context_set_layout(Context* c, const Layout& l);
void Context_layout_row(Context* c, int count, int width, int height);
void Context_layout_cols(Context* c, int count, const int* widths, int height);
void Context_layout_width(Context* c, int w);
void Context_layout_height(Context* c, int h);
void Context_layout_set_next(Context* c, Rect r, int relative);
Rect Context_layout_next(Context* c);
void Context_layout_begin_column(Context* c);
void Context_layout_end_column(Context* c);
std::vector<int>& Context_mu_pool_widths(Context* c, int depth);

// [SECTION] Containers (containers.cpp) -----------------------------------------------------------
int Context_begin_window_ex(Context* c, const char* title, Rect r, int options, Lid uid);
void Context_end_window(Context* c);
void Context_open_popup(Context* c, Lid uid);
int Context_begin_popup(Context* c, const char* name, Lid uid);
void Context_end_popup(Context* c);
void Context_begin_panel_ex(Context* c, const char* name, int options, Lid uid);
void Context_end_panel(Context* c);
int Context_header(Context* c, Lid uid, const char* label, int is_treenode, int options);
int Context_header_ex(Context* c, const char* label, int options, Lid uid);
int Context_begin_treenode_ex(Context* c, const char* label, int options, Lid uid);
void Context_end_treenode(Context* c);
void Context_begin_root_container(Context* c, int index);
void Context_end_root_container(Context* c);
void Context_push_container_body(Context* c, int index, Rect body, int options);
void Context_pop_container_end(Context* c);
void Context_scrollbars(Context* c, int index, Rect* body);
void Context_scrollbar_y(Context* c, int index, Rect* body, Vec2 cs);
void Context_scrollbar_x(Context* c, int index, Rect* body, Vec2 cs);
int Context_get_current_container_idx(Context* c);
Container* Context_get_current_container(Context* c);
// Getters answer 0 and setters do nothing for an index that names no container.
int Context_get_container_content_size_y(Context* c, int index);
void Context_set_container_scroll_y(Context* c, int index, int value);
void Context_set_container_rect(Context* c, Lid uid, Rect r);
void Context_push_clip_rect(Context* c, Rect r);
void Context_pop_clip_rect(Context* c);
Rect Context_get_clip_rect(Context* c);
// 2 entirely outside the current clip, 0 entirely inside, 1 partly.
int Context_check_clip(Context* c, Rect r);

// [SECTION] Controls (controls.cpp) ---------------------------------------------------------------
void Context_draw_control_frame(Context* c, int seq, Rect r, int slot, int options);
void Context_draw_control_text(Context* c, const char* text, Rect r, int slot, int options);
void Context_draw_control_text_sized(Context* c, const char* text, Rect r, int slot, int options, int size);
void Context_label(Context* c, const char* text, Lid uid);
void Context_text(Context* c, const char* text);
int Context_button_ex(Context* c, const char* label, int icon, int options, Lid uid);
int Context_checkbox(Context* c, const char* label, int* state, Lid uid);
int Context_textbox_raw_impl(Context* c, char* buf, int seq, Rect r, int options);
int Context_textbox(Context* c, int options, Lid uid);
int Context_number_textbox(Context* c, int value, Rect r, int seq);
int Context_slider(Context* c, int value, int low, int high, int step, int options, Lid uid);
int Context_slider_int(Context* c, int value, int low, int high, int step, int options, Lid uid);
int Context_number(Context* c, int value, int step, Lid uid);
// Edit buffers: 0 the number-edit buffer, 1 the text-box buffer.
int Context_edit_buf_byte(Context* c, int buffer, int index);
void Context_set_edit_byte(Context* c, int buffer, int index, int byte);
int Context_edit_buf_len(Context* c, int buffer);
const char* Context_edit_buf_str(Context* c, int buffer);
void Context_set_textbox(Context* c, const char* text);
// "<value>.00" and "<value>" into out (at least 16 bytes).
void format_slider_str(char* out, int value);
void format_int_str(char* out, int value);

// [SECTION] Commands (commands.cpp) ---------------------------------------------------------------
// Each returns the index of the command written, or -1 when it was clipped away entirely.
int Context_push_jump(Context* c, int destination);
int Context_set_clip_cmd(Context* c, Rect r);
int Context_draw_rect(Context* c, Rect r, Color color, int radius);
void Context_draw_box(Context* c, Rect r, Color color);
void Context_draw_frame(Context* c, Rect r, int slot);
int Context_draw_text_cmd(Context* c, const char* text, Vec2 pos, Color color);
int Context_draw_text_cmd_sized(Context* c, const char* text, Vec2 pos, Color color, int size);
int Context_draw_text_cmd_weighted(Context* c, const char* text, Vec2 pos, Color color, int size, int weight);
int Context_draw_text_cmd_weighted_pw(Context* c, const char* text, Vec2 pos, Color color, int size,
                                      int weight, int width);
int Context_draw_text_vertical_cmd(Context* c, const char* text, Vec2 pos, Color color, int size);
int Context_draw_icon_cmd(Context* c, int icon, Rect r, Color color);
int Context_draw_image_cmd(Context* c, int image, Rect r);
int Context_draw_grid_cmd(Context* c, int grid, Rect r);
int Context_draw_line_cmd(Context* c, int x1, int y1, int x2, int y2, Color color);
// The next non-jump command at or after index (following jumps; below 1 starts at 0), or -1.
int Context_next_command(Context* c, int index);
const Command* Context_get_command(Context* c, int index);
int next_render_index(const std::vector<Command>& list, int index);

// [SECTION] Rendering (render.cpp) ----------------------------------------------------------------
// Draws the frame's command list through the platform's drawing operations.
void render_commands(Context* c);
void render_text_cmd(const Command& cmd);
void render_icon(int icon, int x, int y, int w, int h, int r, int g, int b);
int pack_color(int r, int g, int b);
void render_set_fill(int color, int alpha);
void render_set_stroke(int color, int width);
void render_text(const char* text, int x, int y);
void render_text_vertical(const char* text, int x, int y);
void render_select_font(int size, int weight);
void render_font_sample_base(void);
void render_restore_font(void);

// [SECTION] Inspection (inspect.cpp) --------------------------------------------------------------
struct NodeInfo {
    int slot;
    Lid lid;
    int seq, skip, parent, parent_end, depth, children, is_new;
    Rect rect;
};
int Context_inspect_node_count(Context* c);
int Context_inspect_frame_base_seq(Context* c);
// The record of a slot of the current buffer; 0 when the slot holds no node.
int Context_inspect_node(Context* c, int slot, NodeInfo* out);
int Context_inspect_parent(Context* c, int slot);
int Context_inspect_first_child(Context* c, int slot);
int Context_inspect_next_sibling(Context* c, int slot);
int Context_inspect_find_by_seq(Context* c, int seq);
int Context_inspect_find_by_lid(Context* c, Lid lid);
int Context_inspect_prev_find_by_seq(Context* c, int seq);
// The seq the lid had in the previous frame, 0 when it had none.
int Context_seq_of_lid(Context* c, Lid lid);
int Context_inspect_registry_find(Context* c, int seq);
std::string Context_inspect_dump(Context* c);
std::string Context_print(Context* c);
// The first and the end slot of the current buffer's nodes (the root excluded).
int Context_inspect_first_slot(Context* c);
int Context_inspect_end_slot(Context* c);

#endif
