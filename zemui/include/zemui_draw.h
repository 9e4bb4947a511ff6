// zemui_draw.h: immediate-mode drawing and text of the platform layer.
//
// USAGE
//   Call these from the draw callback (zemui.h). Each call appends a quad to a batch that the
//   frame loop submits at the end of the frame; a clip change, a texture change or a full batch
//   submits earlier. Text is measured and drawn with the active font atlas: select (or build)
//   one first, and restore the previous selection afterwards.
//
// UNITS
//   Coordinates and sizes are logical units, y downward, origin at the client area's top-left.
//   A pixel is a logical unit times the frame's scale (interface zoom x display scale). Colours
//   are 0xRRGGBB with a separate alpha 0..255.
//
// RESULTS
//   Failure is reported by value as each comment says (-1 for a slot, 1 for an atlas build, 0
//   for a size). Drawing outside a frame shows nothing and never overruns the batch.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Quads drawn in the frame before this one (the page client reports them; both are the same).
int zemui_frame_quads(void);
int zemui_frame_content_quads(void);
int zemui_frame_grids(void);

// ---- quads (shape modes of the interface shader) ---------------------------------------------

void zemui_set_fill(int rgb);
void zemui_set_fill_alpha(int rgb, int a);
void zemui_set_stroke(int rgb);
void zemui_set_stroke_alpha(int rgb, int a);
void zemui_set_line_width(float w);

void zemui_fill_rect(int x, int y, int w, int h);
void zemui_stroke_rect(int x, int y, int w, int h);
// r >= 65,536 packs a glow: low byte radius, second byte depth, bit 17 the moving sweep.
void zemui_fill_rounded_rect(int x, int y, int w, int h, int r);
void zemui_stroke_rounded_rect(int x, int y, int w, int h, int r);
void zemui_fill_ellipse(int x, int y, int w, int h);
void zemui_stroke_ellipse(int x, int y, int w, int h);
void zemui_draw_line(int x0, int y0, int x1, int y1);
// Icons 11..30 in the stroke colour; returns 1 when drawn, 0 (nothing drawn) for other numbers
// or an empty box.
int zemui_draw_icon(int icon, int x, int y, int w, int h);

void zemui_push_clip(int x, int y, int w, int h);
void zemui_pop_clip(void);

void zemui_clear(int rgb);
void zemui_clear_alpha(int rgb, int a);

void zemui_grid_emit(int id);
int zemui_read_png(const char* path, unsigned char** pixels, int* w, int* h);

// ---- images (binary PPM, 32 cached slots) ----------------------------------------------------

// Slot 0..31 or -1. A ".png" path loads the ".ppm" of the same name.
int zemui_load_image(const char* path);
int zemui_image_width(int slot);
int zemui_image_height(int slot);
void zemui_draw_image(int slot, int x, int y, int w, int h);

// ---- retained layers (4) ----------------------------------------------------------------------

// Starts drawing into layer id (0..3), an offscreen image of w x h logical units cleared to
// transparent: until zemui_layer_end every primitive lands there, in the layer's coordinates
// (0, 0 at its top-left), under clips of its own. Returns 0, or -1 when no layer can be made
// (draw directly then).
int zemui_layer_begin(int id, int w, int h);
void zemui_layer_end(void);
// Puts the layer on the target with its top-left at (x, y), under the current clip.
void zemui_layer_draw(int id, int x, int y);
// The same stretched to w x h (filtered: soft until the layer is drawn again at the new size).
void zemui_layer_draw_sized(int id, int x, int y, int w, int h);
// The same except inside hole (x, y, w, h; null for none): where something else has put the
// layer on already (zemui_pdf_overlay). Only the box that holds the layer's drawing is put on.
void zemui_layer_draw_outside(int id, int x, int y, int w, int h, const int hole[4]);

// ---- font atlases and text -------------------------------------------------------------------

// Variants: 0 interface regular, 1 interface bold, 2 monospace regular, 3 monospace bold.
int zemui_build_font_atlas(int size);
int zemui_build_font_atlas_variant(int size, int variant);  // 0 = success, 1 = failure
int zemui_select_font(int size, int variant);               // 1 = selected, 0 = no such atlas
int zemui_active_font_size(void);                           // -1 when none
int zemui_active_font_weight(void);                         // the variant, -1 when none
int zemui_atlas_line_height(void);
int zemui_atlas_ascender(void);
int zemui_atlas_descender(void);
int zemui_atlas_scale(void);
int zemui_atlas_width(void);
int zemui_atlas_height(void);
const unsigned char* zemui_atlas_pixels(void);
int zemui_atlas_text_width(const char* text);
int zemui_atlas_glyph_advance(int byte);
void zemui_draw_atlas_text(const char* text, int x, int y);
void zemui_draw_atlas_text_vertical(const char* text, int x, int y);
void zemui_draw_atlas_debug(int x, int y, int w, int h);
void zemui_set_font_family(const char* name);
const char* zemui_mono_font_name(void);
// Makes sure code point c has its glyph in the active atlas; returns its glyph-table entry index,
// or -1 without an active atlas or for a value that is no code point (0 included).
int zemui_glyph_prepare(int c);

#ifdef __cplusplus
}
#endif
