// The two theme tables and the accent rows, and the calls that install them in the context.
#include "toolkit.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Slot by slot: dark, light. Slot 5 (panel background) is transparent in both themes; 21 and 22
// come from the accent rows and 23 is always white, so their entries here are placeholders.
// clang-format off
const Rgb k_theme[COLOR_COUNT][2] = {
    {{238, 241, 244}, {18, 21, 26}},     // text
    {{38, 43, 50},    {226, 230, 235}},  // border
    {{12, 14, 17},    {231, 234, 238}},  // window background
    {{20, 23, 27},    {248, 249, 251}},  // title background, panel fill
    {{238, 241, 244}, {18, 21, 26}},     // title text
    {{0, 0, 0},       {0, 0, 0}},        // panel background
    {{37, 42, 49},    {238, 241, 244}},  // button
    {{46, 52, 60},    {228, 232, 237}},  // button hover
    {{54, 61, 71},    {218, 224, 230}},  // button focus
    {{27, 31, 36},    {255, 255, 255}},  // base (input field)
    {{37, 42, 49},    {238, 241, 244}},  // base hover
    {{46, 52, 60},    {228, 232, 237}},  // base focus
    {{20, 23, 27},    {238, 241, 244}},  // scroll base
    {{58, 65, 75},    {195, 202, 211}},  // scroll thumb
    {{20, 23, 27},    {248, 249, 251}},  // surface
    {{27, 31, 36},    {255, 255, 255}},  // raised surface (cards, active tab)
    {{27, 31, 36},    {255, 255, 255}},  // field surface
    {{37, 42, 49},    {238, 241, 244}},  // hover surface
    {{54, 61, 71},    {203, 210, 218}},  // strong border, separators
    {{179, 187, 197}, {74, 83, 95}},     // secondary text
    {{128, 138, 150}, {115, 125, 137}},  // muted text
    {{0, 0, 0},       {0, 0, 0}},        // accent
    {{0, 0, 0},       {0, 0, 0}},        // accent, strong
    {{255, 255, 255}, {255, 255, 255}},  // text on accent
    {{255, 255, 255}, {0, 0, 0}},        // maximum-contrast text
    {{43, 61, 89},    {220, 230, 249}},  // soft accent (selection)
};
// clang-format on

// Accent and strong accent. Row 0 is the fallback (indigo) for every index outside 1..5.
const Rgb k_accent[6][2] = {{{99, 102, 241}, {85, 88, 207}},  {{20, 184, 166}, {17, 158, 143}},
                            {{139, 92, 246}, {120, 79, 212}}, {{245, 84, 78}, {211, 72, 67}},
                            {{21, 128, 61}, {17, 105, 50}},   {{164, 184, 128}, {126, 148, 89}}};
// The theme's own accent: dark, light.
const Rgb k_theme_accent[2][2] = {{{61, 139, 255}, {47, 116, 224}}, {{37, 99, 235}, {29, 79, 196}}};

Color opaque(Rgb v) { return Color{v.r, v.g, v.b, 255}; }

}  // namespace

void Context_apply_accent(Context* c, int index) {
    const Rgb* row = k_accent[index >= 1 && index <= 5 ? index : 0];
    c->colors[COLOR_ACCENT] = opaque(row[0]);
    c->colors[COLOR_ACCENT_STRONG] = opaque(row[1]);
    c->colors[COLOR_ON_ACCENT] = Color{255, 255, 255, 255};
}

void Context_apply_theme_accent(Context* c, int dark, int keep) {
    if (keep) return;
    const Rgb* row = k_theme_accent[dark ? 0 : 1];
    c->colors[COLOR_ACCENT] = opaque(row[0]);
    c->colors[COLOR_ACCENT_STRONG] = opaque(row[1]);
}

void Context_apply_palette(Context* c, int dark, int accent) {
    c->dark = dark;
    Context_apply_accent(c, accent);
    for (int slot = 0; slot < COLOR_COUNT; slot++) {
        if (slot >= COLOR_ACCENT && slot <= COLOR_ON_ACCENT) continue;
        c->colors[slot] = opaque(k_theme[slot][dark ? 0 : 1]);
    }
    c->colors[COLOR_PANEL_BG].a = 0;
    Context_apply_theme_accent(c, dark, accent != 0);
}

Color Context_get_color(const Context* c, int slot) {
    if (slot < 0 || slot >= COLOR_COUNT) return Color{0, 0, 0, 0};
    return c->colors[slot];
}
