// font_internal.h: font faces, atlas records and the UTF-8 reader shared by fonts.cpp (faces),
// font_atlas.cpp (atlases, glyph cells, upload) and text.cpp (measuring and drawing).
#pragma once

#include <stdint.h>

#include <ft2build.h>
#include FT_FREETYPE_H

enum {
    ZEM_ATLAS_RECORDS = 20,
    ZEM_ATLAS_LOGICAL_W = 512,
    ZEM_ATLAS_LOGICAL_H = 256,
    ZEM_GLYPH_ENTRIES = 1024,
    ZEM_GLYPH_PROBES = 16,
    ZEM_ATLAS_SLOTS = 2048,
    ZEM_WIDTH_ENTRIES = 1024,
    ZEM_WIDTH_PROBES = 8,
    ZEM_WIDTH_TEXT_MAX = 48,
};

// A FreeType face with the metrics the atlas needs, in design units. Faces are opened once per
// process and never closed.
struct ZemFace {
    FT_Face face;
    int units_per_em;
    int ascent, descent;  // both positive
};

struct ZemGlyph {
    int32_t cp;  // 0 = empty entry
    int16_t advance;
    int16_t slot;  // -1 = not rasterised
    int16_t ink_width;
    int32_t stamp;
};

struct ZemWidthEntry {
    uint32_t hash;
    int len;
    int width;
    char text[ZEM_WIDTH_TEXT_MAX];
};

struct ZemAtlas {
    int in_use;
    int size, variant;
    ZemFace* face;
    int units_per_em;
    uint8_t* pixels;
    int width, height;  // pixels: 512 s x 256 s
    int logical_w, logical_h;
    int line_height, ascender, descender;
    int scale;
    int space_advance;
    ZemGlyph glyphs[ZEM_GLYPH_ENTRIES];
    int32_t slot_owner[ZEM_ATLAS_SLOTS];
    int columns, rows, slot_count;
    int cell_w, cell_h;
    int next_slot;
    int glyph_stamp;
    int atlas_stamp;
    ZemWidthEntry widths[ZEM_WIDTH_ENTRIES];
    uint8_t width_used[ZEM_WIDTH_ENTRIES];
    int dirty;
};

extern ZemAtlas g_atlases[ZEM_ATLAS_RECORDS];
extern int g_active_atlas;

// fonts.cpp
// Primary face of a variant (0/1 interface regular/bold, 2/3 monospace regular/bold); null when
// none can be opened.
ZemFace* zem_face_for_variant(int variant);
// Face that draws code point c for the active atlas, its glyph index, the advance in logical
// pixels and the em size to draw it at. Returns null (advance = the space advance) when no face
// has c.
ZemFace* zem_glyph_face(const ZemAtlas* a, int c, unsigned* glyph_index, int* advance, float* em_size);

// font_atlas.cpp
// Integer device scale of atlases: the display scale rounded, 1..4.
int zem_atlas_device_scale(void);
// Glyph-table entry of c without creating one; -1 when absent.
int zem_glyph_find(const ZemAtlas* a, int c);
// Entry of c, created (and an old entry evicted) when absent.
int zem_glyph_touch(ZemAtlas* a, int c);

// text.cpp
// Decodes one code point at s (not at its NUL); *len gets the bytes consumed, at least 1.
// Malformed input decodes as '?' and consumes only its first byte.
int zem_utf8_decode(const char* s, int* len);
uint32_t zem_fnv1a(const char* s, int len);
