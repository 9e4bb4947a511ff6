// fonts.cpp: font faces. The interface face comes from fontconfig (Inter, else the system's
// sans-serif); the monospace faces are carried in the program and opened from memory; code points
// a primary face lacks come from a fixed fallback chain. Faces are opened once and never closed.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <fontconfig/fontconfig.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include "font_internal.h"
#include "zemui_draw.h"

extern "C" const unsigned char font_iosevka_400[];
extern "C" const unsigned long font_iosevka_400_size;
extern "C" const unsigned char font_iosevka_700[];
extern "C" const unsigned long font_iosevka_700_size;

enum { ZEM_FACE_CACHE = 24, ZEM_FAMILY_UNITS = 127, ZEM_PATH_CAP = 1024 };

static const char ZEM_DEFAULT_FAMILY[] = "Inter";
static const char ZEM_MONO_NAME[] = "Iosevka";
// System monospace families tried when the embedded faces cannot be opened.
static const char* const ZEM_MONO_FAMILIES[] = {"JetBrains Mono",  "Cascadia Code",  "Cascadia Mono",
                                                "Consolas",        "Lucida Console", "Courier New",
                                                "DejaVu Sans Mono"};
static const char* const ZEM_FALLBACK_FAMILIES[] = {"DejaVu Sans", "DejaVu Sans Mono", "Droid Sans Fallback"};
enum { ZEM_FALLBACKS = sizeof(ZEM_FALLBACK_FAMILIES) / sizeof(ZEM_FALLBACK_FAMILIES[0]) };

static FT_Library g_ft;
static int g_fc_ready;

static ZemFace g_faces[ZEM_FACE_CACHE];
static char g_face_paths[ZEM_FACE_CACHE][ZEM_PATH_CAP];
static int g_face_indices[ZEM_FACE_CACHE];
static int g_face_count;

static char g_font_family[ZEM_FAMILY_UNITS * 4 + 1] = "Inter";

static ZemFace g_embedded[2];
static int g_embedded_tried[2];
static ZemFace* g_fallbacks[ZEM_FALLBACKS];
static int g_fallbacks_loaded;

static FT_Library zem_ft(void) {
    if (!g_ft && FT_Init_FreeType(&g_ft) != 0) g_ft = nullptr;
    return g_ft;
}

// The line box follows the font's own Windows/typographic metrics rather than FreeType's hhea
// default, so that tall accents and descenders fit the line as the font's designer intended.
static int zem_face_setup(ZemFace* f, FT_Face face) {
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return -1;
    f->face = face;
    f->units_per_em = face->units_per_EM;
    const TT_OS2* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
    if (os2 && os2->version != 0xFFFF && (os2->fsSelection & 128)) {
        f->ascent = os2->sTypoAscender;
        f->descent = -os2->sTypoDescender;
    } else if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        f->ascent = os2->usWinAscent;
        f->descent = os2->usWinDescent;
    } else {
        f->ascent = face->ascender;
        f->descent = -face->descender;
    }
    return 0;
}

static ZemFace* zem_face_open(const char* path, int index) {
    for (int i = 0; i < g_face_count; i++)
        if (g_face_indices[i] == index && strcmp(g_face_paths[i], path) == 0) return &g_faces[i];
    if (g_face_count == ZEM_FACE_CACHE || strlen(path) >= ZEM_PATH_CAP || !zem_ft()) return nullptr;
    FT_Face face;
    if (FT_New_Face(g_ft, path, index, &face) != 0) return nullptr;
    ZemFace* f = &g_faces[g_face_count];
    if (zem_face_setup(f, face) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    snprintf(g_face_paths[g_face_count], ZEM_PATH_CAP, "%s", path);
    g_face_indices[g_face_count] = index;
    g_face_count++;
    return f;
}

// Face of `family` at weight 400 or 700, normal width and upright. With exact set the family must
// be installed (fontconfig would otherwise substitute another); without it, fontconfig's choice
// is taken (for generic names such as "sans-serif"). resolved (may be null) gets the family name.
static ZemFace* zem_fc_face(const char* family, int weight, int exact, char* resolved, size_t cap) {
    if (!g_fc_ready) g_fc_ready = FcInit() ? 1 : -1;
    if (g_fc_ready < 0) return nullptr;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)family);
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pat, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match) return nullptr;
    ZemFace* face = nullptr;
    FcChar8* name = nullptr;
    int found = !exact;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; i++) {
        if (FcStrCmpIgnoreCase(name, (const FcChar8*)family) == 0) found = 1;
        if (i == 0 && resolved) snprintf(resolved, cap, "%s", (const char*)name);
    }
    FcChar8* file = nullptr;
    int index = 0;
    if (found && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        face = zem_face_open((const char*)file, index);
    }
    FcPatternDestroy(match);
    return face;
}

// The monospace faces carried in the program (WOFF2, which FreeType opens directly from memory).
// Each is tried once per process.
static ZemFace* zem_embedded_face(int bold) {
    ZemFace* f = &g_embedded[bold];
    if (!g_embedded_tried[bold]) {
        g_embedded_tried[bold] = 1;
        const unsigned char* data = bold ? font_iosevka_700 : font_iosevka_400;
        unsigned long size = bold ? font_iosevka_700_size : font_iosevka_400_size;
        FT_Face face;
        if (zem_ft() && FT_New_Memory_Face(g_ft, data, (FT_Long)size, 0, &face) == 0 &&
            zem_face_setup(f, face) != 0)
            FT_Done_Face(face);
    }
    return f->face ? f : nullptr;
}

static ZemFace* zem_system_mono_face(int weight, char* resolved, size_t cap) {
    for (const char* family : ZEM_MONO_FAMILIES) {
        ZemFace* f = zem_fc_face(family, weight, 1, resolved, cap);
        if (f) return f;
    }
    return zem_fc_face("monospace", weight, 0, resolved, cap);
}

ZemFace* zem_face_for_variant(int variant) {
    int weight = (variant & 1) ? 700 : 400;
    if (variant >= 2) {
        ZemFace* f = zem_embedded_face(variant & 1);
        return f ? f : zem_system_mono_face(weight, nullptr, 0);
    }
    ZemFace* f = zem_fc_face(g_font_family, weight, 1, nullptr, 0);
    return f ? f : zem_fc_face("sans-serif", weight, 0, nullptr, 0);
}

static void zem_load_fallbacks(void) {
    if (g_fallbacks_loaded) return;
    g_fallbacks_loaded = 1;
    for (int i = 0; i < ZEM_FALLBACKS; i++)
        g_fallbacks[i] = zem_fc_face(ZEM_FALLBACK_FAMILIES[i], 400, 1, nullptr, 0);
}

static double zem_design_advance(const ZemFace* f, unsigned gi) {
    FT_Fixed adv = 0;
    if (FT_Get_Advance(f->face, gi, FT_LOAD_NO_SCALE, &adv) != 0) return 0;
    return (double)adv;
}

ZemFace* zem_glyph_face(const ZemAtlas* a, int c, unsigned* glyph_index, int* advance, float* em_size) {
    *em_size = (float)a->size;
    if (a->face) {
        unsigned gi = FT_Get_Char_Index(a->face->face, (FT_ULong)c);
        if (gi) {
            long adv = lround(a->size * zem_design_advance(a->face, gi) / a->face->units_per_em);
            *glyph_index = gi;
            *advance = adv > 0 ? (int)adv : 0;
            return a->face;
        }
    }
    zem_load_fallbacks();
    for (ZemFace* f : g_fallbacks) {
        unsigned gi = f ? FT_Get_Char_Index(f->face, (FT_ULong)c) : 0;
        if (!gi) continue;
        double x = a->size * zem_design_advance(f, gi) / f->units_per_em;
        *glyph_index = gi;
        int mono = a->variant >= 2 && a->space_advance > 0;
        if (mono) {
            // A monospace line keeps its grid: a wider fallback glyph is drawn smaller to fit the cell.
            *advance = a->space_advance;
            if (x > a->space_advance) *em_size = (float)(a->space_advance * a->size / x);
        } else {
            long adv = lround(x);
            *advance = adv < a->cell_w ? (int)adv : a->cell_w;
        }
        return f;
    }
    *glyph_index = 0;
    *advance = a->space_advance;
    return nullptr;
}

void zemui_set_font_family(const char* name) {
    if (!name || !name[0]) {
        snprintf(g_font_family, sizeof(g_font_family), "%s", ZEM_DEFAULT_FAMILY);
        return;
    }
    // Keep at most 127 UTF-16 units, cut at a whole character.
    int units = 0;
    size_t at = 0;
    while (name[at]) {
        int len = 0;
        int c = zem_utf8_decode(name + at, &len);
        int need = c >= 0x10000 ? 2 : 1;
        if (units + need > ZEM_FAMILY_UNITS) break;
        units += need;
        at += len;
    }
    memcpy(g_font_family, name, at);
    g_font_family[at] = 0;
}

const char* zemui_mono_font_name(void) {
    static char name[256];
    if (zem_embedded_face(0)) return ZEM_MONO_NAME;
    name[0] = 0;
    zem_system_mono_face(400, name, sizeof(name));
    return name;
}
