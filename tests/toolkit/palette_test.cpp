// The theme tables as the context installs them: both themes, the accent rows, the theme's own
// accent, and a theme switch that leaves no slot behind.
#include <gtest/gtest.h>

#include "toolkit.h"

namespace {

// Checks the colours a context holds after each way of installing them. A context starts from
// Context_init, may then go through Context_apply_palette, Context_apply_accent or
// Context_apply_theme_accent, and has single slots compared with fixed values, where is() reports
// the colour found. The three calls write to the same colour table, so their order matters: a
// later one replaces the accent an earlier one set, unless it is told to keep it.
bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

::testing::AssertionResult is(const Context& c, int slot, Color want) {
    Color got = Context_get_color(&c, slot);
    if (same(got, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "slot " << slot << " is (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ")";
}

struct ThemeSlot {
    int slot;
    Color dark, light;
};

TEST(Palette, ThemeSlots) {
    const ThemeSlot cases[] = {
        {COLOR_TEXT, {238, 241, 244, 255}, {18, 21, 26, 255}},
        {COLOR_BORDER, {38, 43, 50, 255}, {226, 230, 235, 255}},
        {COLOR_WINDOW_BG, {12, 14, 17, 255}, {231, 234, 238, 255}},
        {COLOR_TITLE_BG, {20, 23, 27, 255}, {248, 249, 251, 255}},
        {COLOR_PANEL_BG, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {COLOR_BUTTON_FOCUS, {54, 61, 71, 255}, {218, 224, 230, 255}},
        {COLOR_BASE, {27, 31, 36, 255}, {255, 255, 255, 255}},
        {COLOR_SCROLL_THUMB, {58, 65, 75, 255}, {195, 202, 211, 255}},
        {COLOR_RAISED, {27, 31, 36, 255}, {255, 255, 255, 255}},
        {COLOR_STRONG_BORDER, {54, 61, 71, 255}, {203, 210, 218, 255}},
        {COLOR_TEXT_SECONDARY, {179, 187, 197, 255}, {74, 83, 95, 255}},
        {COLOR_TEXT_MUTED, {128, 138, 150, 255}, {115, 125, 137, 255}},
        {COLOR_ACCENT, {61, 139, 255, 255}, {37, 99, 235, 255}},
        {COLOR_ACCENT_STRONG, {47, 116, 224, 255}, {29, 79, 196, 255}},
        {COLOR_ON_ACCENT, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {COLOR_TEXT_MAX, {255, 255, 255, 255}, {0, 0, 0, 255}},
        {COLOR_ACCENT_SOFT, {43, 61, 89, 255}, {220, 230, 249, 255}},
    };
    Context dark, light;
    // Context_init alone must leave the dark theme installed: no palette call follows for this
    // context.
    Context_init(&dark);
    Context_init(&light);
    Context_apply_palette(&light, 0, 0);
    for (const ThemeSlot& t : cases) {
        EXPECT_TRUE(is(dark, t.slot, t.dark)) << "dark";
        EXPECT_TRUE(is(light, t.slot, t.light)) << "light";
    }
    // Slots just outside the table, -1 and COLOR_COUNT, read as transparent black.
    EXPECT_TRUE(is(dark, -1, Color{0, 0, 0, 0}));
    EXPECT_TRUE(is(dark, COLOR_COUNT, Color{0, 0, 0, 0}));
}

// Slots that hold the same value in both themes cannot show a switch; every other one must.
TEST(Palette, ThemeSwitchChangesEverySlot) {
    Context c;
    Context_init(&c);
    // Each slot gets a colour that neither theme uses, so one the palette call did not write still
    // shows 1, 2, 3, 4.
    for (Color& k : c.colors) k = Color{1, 2, 3, 4};
    Context_apply_palette(&c, 1, 0);
    // This copy is the reference for the dark theme: the light one must differ from it, apart from
    // two slots, and the return to dark must match it in every slot.
    Context dark = c;
    for (int slot = 0; slot < COLOR_COUNT; slot++) EXPECT_FALSE(is(c, slot, Color{1, 2, 3, 4})) << slot;
    Context_apply_palette(&c, 0, 0);
    for (int slot = 0; slot < COLOR_COUNT; slot++) {
        bool both = slot == COLOR_PANEL_BG || slot == COLOR_ON_ACCENT;
        EXPECT_EQ(same(c.colors[slot], dark.colors[slot]), both) << slot;
    }
    Context_apply_palette(&c, 1, 0);
    for (int slot = 0; slot < COLOR_COUNT; slot++) EXPECT_TRUE(is(c, slot, dark.colors[slot]));
}

struct AccentRow {
    int index;
    Color accent, strong;
};

// Indexes 1 to 5 have pairs of their own; 6, 7, -1 and 0 share one, so even a negative index
// installs a full pair.
const AccentRow k_rows[] = {
    {1, {20, 184, 166, 255}, {17, 158, 143, 255}},  {2, {139, 92, 246, 255}, {120, 79, 212, 255}},
    {3, {245, 84, 78, 255}, {211, 72, 67, 255}},    {4, {21, 128, 61, 255}, {17, 105, 50, 255}},
    {5, {164, 184, 128, 255}, {126, 148, 89, 255}}, {6, {99, 102, 241, 255}, {85, 88, 207, 255}},
    {7, {99, 102, 241, 255}, {85, 88, 207, 255}},   {-1, {99, 102, 241, 255}, {85, 88, 207, 255}},
    {0, {99, 102, 241, 255}, {85, 88, 207, 255}},
};

TEST(Palette, AccentRows) {
    for (const AccentRow& row : k_rows) {
        Context c;
        Context_init(&c);
        // Context_init has already made this slot white; clearing it shows that
        // Context_apply_accent writes it.
        c.colors[COLOR_ON_ACCENT] = Color{0, 0, 0, 0};
        Context_apply_accent(&c, row.index);
        EXPECT_TRUE(is(c, COLOR_ACCENT, row.accent)) << row.index;
        EXPECT_TRUE(is(c, COLOR_ACCENT_STRONG, row.strong)) << row.index;
        EXPECT_TRUE(is(c, COLOR_ON_ACCENT, Color{255, 255, 255, 255})) << row.index;
        // Only the accent slots move.
        EXPECT_TRUE(is(c, COLOR_ACCENT_SOFT, Color{43, 61, 89, 255}));
    }
}

// A theme installed with a fixed accent keeps it in both themes; index 0 is the theme's own.
TEST(Palette, PaletteWithAccent) {
    for (int dark = 0; dark <= 1; dark++) {
        for (const AccentRow& row : k_rows) {
            // With Context_apply_palette, 0 selects the theme's own accent and not the shared pair
            // that Context_apply_accent gives for it, so the row's colours do not hold here.
            if (row.index == 0) continue;
            Context c;
            Context_init(&c);
            Context_apply_palette(&c, dark, row.index);
            EXPECT_TRUE(is(c, COLOR_ACCENT, row.accent)) << dark << " " << row.index;
            EXPECT_TRUE(is(c, COLOR_ACCENT_STRONG, row.strong)) << dark << " " << row.index;
        }
    }
}

TEST(Palette, ThemeAccentUnlessKept) {
    Context c;
    Context_init(&c);
    Context_apply_accent(&c, 3);
    // The second argument picks dark (1) or light (0), and the third keeps the accent in place:
    // the red of row 3 survives this call, and the next two replace it with the blue of the light
    // and then of the dark theme.
    Context_apply_theme_accent(&c, 0, 1);
    EXPECT_TRUE(is(c, COLOR_ACCENT, Color{245, 84, 78, 255}));
    Context_apply_theme_accent(&c, 0, 0);
    EXPECT_TRUE(is(c, COLOR_ACCENT, Color{37, 99, 235, 255}));
    EXPECT_TRUE(is(c, COLOR_ACCENT_STRONG, Color{29, 79, 196, 255}));
    Context_apply_theme_accent(&c, 1, 0);
    EXPECT_TRUE(is(c, COLOR_ACCENT, Color{61, 139, 255, 255}));
    EXPECT_TRUE(is(c, COLOR_ACCENT_STRONG, Color{47, 116, 224, 255}));
}

}  // namespace
