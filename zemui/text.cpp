// text.cpp: UTF-8 text measured and drawn with the active font atlas. Every glyph is one quad
// covering its whole cell, so drawing needs nothing per glyph beyond the advance. Widths of short
// strings are cached per atlas because the toolkit measures the same labels every frame.
#include <string.h>

#include "font_internal.h"
#include "render_internal.h"

int zem_utf8_decode(const char* s, int* len) {
    const uint8_t* u = (const uint8_t*)s;
    *len = 1;
    if (u[0] < 0x80) return u[0];
    int n;
    uint32_t cp, least;
    if (u[0] >= 0xC0 && u[0] <= 0xDF) {
        n = 2, cp = u[0] & 0x1F, least = 0x80;
    } else if (u[0] >= 0xE0 && u[0] <= 0xEF) {
        n = 3, cp = u[0] & 0x0F, least = 0x800;
    } else if (u[0] >= 0xF0 && u[0] <= 0xF7) {
        n = 4, cp = u[0] & 0x07, least = 0x10000;
    } else {
        return '?';  // a stray continuation byte or a lead byte that UTF-8 never uses
    }
    // A NUL is not a continuation byte, so this never reads past the text's end.
    for (int i = 1; i < n; i++) {
        if ((u[i] & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (u[i] & 0x3F);
    }
    // Overlong forms of every length are refused so each character has exactly one spelling.
    if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return '?';
    *len = n;
    return (int)cp;
}

uint32_t zem_fnv1a(const char* s, int len) {
    uint32_t h = 2166136261u;
    for (int i = 0; i < len; i++) h = (h ^ (uint8_t)s[i]) * 16777619u;
    return h;
}

static ZemAtlas* zem_active_atlas(void) { return g_active_atlas >= 0 ? &g_atlases[g_active_atlas] : nullptr; }

int zemui_atlas_text_width(const char* text) {
    ZemAtlas* a = zem_active_atlas();
    if (!text || !text[0] || !a || !a->face) return 0;
    int len = (int)strlen(text);
    uint32_t h = zem_fnv1a(text, len);
    for (int i = 0; i < ZEM_WIDTH_PROBES; i++) {
        int at = (int)((h + i) % ZEM_WIDTH_ENTRIES);
        const ZemWidthEntry* e = &a->widths[at];
        if (a->width_used[at] && e->hash == h && e->len == len && memcmp(e->text, text, len) == 0)
            return e->width;
    }
    int width = 0;
    for (int at = 0; at < len;) {
        int n;
        int c = zem_utf8_decode(text + at, &n);
        width += a->glyphs[zem_glyph_touch(a, c)].advance;
        at += n;
    }
    if (len <= ZEM_WIDTH_TEXT_MAX) {
        int slot = (int)(h % ZEM_WIDTH_ENTRIES);
        for (int i = 0; i < ZEM_WIDTH_PROBES; i++) {
            int at = (int)((h + i) % ZEM_WIDTH_ENTRIES);
            if (!a->width_used[at]) {
                slot = at;
                break;
            }
        }
        ZemWidthEntry* e = &a->widths[slot];
        e->hash = h;
        e->len = len;
        e->width = width;
        memcpy(e->text, text, len);
        a->width_used[slot] = 1;
    }
    return width;
}

int zemui_atlas_glyph_advance(int byte) {
    ZemAtlas* a = zem_active_atlas();
    if (!a) return 0;
    int c = byte & 255;
    int e = c == ' ' ? -1 : zem_glyph_find(a, c);
    return e >= 0 ? a->glyphs[e].advance : a->space_advance;
}

// The active atlas ready to draw with, bound to the renderer; null when there is none.
static ZemAtlas* zem_text_atlas(void) {
    ZemAtlas* a = zem_active_atlas();
    if (!a || !a->pixels) return nullptr;
    // After a move to a display with another integer scale the cells must be re-rasterised.
    if (a->scale != zem_atlas_device_scale()) {
        if (zemui_build_font_atlas_variant(a->size, a->variant) != 0) return nullptr;
        a = zem_active_atlas();
        if (!a || !a->pixels) return nullptr;
    }
    if (g_render.bound_atlas != g_active_atlas) {
        if (g_render.bound_atlas >= 0) zem_flush();
        g_render.bound_atlas = g_active_atlas;
    }
    a->glyph_stamp++;
    return a;
}

// Texture rectangle of a slot's cell: left, top, right, bottom.
static void zem_slot_uv(const ZemAtlas* a, int slot, float uv[4]) {
    int col = slot % a->columns, row = slot / a->columns;
    float cw = (float)(a->cell_w * a->scale), ch = (float)(a->cell_h * a->scale);
    uv[0] = cw * col / a->width;
    uv[1] = ch * row / a->height;
    uv[2] = cw * (col + 1) / a->width;
    uv[3] = ch * (row + 1) / a->height;
}

// The glyph of the character at text[*at] (prepared in the atlas); *at moves past it.
static const ZemGlyph* next_glyph(ZemAtlas* a, const char* text, int* at) {
    int n;
    int c = zem_utf8_decode(text + *at, &n);
    *at += n;
    return &a->glyphs[zemui_glyph_prepare(c)];
}

void zemui_draw_atlas_text(const char* text, int x, int y) {
    if (!text) return;
    ZemAtlas* a = zem_text_atlas();
    if (!a) return;
    int pen = x;
    for (int at = 0; text[at];) {
        const ZemGlyph* g = next_glyph(a, text, &at);
        if (g->slot >= 0) {
            float uv[4];
            zem_slot_uv(a, g->slot, uv);
            zem_push_text_quad((float)pen, (float)y, (float)a->cell_w, (float)a->line_height, uv[0], uv[1],
                               uv[2], uv[3], zem_pack_rgba(g_fill_rgba));
        }
        pen += g->advance;
    }
}

// Turned 90 degrees clockwise: the glyph's left edge runs along the quad's top edge and its
// baseline along the quad's left side, so the text reads downward.
void zemui_draw_atlas_text_vertical(const char* text, int x, int y) {
    if (!text) return;
    ZemAtlas* a = zem_text_atlas();
    if (!a) return;
    int left = x - a->line_height / 2;
    int pen = y;
    ZemVertex shape;
    memset(&shape, 0, sizeof(shape));
    shape.mode = ZEM_MODE_GLYPH;
    for (int i = 0; i < 4; i++) shape.color[i] = g_fill_rgba[i] / 255.0f;
    for (int at = 0; text[at];) {
        const ZemGlyph* g = next_glyph(a, text, &at);
        if (g->slot >= 0) {
            float r[4];
            zem_slot_uv(a, g->slot, r);
            const float uv[4][2] = {{r[0], r[3]}, {r[0], r[1]}, {r[2], r[3]}, {r[2], r[1]}};
            zem_push_quad_uv(&shape, (float)left, (float)pen, (float)a->line_height, (float)a->cell_w, uv);
        }
        pen += g->advance;
    }
}
