// The theme as the program paints with it: packed colours from the UI context's palette, the
// fixed theme colours outside it, and the small painters (shadows, panels, cards, tooltips, key
// caps, tags, chips, labels) that draw straight through the platform's primitives instead of
// through toolkit commands. Painters draw at once, so they belong after render_commands.
//
// UNITS AND RESULTS
//   Positions and sizes in logical units (window points), y downward. Colours are 0xRRGGBB; an
//   alpha, where one is taken, is 0..255. Widths and heights are returned in points; nothing here
//   fails: an empty or null text measures 0 wide.
//
// FONTS
//   Font weights are PAL_REGULAR, PAL_BOLD and PAL_SEMIBOLD. The platform has a regular and a bold
//   face only, so PAL_SEMIBOLD is drawn with the bold face (other weights with the regular one).
//   A painter that switches the font puts back the font that was active when it was called.
//   Callers that measure or draw their own text pair pal_font with pal_font_reset, which returns
//   to the font active before the first pal_font.
#ifndef VEMORA_PALETTE_H
#define VEMORA_PALETTE_H

enum { PAL_REGULAR = 0, PAL_BOLD = 1, PAL_SEMIBOLD = 2 };
enum { PAL_FADE_SLOTS = 8 };

// The font active before the first pal_font since the last reset; 0 while none is recorded.
extern int g_pal_base_size, g_pal_base_weight;
// Hover fades: level 0..255 and the time of the last update (ms, -1 = never) per slot.
extern int g_hv_lvl[PAL_FADE_SLOTS];
extern long long g_hv_t[PAL_FADE_SLOTS];

// ---- colours -------------------------------------------------------------------------------------

// The current theme's slot 0..25 as 0xRRGGBB (0 outside the table).
int pal(int slot);
int pal_success(void);
int pal_warn(void);
int pal_accent_text(void);
// Alpha to draw the soft accent (slot 25) with over content.
int pal_accent_soft_alpha(void);

// ---- fonts ---------------------------------------------------------------------------------------

// Selects size and weight, building the atlas when it is missing, after recording the font that
// was active (once, until pal_font_reset).
void pal_font(int size, int weight);
// Restores the recorded font and forgets it; nothing happens when none is recorded.
void pal_font_reset(void);
int pal_tw(const char* text);  // width in the current font
int pal_th(void);              // line height of the current font
// One text in a font of its own (the active font is put back): drawn in rgb with its top-left at
// (x, y), answering its width; its width alone; the font's line height.
int pal_text(const char* text, int x, int y, int size, int weight, int rgb);
int pal_text_w(const char* text, int size, int weight);
int pal_line_h(int size, int weight);

// ---- painters ------------------------------------------------------------------------------------

// Twelve black layers around the rectangle, moved dy down; strength is the alpha the layers sum
// to, roughly.
void pal_soft_shadow(int x, int y, int w, int h, int r, int spread, int dy, int strength);
// A floating panel: a ten-layer shadow, a strong border one point outside, the panel body.
void pal_float_panel(int x, int y, int w, int h, int r);
// A card: raised surface with the border one point outside.
void pal_card(int x, int y, int w, int h, int r);
// The fill inside a border one point wider on every side (radius r + 1).
void pal_box(int x, int y, int w, int h, int r, int fill_rgb, int border_rgb);

// A dark tooltip: a bold title, an optional key chip after it and an optional second line (key
// and line may be null or empty). Width and height of the box it draws:
int pal_tooltip_w(const char* title, const char* key, const char* line);
int pal_tooltip_h(const char* line);
void pal_tooltip(int x, int y, const char* title, const char* key, const char* line);

// A key cap 18 points high (20 with its border); returns / draws with the width of its face.
int pal_kbd_w(const char* text);
int pal_kbd(const char* text, int x, int y);

// A floating tag 22 points high centred on (cx, cy), with a coloured dot before the text.
int pal_tag_w(const char* text);
void pal_tag(const char* text, int cx, int cy, int dot_rgb);

// A status chip 20 points high in the given colour; returns its width.
int pal_status_chip_w(const char* text);
int pal_status_chip(const char* text, int x, int y, int rgb);

// A small bold label in the muted text colour, its top at y.
void pal_label(const char* text, int x, int y);

// ---- hover fades ---------------------------------------------------------------------------------

// Level 0..255 of a fade slot (0..7) moving towards 255 while hovered and 0 otherwise, about 140 ms
// for the whole way at any frame rate; after a pause of more than 50 ms it moves one frame's step
// (29) only. A slot outside 0..7 answers 0. pal_hover_fade_at takes the time (ms) instead of
// reading the platform's monotonic clock.
int pal_hover_fade(int slot, int hovered);
int pal_hover_fade_at(int slot, int hovered, long long now_ms);

#endif
