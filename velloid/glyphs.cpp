// Text glyphs: each distinct outline (font, character) is decomposed into the atlas once, and
// every visible character becomes one shape placement in paint order.
#include <cmath>
#include <cstdio>

#include "build_scratch.h"
#include "glyphs.h"
#include "outline.h"
#include "path_seg.h"
#include "shape_queue.h"

static const float GLYPH_TOLERANCE = 0.0001f;  // em units

void text_index_build(BuildScratch& s) {
    s.text = FPDFText_LoadPage(s.page);
    if (!s.text) return;
    int n = FPDFText_CountChars(s.text);
    for (int i = 0; i < n; i++) {
        if (FPDFText_IsGenerated(s.text, i) == 1) continue;
        FPDF_PAGEOBJECT obj = FPDFText_GetTextObject(s.text, i);
        if (obj) s.textIndex[obj].push_back(i);
    }
}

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

static void glyph_add_outline(BuildScratch& s, FPDF_FONT font, unsigned u, const slughorn::Key& key) {
    FPDF_GLYPHPATH gp = FPDFFont_GetGlyphPath(font, u, 1.0f);
    if (!gp || FPDFGlyphPath_CountGlyphSegments(gp) <= 0) return;
    slughorn::Atlas::ShapeInfo info;
    try {
        std::vector<PathSeg> segs;
        glyph_segments(gp, segs);
        outline_from_segments(segs, GLYPH_TOLERANCE, info.curves);
        if (!info.curves.empty()) s.atlas->addShape(key, info);
    } catch (const std::exception&) {
        // a malformed outline loses only this glyph
    }
}

void glyphs_process(BuildScratch& s, FPDF_PAGEOBJECT obj) {
    auto it = s.textIndex.find(obj);
    if (it == s.textIndex.end() || it->second.empty()) return;
    // Invisible text and clip-only text paint nothing.
    int mode = FPDFTextObj_GetTextRenderMode(obj);
    if (mode == FPDF_TEXTRENDERMODE_INVISIBLE || mode == FPDF_TEXTRENDERMODE_CLIP) return;
    FPDF_FONT font = FPDFTextObj_GetFont(obj);
    if (!font) return;
    const Mat& Q = s.pageMat;
    for (int ci : it->second) {
        unsigned u = FPDFText_GetUnicode(s.text, ci);
        if (u == 0 || u == 9 || u == 10 || u == 13 || u == 32) continue;
        double size = FPDFText_GetFontSize(s.text, ci);
        double ox = 0, oy = 0;
        FPDFText_GetCharOrigin(s.text, ci, &ox, &oy);
        FS_MATRIX cm{1, 0, 0, 1, 0, 0};
        FPDFText_GetMatrix(s.text, ci, &cm);
        unsigned R = 0, G = 0, B = 0, A = 255;
        if (!FPDFText_GetFillColor(s.text, ci, &R, &G, &B, &A)) R = G = B = 0, A = 255;
        if (A == 0) continue;
        char name[64];
        snprintf(name, sizeof name, "g%llx_%x", (unsigned long long)(uintptr_t)font, u);
        slughorn::Key key{std::string(name)};
        if (s.glyphKeys.insert(key).second) glyph_add_outline(s, font, u, key);
        if (!s.atlas->hasShape(key)) continue;
        strokes_flush(s.queue);  // strokes painted before the text stay beneath it
        Pending pd;
        pd.key = key;
        pd.color = (R & 255) | (G & 255) << 8 | (B & 255) << 16 | (A & 255) << 24;
        pd.m.a = size * (cm.a * Q.a + cm.b * Q.c);
        pd.m.b = size * (cm.a * Q.b + cm.b * Q.d);
        pd.m.c = size * (cm.c * Q.a + cm.d * Q.c);
        pd.m.d = size * (cm.c * Q.b + cm.d * Q.d);
        mat_apply(Q, ox, oy, &pd.m.e, &pd.m.f);
        s.queue.pending.push_back(std::move(pd));
        s.nGlyphs++;
    }
}
