// Text objects of the page build (glyphs.cpp): which characters are drawn from their outlines and
// which PDFium draws for us.
#ifndef VELLOID_GLYPHS_H
#define VELLOID_GLYPHS_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "pdfium_api.h"
#include "slughorn.h"

struct BuildScratch;

// An outline of at most this many curves always fits its band headers (16-bit offsets: 96 header
// texels and each curve listed in at most 16 bands an axis), so the atlas takes it unless memory
// runs out, and the characters can be weighed before it is banded.
static const size_t GLYPH_SURE_CURVES = (65535 - 96) / 32;

// How one character of the text page is drawn.
enum GlyphDraw : uint8_t {
    GLYPH_NONE = 0,  // nothing to draw: generated, white space, invisible or fully transparent
    GLYPH_OUTLINE,   // its outline from the atlas, one placement
    GLYPH_PDFIUM,    // through PDFium, as part of a text raster (text_raster.cpp)
};

// One character of the text page, read once a build. Boxes are page space (PDF user space, y up,
// before the page matrix): PDFium's box of the glyph it draws, and the ink the page shows of it
// (its outline placed, or PDFium's boxes where PDFium draws it).
struct TextChar {
    FPDF_PAGEOBJECT obj = nullptr;
    int glyph = -1;  // index of its outline in BuildScratch::glyphs
    uint32_t color = 0;
    double size = 0, ox = 0, oy = 0;
    FS_MATRIX cm = {1, 0, 0, 1, 0, 0};
    double box[4] = {0, 0, 0, 0};  // l, b, r, t
    double ink[4] = {0, 0, 0, 0};
    GlyphDraw draw = GLYPH_NONE;
};

// An outline's box in em units, or none: the atlas holds no outline for the key.
struct GlyphBox {
    bool has = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One distinct outline (font, character) of the page.
struct GlyphEntry {
    slughorn::Key key;
    GlyphBox box;
};

// What names an outline: the font and the character's Unicode value.
struct GlyphCode {
    FPDF_FONT font;
    unsigned u;
    bool operator==(const GlyphCode& o) const { return font == o.font && u == o.u; }
};
struct GlyphCodeHash {
    size_t operator()(const GlyphCode& g) const {
        return std::hash<uint64_t>()((uint64_t)(uintptr_t)g.font * 0x9e3779b97f4a7c15ull ^ g.u);
    }
};

// Loads s.text for s.page, reads every character into s.chars, indexes them by text object and
// decides how each is drawn. A character is drawn from its outline only when the outline can be
// trusted to be the glyph PDFium draws; the others, and every character whose ink touches theirs,
// are left to PDFium and described by s.textRegions.
void text_index_build(BuildScratch& s);
// Queues one placement per character of obj drawn from its outline, in paint order.
void glyphs_process(BuildScratch& s, FPDF_PAGEOBJECT obj);

// Whether an outline's em box placed by the character's matrix (size, cm, origin) lands on
// PDFium's char box (l, b, r, t) within tolerance em units of the character's size.
bool glyph_box_agrees(const GlyphBox& g, const TextChar& c, double tolerance);

#endif
