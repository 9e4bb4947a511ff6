// Text glyphs: each distinct outline (font, character) is decomposed into the atlas once, and
// every character drawn from its outline becomes one shape placement in paint order.
//
// Outlines are looked up by the character's Unicode value, which PDFium maps back to a glyph of
// the font; the character's own code is not available. That round trip fails where the font has
// no outlines (Type 3, bitmap glyphs), where the Unicode value is only the char code for want of
// a mapping, where one glyph stands for several characters (ligatures), and where a malformed
// ToUnicode map leads back to another glyph or to .notdef. Such characters are left to PDFium,
// which draws them from their codes (text_raster.cpp). The test that catches the last case
// compares the outline's box, placed like the character, with the box PDFium reports for the
// glyph it draws itself.
//
// Contents: [SECTION] Outlines, [SECTION] Characters, [SECTION] Ink shared with PDFium,
// [SECTION] Placements.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "budget.h"
#include "band_feed.h"
#include "build_scratch.h"
#include "glyphs.h"
#include "outline.h"
#include "path_seg.h"
#include "shape_queue.h"

static const float GLYPH_TOLERANCE = 0.0001f;  // em units
// How far an outline's box may stray from PDFium's char box, in ems. Embedded outlines land
// within 0.02 em of it on the corpus; the wrong glyphs met so far (.notdef boxes, an A drawn for
// a B) miss it by 0.09 em or more.
static const double GLYPH_BOX_TOLERANCE = 0.05;
// Room around ink PDFium draws: antialiasing, glyphs a little outside their reported box. A
// character left to PDFium claims its box plus SEED_PAD (points, and ems); any character whose
// ink comes within JOIN_PAD of a claimed area is left to PDFium as well, so no ink is drawn twice.
static const double SEED_PAD_PT = 0.5, SEED_PAD_EM = 0.05, JOIN_PAD_PT = 0.5;
// PDFium gives a glyph without ink a char box this thin (points) or thinner.
static const double EMPTY_BOX_PT = 0.015;

// [SECTION] Outlines ------------------------------------------------------------------------------

// A glyph's outline segments (em units), in the form the outline decomposer takes.
static void glyph_segments(FPDF_GLYPHPATH gp, std::vector<PathSeg>& out) {
    int n = FPDFGlyphPath_CountGlyphSegments(gp);
    for (int i = 0; i < n; i++) {
        FPDF_PATHSEGMENT seg = FPDFGlyphPath_GetGlyphPathSegment(gp, i);
        if (!seg) continue;
        float x = 0, y = 0;
        FPDFPathSegment_GetPoint(seg, &x, &y);
        out.push_back(PathSeg{FPDFPathSegment_GetType(seg), FPDFPathSegment_GetClose(seg) != 0, x, y});
    }
}

// Adds the outline of (font, u) to the atlas and returns its em box; none when PDFium has no
// outline, it decomposes to nothing, or the page budget cannot take it. Outlines are charged to
// the page's segments and curves like any path: a font can hold thousands of distinct outlines of
// thousands of cubics each. A character whose outline is left out is left to PDFium.
static GlyphBox glyph_add_outline(BuildScratch& s, FPDF_FONT font, unsigned u, const slughorn::Key& key) {
    GlyphBox box;
    FPDF_GLYPHPATH gp = FPDFFont_GetGlyphPath(font, u, 1.0f);
    int n = gp ? FPDFGlyphPath_CountGlyphSegments(gp) : 0;
    if (n <= 0) return box;
    if ((uint64_t)n > s.segmentsLeft || (uint64_t)n > s.queue.curvesLeft) {
        s.left.overBudget++;
        return box;
    }
    s.segmentsLeft -= (uint64_t)n;
    slughorn::Atlas::ShapeInfo info;
    try {
        std::vector<PathSeg> segs;
        glyph_segments(gp, segs);
        outline_from_segments(segs, GLYPH_TOLERANCE, s.queue.curvesLeft, info.curves);
        if (info.curves.empty()) return box;
        s.queue.curvesLeft -= info.curves.size();
        s.glyphsUnsure = s.glyphsUnsure || info.curves.size() > GLYPH_SURE_CURVES;
        box.x0 = box.y0 = 1e30f, box.x1 = box.y1 = -1e30f;
        for (const PathSeg& p : segs) {
            box.x0 = std::fmin(box.x0, (float)p.x), box.x1 = std::fmax(box.x1, (float)p.x);
            box.y0 = std::fmin(box.y0, (float)p.y), box.y1 = std::fmax(box.y1, (float)p.y);
        }
        box.has = box.x0 <= box.x1 && box.y0 <= box.y1;
        // Banded beside the walk and the rasters.
        band_feed_put(s.bandFeed, Job{key, std::move(info)});
    } catch (const BudgetExceeded&) {
        s.left.overBudget++;
        box.has = false;
    } catch (const std::exception&) {
        box.has = false;  // a malformed outline loses only this glyph
    }
    return box;
}

// Looked up once a character: by (font, Unicode value), so the atlas key is spelt only for a new
// outline.
static int glyph_index(BuildScratch& s, FPDF_FONT font, unsigned u) {
    auto it = s.glyphIndex.find(GlyphCode{font, u});
    if (it != s.glyphIndex.end()) return it->second;
    // Named by the font's order of appearance on the page, not its address: short enough to be
    // copied without allocating (a key travels with every placement), and the same in every run,
    // so the atlas packs a page's glyphs in the same order each time.
    auto f = s.fontOrder.emplace(font, (int)s.fontOrder.size()).first;
    char name[64];
    snprintf(name, sizeof name, "g%x_%x", (unsigned)f->second, u);
    slughorn::Key key{std::string(name)};
    int i = (int)s.glyphs.size();
    s.glyphs.push_back(GlyphEntry{key, glyph_add_outline(s, font, u, key)});
    s.glyphIndex.emplace(GlyphCode{font, u}, i);
    return i;
}

// [SECTION] Characters ----------------------------------------------------------------------------

// The em box g placed by the character's matrix: the box of its four corners, as PDFium places
// the glyph's own box into its char box.
static void glyph_placed_box(const GlyphBox& g, const TextChar& c, double out[4]) {
    out[0] = out[1] = 1e300, out[2] = out[3] = -1e300;
    for (int k = 0; k < 4; k++) {
        double x = k & 1 ? g.x1 : g.x0, y = k & 2 ? g.y1 : g.y0;
        double px = c.ox + c.size * (c.cm.a * x + c.cm.c * y), py = c.oy + c.size * (c.cm.b * x + c.cm.d * y);
        out[0] = std::fmin(out[0], px), out[2] = std::fmax(out[2], px);
        out[1] = std::fmin(out[1], py), out[3] = std::fmax(out[3], py);
    }
}

static double char_em(const TextChar& c) {
    return std::fabs(c.size) * std::fmax(std::hypot(c.cm.a, c.cm.b), std::hypot(c.cm.c, c.cm.d));
}

bool glyph_box_agrees(const GlyphBox& g, const TextChar& c, double tolerance) {
    if (!g.has) return false;
    double p[4];
    glyph_placed_box(g, c, p);
    double tol = tolerance * char_em(c);
    for (int k = 0; k < 4; k++)
        if (!(std::fabs(p[k] - c.box[k]) <= tol)) return false;  // NaN disagrees too
    return true;
}

static bool same_box(const TextChar& a, const TextChar& b) {
    for (int k = 0; k < 4; k++)
        if (!(std::fabs(a.box[k] - b.box[k]) <= 1e-3)) return false;
    return true;
}

static bool is_space(unsigned u) { return u == 9 || u == 10 || u == 13 || u == 32; }

// Reads character i into c; false when it draws nothing, with *insane set when that is for a
// number beyond range.
static bool char_read(BuildScratch& s, int i, TextChar& c, unsigned* u, bool* mapError, bool* insane) {
    if (FPDFText_IsGenerated(s.text, i) == 1) return false;
    c.obj = FPDFText_GetTextObject(s.text, i);
    if (!c.obj) return false;
    *u = FPDFText_GetUnicode(s.text, i);
    // Without a mapping the value is the char code: code 13 or 32 may well be a visible glyph.
    *mapError = *u == 0 || FPDFText_HasUnicodeMapError(s.text, i) == 1;
    if (!*mapError && is_space(*u)) return false;
    // Invisible text and clip-only text paint nothing.
    int mode = FPDFTextObj_GetTextRenderMode(c.obj);
    if (mode == FPDF_TEXTRENDERMODE_INVISIBLE || mode == FPDF_TEXTRENDERMODE_CLIP) return false;
    unsigned R = 0, G = 0, B = 0, A = 255;
    if (!FPDFText_GetFillColor(s.text, i, &R, &G, &B, &A)) R = G = B = 0, A = 255;
    if (A == 0) return false;
    c.color = (R & 255) | (G & 255) << 8 | (B & 255) << 16 | (A & 255) << 24;
    c.size = FPDFText_GetFontSize(s.text, i);
    FPDFText_GetCharOrigin(s.text, i, &c.ox, &c.oy);
    FPDFText_GetMatrix(s.text, i, &c.cm);
    // A size or place beyond numbers (a font size of 1e40 in a float, or 1e20, whose em lies
    // beyond any page) draws nothing anywhere.
    double place[] = {c.size,
                      c.ox,
                      c.oy,
                      c.cm.a,
                      c.cm.b,
                      c.cm.c,
                      c.cm.d,
                      c.size * c.cm.a,
                      c.size * c.cm.b,
                      c.size * c.cm.c,
                      c.size * c.cm.d};
    for (double v : place)
        if (!budget_sane(v)) {
            *insane = true;
            return false;
        }
    double l = c.ox, r = c.ox, b = c.oy, t = c.oy;
    FPDFText_GetCharBox(s.text, i, &l, &r, &b, &t);
    c.box[0] = std::fmin(l, r), c.box[1] = std::fmin(b, t), c.box[2] = std::fmax(l, r),
    c.box[3] = std::fmax(b, t);
    return true;
}

// Whether the character's outline can stand for what PDFium draws (see the top of the file).
static bool char_trusted(BuildScratch& s, int i, bool mapError, FPDF_FONT font,
                         std::unordered_map<FPDF_FONT, int>& embedded) {
    const TextChar& c = s.chars[i];
    if (mapError) return false;
    if (c.glyph < 0 || !s.glyphs[c.glyph].box.has) return false;
    // One glyph for several characters: PDFium gives each of them the glyph's box.
    int n = (int)s.chars.size();
    if (i > 0 && s.chars[i - 1].obj == c.obj && s.chars[i - 1].draw != GLYPH_NONE &&
        same_box(s.chars[i - 1], c))
        return false;
    if (i + 1 < n && s.chars[i + 1].obj == c.obj && s.chars[i + 1].draw != GLYPH_NONE &&
        same_box(s.chars[i + 1], c))
        return false;
    // A substituted font's char box follows the file's widths, not the outline PDFium draws: only
    // an embedded font's box tells whether the outline is the glyph.
    auto e = embedded.find(font);
    if (e == embedded.end()) e = embedded.emplace(font, FPDFFont_GetIsEmbedded(font)).first;
    return e->second != 1 || glyph_box_agrees(s.glyphs[c.glyph].box, c, GLYPH_BOX_TOLERANCE);
}

// [SECTION] Ink shared with PDFium ----------------------------------------------------------------

static bool box_meets(const double a[4], const double b[4]) {
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

static void box_pad(const double in[4], double pad, double out[4]) {
    out[0] = in[0] - pad, out[1] = in[1] - pad, out[2] = in[2] + pad, out[3] = in[3] + pad;
}

static bool box_finite(const double b[4]) {
    return std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2]) && std::isfinite(b[3]);
}

// Characters left to PDFium claim their padded ink; any outline character whose padded ink meets
// a claim joins them, and claims in turn. A uniform grid over the page's ink finds the
// candidates near each claim; characters too big for a few cells, and claims too big to walk the
// grid, are compared one by one instead, so odd sizes cost time in proportion, never more.
static void ink_share(BuildScratch& s, std::vector<std::array<double, 4>>& claims) {
    std::vector<int> queue;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (size_t i = 0; i < s.chars.size(); i++) {
        const TextChar& c = s.chars[i];
        if (c.draw == GLYPH_NONE || !box_finite(c.ink)) continue;
        if (c.draw == GLYPH_PDFIUM) queue.push_back((int)i);
        lo[0] = std::fmin(lo[0], c.ink[0]), lo[1] = std::fmin(lo[1], c.ink[1]);
        hi[0] = std::fmax(hi[0], c.ink[2]), hi[1] = std::fmax(hi[1], c.ink[3]);
    }
    claims.assign(s.chars.size(), {0, 0, 0, 0});
    if (queue.empty()) return;
    const int G = 128, BIG = 16;
    double cw = std::fmax((hi[0] - lo[0]) / G, 1e-6), ch = std::fmax((hi[1] - lo[1]) / G, 1e-6);
    auto cells = [&](const double* b, int out[4]) {
        out[0] = (int)std::clamp(std::floor((b[0] - lo[0]) / cw), 0.0, (double)G - 1);
        out[1] = (int)std::clamp(std::floor((b[1] - lo[1]) / ch), 0.0, (double)G - 1);
        out[2] = (int)std::clamp(std::floor((b[2] - lo[0]) / cw), 0.0, (double)G - 1);
        out[3] = (int)std::clamp(std::floor((b[3] - lo[1]) / ch), 0.0, (double)G - 1);
    };
    std::vector<std::vector<int>> grid((size_t)G * G);
    std::vector<int> big, all;
    for (size_t i = 0; i < s.chars.size(); i++) {
        const TextChar& c = s.chars[i];
        if (c.draw != GLYPH_OUTLINE || !box_finite(c.ink)) continue;
        all.push_back((int)i);
        int k[4];
        cells(c.ink, k);
        if (k[2] - k[0] >= BIG || k[3] - k[1] >= BIG) {
            big.push_back((int)i);
            continue;
        }
        for (int y = k[1]; y <= k[3]; y++)
            for (int x = k[0]; x <= k[2]; x++) grid[(size_t)y * G + x].push_back((int)i);
    }
    for (int i : queue) {
        double pad = SEED_PAD_PT + SEED_PAD_EM * char_em(s.chars[i]);
        box_pad(s.chars[i].ink, pad, claims[i].data());
    }
    auto visit = [&](int j, const double* reach) {
        TextChar& c = s.chars[j];
        if (c.draw != GLYPH_OUTLINE || !box_meets(c.ink, reach)) return;
        c.draw = GLYPH_PDFIUM;
        box_pad(c.ink, JOIN_PAD_PT, claims[j].data());
        queue.push_back(j);
    };
    while (!queue.empty()) {
        int i = queue.back();
        queue.pop_back();
        double reach[4];
        box_pad(claims[i].data(), JOIN_PAD_PT, reach);
        int k[4];
        cells(reach, k);
        if ((k[2] - k[0] + 1) * (k[3] - k[1] + 1) > BIG * BIG) {
            for (int j : all) visit(j, reach);
            continue;
        }
        for (int j : big) visit(j, reach);
        for (int y = k[1]; y <= k[3]; y++)
            for (int x = k[0]; x <= k[2]; x++)
                for (int j : grid[(size_t)y * G + x]) visit(j, reach);
    }
}

// The claims in display space, clipped to the page, as the text rasters' regions.
static void text_regions_from(BuildScratch& s, const std::vector<std::array<double, 4>>& claims) {
    const Mat& Q = s.pageMat;
    for (size_t i = 0; i < s.chars.size(); i++) {
        if (s.chars[i].draw != GLYPH_PDFIUM) continue;
        const double* b = claims[i].data();
        TextRegion r{s.chars[i].obj, 1e300, 1e300, -1e300, -1e300};
        for (int k = 0; k < 4; k++) {
            double x, y;
            mat_apply(Q, k & 1 ? b[2] : b[0], k & 2 ? b[3] : b[1], &x, &y);
            r.x0 = std::fmin(r.x0, x), r.x1 = std::fmax(r.x1, x);
            r.y0 = std::fmin(r.y0, y), r.y1 = std::fmax(r.y1, y);
        }
        r.x0 = std::fmax(r.x0, 0.0), r.y0 = std::fmax(r.y0, 0.0);
        r.x1 = std::fmin(r.x1, (double)s.pageW), r.y1 = std::fmin(r.y1, (double)s.pageH);
        if (std::isfinite(r.x0 + r.y0 + r.x1 + r.y1) && r.x0 < r.x1 && r.y0 < r.y1)
            s.textRegions.push_back(r);
    }
}

void text_index_build(BuildScratch& s) {
    s.text = FPDFText_LoadPage(s.page);
    if (!s.text) return;
    int n = FPDFText_CountChars(s.text);
    if (n <= 0) return;
    s.chars.assign((size_t)n, TextChar{});
    std::vector<unsigned> uni((size_t)n, 0);
    std::vector<uint8_t> mapError((size_t)n, 0);
    FPDF_PAGEOBJECT lastInsane = nullptr;
    for (int i = 0; i < n; i++) {
        TextChar& c = s.chars[i];
        bool err = false, insane = false;
        bool drawn = char_read(s, i, c, &uni[i], &err, &insane);
        if (insane && c.obj != lastInsane) {  // counted once a text object
            lastInsane = c.obj;
            s.left.nonFinite++;
        }
        mapError[i] = err;
        if (!drawn) {
            c = TextChar{};
            continue;
        }
        c.draw = GLYPH_OUTLINE;
        s.textIndex[c.obj].push_back(i);
    }
    // Every outline first, banded on a second thread while PDFium gives the next one; then the
    // characters are weighed against outlines the atlas holds.
    std::vector<FPDF_FONT> fonts((size_t)n, nullptr);
    FPDF_PAGEOBJECT lastObj = nullptr;  // a text object's characters come one after another
    FPDF_FONT font = nullptr;
    for (int i = 0; i < n; i++) {
        TextChar& c = s.chars[i];
        if (c.draw == GLYPH_NONE) continue;
        if (c.obj != lastObj) lastObj = c.obj, font = FPDFTextObj_GetFont(c.obj);
        if (!font) {
            c.draw = GLYPH_NONE;
            continue;
        }
        fonts[i] = font;
        c.glyph = glyph_index(s, font, uni[i]);
    }
    // Whether the atlas took an outline large enough to overflow its band headers is known once
    // it is banded: those are waited for, and a refused one is left to PDFium. Every other outline
    // is banded while the page goes on.
    if (s.glyphsUnsure) {
        band_feed_drain(s.bandFeed);
        for (GlyphEntry& g : s.glyphs) g.box.has = g.box.has && s.atlas->hasShape(g.key);
    }
    std::unordered_map<FPDF_FONT, int> embedded;
    for (int i = 0; i < n; i++) {
        TextChar& c = s.chars[i];
        if (c.draw == GLYPH_NONE) continue;
        font = fonts[i];
        bool trusted = char_trusted(s, i, mapError[i], font, embedded);
        // PDFium's boxes hold the ink it draws; an outline's ink is the outline placed (a
        // substituted font's char box may lie beside it).
        std::copy(c.box, c.box + 4, c.ink);
        if (trusted) {
            double p[4];
            glyph_placed_box(s.glyphs[c.glyph].box, c, p);
            c.ink[0] = std::fmin(c.ink[0], p[0]), c.ink[1] = std::fmin(c.ink[1], p[1]);
            c.ink[2] = std::fmax(c.ink[2], p[2]), c.ink[3] = std::fmax(c.ink[3], p[3]);
        } else if (std::fmin(c.box[2] - c.box[0], c.box[3] - c.box[1]) <= EMPTY_BOX_PT) {
            c.draw = GLYPH_NONE;  // PDFium's glyph has no ink (a tab, a line break, a blank glyph)
        } else {
            FS_RECTF loose;
            if (FPDFText_GetLooseCharBox(s.text, i, &loose)) {
                c.ink[0] = std::fmin(c.ink[0], (double)std::fmin(loose.left, loose.right));
                c.ink[2] = std::fmax(c.ink[2], (double)std::fmax(loose.left, loose.right));
                c.ink[1] = std::fmin(c.ink[1], (double)std::fmin(loose.bottom, loose.top));
                c.ink[3] = std::fmax(c.ink[3], (double)std::fmax(loose.bottom, loose.top));
            }
            c.draw = GLYPH_PDFIUM;
        }
    }
    std::vector<std::array<double, 4>> claims;
    ink_share(s, claims);
    text_regions_from(s, claims);
}

// [SECTION] Placements ----------------------------------------------------------------------------

void glyphs_process(BuildScratch& s, FPDF_PAGEOBJECT obj) {
    auto it = s.textIndex.find(obj);
    if (it == s.textIndex.end()) return;
    const Mat& Q = s.pageMat;
    bool insane = false;
    for (int ci : it->second) {
        const TextChar& c = s.chars[ci];
        if (c.draw != GLYPH_OUTLINE) continue;
        const slughorn::Key& key = s.glyphs[c.glyph].key;
        Pending pd;
        pd.key = key;
        pd.color = c.color;
        const FS_MATRIX& cm = c.cm;
        pd.m.a = c.size * (cm.a * Q.a + cm.b * Q.c);
        pd.m.b = c.size * (cm.a * Q.b + cm.b * Q.d);
        pd.m.c = c.size * (cm.c * Q.a + cm.d * Q.c);
        pd.m.d = c.size * (cm.c * Q.b + cm.d * Q.d);
        mat_apply(Q, c.ox, c.oy, &pd.m.e, &pd.m.f);
        // A font size of 1e20 is finite but places an em beyond any page.
        if (!budget_sane_matrix(pd.m)) {
            insane = true;
            continue;
        }
        if (!shape_take_placement(s.queue)) break;  // counted by the queue
        strokes_flush(s.queue);                     // strokes painted before the text stay beneath it
        s.queue.pending.push_back(std::move(pd));
        s.nGlyphs++;
    }
    s.left.nonFinite += insane;
}
