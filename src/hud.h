// The developer overlay and the element registry: every screen registers its elements with their
// rectangles each frame under its module's tag; the overlay lists them when switched on.
#ifndef VEMORA_HUD_H
#define VEMORA_HUD_H

// Module tags that elements are registered under.
enum { TAG_MAIN = 1, TAG_CHROME = 2, TAG_HOME = 3, TAG_BUGREPORT_UI = 4, TAG_TOOLS = 5 };

extern long long g_hud_t0, g_hud_frame_us;

void hud_init(void);
void hud_register_file(const char* name, int tag);
void hud_input(void);
void hud_frame_end(void);
void hud_draw(void);
void hud_finish(void);
void hud_overlay(void);
void hud_collect(void);
void hud_reset_count(void);
// 1 when the overlay took the mouse this frame (inspect mode): the page area must not react.
int hud_blocks_input(void);
// 1 while the overlay is switched on.
int hud_enabled(void);
// Registers one element of this frame (logical pixels).
void hud_add(const char* name, int x, int y, int w, int h);

#endif
