// toolkit.h — the immediate-mode UI toolkit: one context per program holding this frame's input,
// the style and the command list that the renderer draws. Widgets, layout and containers build on
// it. Names are Context_* (the context's operations) and render_commands; the toolkit knows only
// the platform layer's public drawing operations.
//
// FRAME AND PAIRING RULES
//   Once a frame: copy the input into the context, Context_begin_frame, build every container
//   and widget, Context_end_frame, then render_commands. Every Context_begin_* that answers 1 is
//   closed by its matching Context_end_* in the same frame, innermost first; one that answers 0
//   is not closed. The root container is closed with Context_end_root_container.
//
// IDENTITY
//   A container or widget is known across frames by an `unsigned` id (a "site"): a hash of its
//   label within the enclosing scope, or a fixed value given by the caller (uid_root_window()).
//   Ids only need to be unique among the elements alive in one frame.
//
// MEMORY
//   Texts handed to the context must stay valid until render_commands has run: texts built
//   during the frame live in the platform's frame scratch memory (zemui_scratch.h).
#ifndef VEMORA_TOOLKIT_H
#define VEMORA_TOOLKIT_H

#include <string>

struct Rect {
    int x, y, w, h;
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

struct Style {
    int size_x, size_y;  // default control size; size_y follows the font's line height
};

struct Context {
    // Input copied from the platform each frame.
    int mouse_x, mouse_y;
    int mouse_down, mouse_pressed;
    int key_down, key_pressed;
    int scroll_x, scroll_y, scroll_px_y;
    std::string input_text;
    int frame_ms;  // frame time used by animations
    int dark;
    Style style;
    int frame;
    int command_count;  // commands recorded this frame
    // Controls record themselves for the developer inspector's scripted input while this is set.
    int automation;
    Color colors[COLOR_COUNT];
};

const int OPT_NOTITLE = 1, OPT_NORESIZE = 2, OPT_NOFRAME = 4;

void Context_init(Context* c);
void Context_begin_frame(Context* c);

// Palette. A theme is the whole colour table: installing one each frame switches every slot at once.
// Accent index 0 is the theme's own accent (the one the program uses), 1..5 fixed variants, any
// other index the indigo pair.
void Context_apply_palette(Context* c, int dark, int accent);
// Slots 21..23 only, from the fixed accent rows (index 0 counts as "any other" here).
void Context_apply_accent(Context* c, int index);
// Slots 21 and 22 from the theme's own accent, unless keep is set.
void Context_apply_theme_accent(Context* c, int dark, int keep);
// The slot's colour; all zero for a slot outside 0..25.
Color Context_get_color(const Context* c, int slot);

// True when the window is open and its content should be built.
int Context_begin_window_ex(Context* c, const char* title, Rect r, int opts, unsigned site);
void Context_set_container_rect(Context* c, unsigned site, Rect r);
void Context_end_root_container(Context* c);
void Context_end_frame(Context* c);

// Draws the frame's command list through the platform's drawing operations.
void render_commands(Context* c);

#endif
