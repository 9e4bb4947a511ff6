// font_atlas.cpp: glyph atlases, one per (pixel size, variant). Each is a single-channel bitmap
// cut into equal cells, filled lazily one glyph at a time and mirrored into an R8 texture. Glyphs
// are found through a fixed 16-probe hash; when cells run out, the glyph drawn longest ago gives
// up its cell.
//
//   +------+------+------+--      cell = cell_w x line height (logical), x s pixels
//   | slot0| slot1| slot2|        the glyph's origin sits at (cell left, cell top + ascender);
//   +------+------+------+--      ink outside the cell is cut off
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <epoxy/gl.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "font_internal.h"
#include "render_internal.h"

// A caller makes a record active with zemui_select_font and, when that finds none, with
// zemui_build_font_atlas_variant; the metric getters and zemui_glyph_prepare then work on that
// active record. Preparing a glyph goes through two tables that point at each other: a hash entry
// names its cell and slot_owner names the cell's character, so both sides have to change together.
// Pixels are drawn in main memory and only mark the record dirty; zem_sync_atlas_textures later
// uploads dirty records to the texture with the same index.
ZemAtlas g_atlases[ZEM_ATLAS_RECORDS];
// Index into g_atlases, or -1 while no atlas is active.
int g_active_atlas = -1;

// Rises on every build and selection, so the record with the lowest atlas_stamp is the one unused
// for longest.
static int g_atlas_stamp_counter;
// Kept outside ZemAtlas because zem_atlas_clear zeroes the whole record: the texture name must
// outlive a rebuild to be reused or deleted. The sizes tell the sync when it no longer fits.
static unsigned g_atlas_tex[ZEM_ATLAS_RECORDS];
static int g_atlas_tex_w[ZEM_ATLAS_RECORDS], g_atlas_tex_h[ZEM_ATLAS_RECORDS];

static ZemAtlas* zem_active(void) { return g_active_atlas >= 0 ? &g_atlases[g_active_atlas] : nullptr; }

// Whole factors from 1 to 4 only: a scale of 1.25 gives 1, 1.5 gives 2, and zero or less counts as
// 1.
int zem_atlas_device_scale(void) {
    float dpi = g_render.dpi_scale > 0 ? g_render.dpi_scale : 1.0f;
    int s = (int)lroundf(dpi);
    return s < 1 ? 1 : s > 4 ? 4 : s;
}

static void zem_atlas_clear(ZemAtlas* a) {
    free(a->pixels);
    memset(a, 0, sizeof(*a));
    // Zero is a valid cell number, so "no cell" has to be written as -1 after the memset.
    for (ZemGlyph& g : a->glyphs) g.slot = -1;
}

// Font units to pixels, rounded up so a line never comes out too short: 1901 units at size 16 with
// 2048 per em is 14.85, giving 15.
static int zem_ceil_div_units(long design, int size, int upem) {
    return (int)ceil((double)design * size / upem);
}

// ---- glyph table --------------------------------------------------------------------------------

static int zem_glyph_home(int c) { return (int)(((uint32_t)c * 433u) % ZEM_GLYPH_ENTRIES); }

// Looks at all probe positions and does not stop at an empty entry. Zero marks an empty entry, so
// character 0 is refused; it would otherwise match one.
int zem_glyph_find(const ZemAtlas* a, int c) {
    if (c == 0) return -1;
    int home = zem_glyph_home(c);
    for (int i = 0; i < ZEM_GLYPH_PROBES; i++) {
        int at = (home + i) % ZEM_GLYPH_ENTRIES;
        if (a->glyphs[at].cp == c) return at;
    }
    return -1;
}

static void zem_slot_free(ZemAtlas* a, int slot) {
    int owner = zem_glyph_find(a, a->slot_owner[slot]);
    // The entry loses its cell only if it still points at this one.
    if (owner >= 0 && a->glyphs[owner].slot == slot) a->glyphs[owner].slot = -1;
    a->slot_owner[slot] = 0;
}

// Finds or inserts the entry for a character and returns its index. It gives out no cell and
// leaves the stamp of an existing entry alone; zemui_glyph_prepare does both.
int zem_glyph_touch(ZemAtlas* a, int c) {
    int found = zem_glyph_find(a, c);
    if (found >= 0) return found;
    int home = zem_glyph_home(c);
    int at = -1;
    for (int i = 0; i < ZEM_GLYPH_PROBES && at < 0; i++)
        if (a->glyphs[(home + i) % ZEM_GLYPH_ENTRIES].cp == 0) at = (home + i) % ZEM_GLYPH_ENTRIES;
    // Every probe position is taken: the entry with the lowest stamp is replaced, the earliest in
    // probe order on a tie.
    if (at < 0) {
        at = home;
        for (int i = 1; i < ZEM_GLYPH_PROBES; i++) {
            int p = (home + i) % ZEM_GLYPH_ENTRIES;
            if (a->glyphs[p].stamp < a->glyphs[at].stamp) at = p;
        }
        // The replaced glyph's cell is marked free, so zem_slot_take can hand it out again.
        if (a->glyphs[at].slot >= 0) a->slot_owner[a->glyphs[at].slot] = 0;
    }
    ZemGlyph* g = &a->glyphs[at];
    g->cp = c;
    g->slot = -1;
    g->ink_width = 0;
    g->stamp = a->glyph_stamp;
    // Control characters advance like a space and never get a cell.
    if (c < 32 || c == 127) {
        g->advance = (int16_t)a->space_advance;
    } else {
        unsigned gi;
        int adv;
        float em;
        zem_glyph_face(a, c, &gi, &adv, &em);
        g->advance = (int16_t)adv;
    }
    return at;
}

// ---- building -----------------------------------------------------------------------------------

static int zem_atlas_record_for(int size, int variant) {
    int free_at = -1, oldest = 0;
    for (int i = 0; i < ZEM_ATLAS_RECORDS; i++) {
        const ZemAtlas* a = &g_atlases[i];
        // A match wins over a free record, so a rebuild stays at its index and a size and variant
        // pair is not held twice.
        if (a->in_use && a->size == size && a->variant == variant) return i;
        if (!a->in_use && free_at < 0) free_at = i;
        if (a->atlas_stamp < g_atlases[oldest].atlas_stamp) oldest = i;
    }
    return free_at >= 0 ? free_at : oldest;
}

int zemui_build_font_atlas(int size) { return zemui_build_font_atlas_variant(size, 0); }

// Returns 0 on success and 1 on failure. A bad size or a missing face leaves the active atlas as
// it was.
int zemui_build_font_atlas_variant(int size, int variant) {
    if (size <= 0) return 1;
    if (variant < 0 || variant > 3) variant = 0;
    ZemFace* face = zem_face_for_variant(variant);
    if (!face) return 1;

    int index = zem_atlas_record_for(size, variant);
    ZemAtlas* a = &g_atlases[index];
    // The record is about to be emptied; if the allocation below fails, no atlas is active rather
    // than a blank one.
    if (g_active_atlas == index) g_active_atlas = -1;
    zem_atlas_clear(a);

    int upem = face->units_per_em;
    a->face = face;
    a->units_per_em = upem;
    int asc = zem_ceil_div_units(face->ascent, size, upem);
    int desc = zem_ceil_div_units(face->descent, size, upem);
    a->ascender = asc > 1 ? asc : 1;
    a->descender = desc > 1 ? desc : 1;
    a->line_height = (desc > 0 ? desc : 0) + a->ascender;

    // Held between 8 and 64: size 5 gets cells 8 wide, size 100 gets 64, and wider ink is cut off.
    a->cell_w = size < 8 ? 8 : size > 64 ? 64 : size;
    a->cell_h = a->line_height;
    a->columns = ZEM_ATLAS_LOGICAL_W / a->cell_w;
    a->rows = a->line_height <= ZEM_ATLAS_LOGICAL_H ? ZEM_ATLAS_LOGICAL_H / a->cell_h : 1;
    // slot_owner bounds the count, however many cells the bitmap could hold.
    a->slot_count = a->columns * a->rows < ZEM_ATLAS_SLOTS ? a->columns * a->rows : ZEM_ATLAS_SLOTS;

    // Fixed for this build. Metrics and cell sizes stay logical; only the bitmap grows with the
    // scale.
    int s = zem_atlas_device_scale();
    a->scale = s;
    a->logical_w = ZEM_ATLAS_LOGICAL_W;
    a->logical_h = ZEM_ATLAS_LOGICAL_H;
    a->width = ZEM_ATLAS_LOGICAL_W * s;
    a->height = ZEM_ATLAS_LOGICAL_H * s;
    a->pixels = (uint8_t*)calloc((size_t)a->width * a->height, 1);
    if (!a->pixels) {
        zem_atlas_clear(a);
        return 1;
    }
    a->in_use = 1;
    a->size = size;
    a->variant = variant;
    // A texture left from the record's former use may have the same size, so the blank bitmap has
    // to be uploaded over it.
    a->dirty = 1;
    a->atlas_stamp = ++g_atlas_stamp_counter;
    g_active_atlas = index;

    unsigned gi;
    int adv;
    float em;
    // Without a face for the space, a quarter of the size rounded up is used: 13 gives 4.
    a->space_advance = zem_glyph_face(a, ' ', &gi, &adv, &em) ? adv : (size + 3) / 4;
    return 0;
}

// Returns 1 when the atlas exists and is now active. On 0 nothing is built and the former atlas
// stays active.
int zemui_select_font(int size, int variant) {
    if (variant < 0 || variant > 3) variant = 0;
    for (int i = 0; i < ZEM_ATLAS_RECORDS; i++) {
        ZemAtlas* a = &g_atlases[i];
        if (a->in_use && a->size == size && a->variant == variant) {
            a->atlas_stamp = ++g_atlas_stamp_counter;
            g_active_atlas = i;
            return 1;
        }
    }
    return 0;
}

int zemui_active_font_size(void) { return zem_active() ? zem_active()->size : -1; }
int zemui_active_font_weight(void) { return zem_active() ? zem_active()->variant : -1; }
int zemui_atlas_line_height(void) { return zem_active() ? zem_active()->line_height : 0; }
int zemui_atlas_ascender(void) { return zem_active() ? zem_active()->ascender : 0; }
int zemui_atlas_descender(void) { return zem_active() ? zem_active()->descender : 0; }
int zemui_atlas_scale(void) { return zem_active() ? zem_active()->scale : 0; }
// Width and height are in bitmap pixels, unlike the logical line height, ascender and descender.
int zemui_atlas_width(void) { return zem_active() ? zem_active()->width : 0; }
int zemui_atlas_height(void) { return zem_active() ? zem_active()->height : 0; }
// The atlas owns this buffer; rebuilding its record frees it.
const unsigned char* zemui_atlas_pixels(void) { return zem_active() ? zem_active()->pixels : nullptr; }

// ---- glyph cells ----------------------------------------------------------------------------

// A cell for a new glyph: a fresh one while any remain, else a free one, else one whose glyph has
// left the table, else the one drawn longest ago.
static int zem_slot_take(ZemAtlas* a) {
    if (a->next_slot < a->slot_count) return a->next_slot++;
    int orphan = -1, oldest = -1, oldest_stamp = 0;
    for (int i = 0; i < a->slot_count; i++) {
        // An owner of 0 means the glyph was pushed out of the hash table.
        if (a->slot_owner[i] == 0) return i;
        int e = zem_glyph_find(a, a->slot_owner[i]);
        if (e < 0) {
            if (orphan < 0) orphan = i;
        } else if (oldest < 0 || a->glyphs[e].stamp < oldest_stamp) {
            oldest = i;
            oldest_stamp = a->glyphs[e].stamp;
        }
    }
    int slot = orphan >= 0 ? orphan : oldest;
    zem_slot_free(a, slot);
    return slot;
}

// Pixel box of a cell, clipped to the atlas (a line taller than the atlas gets one short row).
static void zem_cell_box(const ZemAtlas* a, int slot, int box[4]) {
    int s = a->scale;
    int col = slot % a->columns, row = slot / a->columns;
    // Left and top are inside the box, right and bottom just outside. With cells 16 wide at scale
    // 2, slot 1 spans columns 32 to 63.
    box[0] = col * a->cell_w * s;
    box[1] = row * a->cell_h * s;
    box[2] = (col + 1) * a->cell_w * s;
    box[3] = (row + 1) * a->cell_h * s;
    if (box[2] > a->width) box[2] = a->width;
    if (box[3] > a->height) box[3] = a->height;
}

static void zem_rasterise(ZemAtlas* a, int c, const int box[4]) {
    unsigned gi;
    int adv;
    float em;
    ZemFace* f = zem_glyph_face(a, c, &gi, &adv, &em);
    if (!f) return;
    FT_Face face = f->face;
    // The size is state of the FT_Face, so it is set for each glyph. At 72 dpi a point is a pixel,
    // in 64ths: em 16 at scale 2 passes 2048.
    if (FT_Set_Char_Size(face, 0, (FT_F26Dot6)lroundf(em * a->scale * 64.0f), 72, 72) != 0) return;
    if (FT_Load_Glyph(face, gi, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap* bm = &face->glyph->bitmap;
    if (bm->pixel_mode != FT_PIXEL_MODE_GRAY) return;
    int ox = box[0] + face->glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline. With ascender 15, scale 2 and bitmap_top 24,
    // the first row lands 6 pixels below the cell's top.
    int oy = box[1] + a->ascender * a->scale - face->glyph->bitmap_top;
    for (int y = 0; y < (int)bm->rows; y++) {
        int py = oy + y;
        // Clipping keeps ink out of neighbouring cells and writes inside the buffer.
        if (py < box[1] || py >= box[3]) continue;
        const uint8_t* src = bm->buffer + (ptrdiff_t)y * bm->pitch;
        for (int x = 0; x < (int)bm->width; x++) {
            int px = ox + x;
            if (px >= box[0] && px < box[2]) a->pixels[(size_t)py * a->width + px] = src[x];
        }
    }
}

// Ink width in logical pixels: the rightmost column of the cell with a pixel above 7.
static int zem_ink_width(const ZemAtlas* a, const int box[4]) {
    for (int x = box[2] - 1; x >= box[0]; x--)
        for (int y = box[1]; y < box[3]; y++)
            if (a->pixels[(size_t)y * a->width + x] > 7) return (x - box[0] + a->scale) / a->scale;
    return 0;
}

// Returns the glyph's entry index, or -1 without an atlas or for a character outside 1 to
// 0x10FFFF.
int zemui_glyph_prepare(int c) {
    ZemAtlas* a = zem_active();
    if (!a || !a->pixels || c <= 0 || c > 0x10FFFF) return -1;
    int e = zem_glyph_touch(a, c);
    ZemGlyph* g = &a->glyphs[e];
    // Refreshed even when the cell exists, since the stamps decide which glyph gives up its place.
    g->stamp = a->glyph_stamp;
    if (c < 32 || c == 127 || g->slot >= 0) return e;

    int slot = zem_slot_take(a);
    int box[4];
    zem_cell_box(a, slot, box);
    // A reused cell still holds the former glyph, and the new one covers only its own bitmap;
    // leftovers would show and widen the measured ink.
    for (int y = box[1]; y < box[3]; y++)
        memset(a->pixels + (size_t)y * a->width + box[0], 0, (size_t)(box[2] - box[0]));
    zem_rasterise(a, c, box);
    g->ink_width = (int16_t)zem_ink_width(a, box);
    g->slot = (int16_t)slot;
    a->slot_owner[slot] = c;
    a->dirty = 1;
    return e;
}

// ---- textures ---------------------------------------------------------------------------------

void zem_sync_atlas_textures(void) {
    if (!g_render.ready) return;
    for (int i = 0; i < ZEM_ATLAS_RECORDS; i++) {
        ZemAtlas* a = &g_atlases[i];
        if (!a->in_use || !a->pixels) continue;
        if (!g_atlas_tex[i] || g_atlas_tex_w[i] != a->width || g_atlas_tex_h[i] != a->height) {
            if (g_atlas_tex[i]) glDeleteTextures(1, &g_atlas_tex[i]);
            g_atlas_tex[i] = zem_gl_texture(GL_R8, a->width, a->height, GL_RED, GL_UNSIGNED_BYTE, nullptr, 0);
            g_atlas_tex_w[i] = a->width;
            g_atlas_tex_h[i] = a->height;
            // The new texture has no pixels yet, so the upload below must run even if the atlas
            // did not change.
            a->dirty = 1;
        }
        if (a->dirty) {
            glBindTexture(GL_TEXTURE_2D, g_atlas_tex[i]);
            // Rows are packed bytes without padding; the default alignment of 4 would skew them
            // when the width is no multiple of 4.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, a->width, a->height, GL_RED, GL_UNSIGNED_BYTE, a->pixels);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            a->dirty = 0;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

unsigned zem_atlas_texture(int i) { return i >= 0 && i < ZEM_ATLAS_RECORDS ? g_atlas_tex[i] : 0; }

void zem_atlas_textures_release(void) {
    for (int i = 0; i < ZEM_ATLAS_RECORDS; i++) {
        if (g_atlas_tex[i]) glDeleteTextures(1, &g_atlas_tex[i]);
        g_atlas_tex[i] = 0;
        g_atlas_tex_w[i] = g_atlas_tex_h[i] = 0;
        // The bitmaps stay in memory, so the next sync can recreate and refill the textures.
        if (g_atlases[i].in_use) g_atlases[i].dirty = 1;
    }
}

void zemui_draw_atlas_debug(int x, int y, int w, int h) {
    ZemAtlas* a = zem_active();
    if (!a || !a->pixels) return;
    if (g_render.bound_atlas != g_active_atlas) {
        // Quads already queued belong to the previously bound atlas and must be drawn before the
        // switch.
        if (g_render.bound_atlas >= 0) zem_flush();
        g_render.bound_atlas = g_active_atlas;
    }
    zem_push_text_quad((float)x, (float)y, (float)w, (float)h, 0, 0, 1, 1, zem_pack_rgba(g_fill_rgba));
}
