// Renders the toolkit's command list through the platform's drawing operations, in z-order (the
// jumps chain the root containers), caching fill, stroke, line width and font so that runs of
// commands in one state issue no repeated platform calls.
#include "toolkit.h"
#include "zemui_draw.h"

// Reset at the start of every pass.
static long long g_render_fill_key = -1, g_render_stroke_key = -1;
static int g_render_line_width = -1;
static int g_render_font_size = -2, g_render_font_weight = -2, g_render_base_size = -2,
           g_render_base_weight = -2;

int pack_color(int r, int g, int b) { return (r & 255) << 16 | (g & 255) << 8 | (b & 255); }

void render_set_fill(int color, int alpha) {
    // 24 bits of colour and 8 of alpha need 32, more than a signed int holds, hence long long; -1
    // never equals a key made from a packed colour.
    long long key = (long long)color << 8 | (alpha & 255);
    if (key == g_render_fill_key) return;
    g_render_fill_key = key;
    if (alpha >= 255)
        zemui_set_fill(color);
    else
        zemui_set_fill_alpha(color, alpha);
}

void render_set_stroke(int color, int width) {
    // Strokes are opaque, so the alpha part is fixed. Colour and width are cached apart, and a
    // change of one does not reissue the other.
    long long key = (long long)color << 8 | 255;
    if (key != g_render_stroke_key) {
        g_render_stroke_key = key;
        zemui_set_stroke(color);
    }
    if (width != g_render_line_width) {
        g_render_line_width = width;
        zemui_set_line_width((float)width);
    }
}

void render_font_sample_base(void) {
    // -2 marks a base not yet sampled; later texts in the pass return here and keep the first
    // sample.
    if (g_render_base_size != -2) return;
    g_render_base_size = g_render_font_size = zemui_active_font_size();
    g_render_base_weight = g_render_font_weight = zemui_active_font_weight();
}

void render_select_font(int size, int weight) {
    if (size == g_render_font_size && weight == g_render_font_weight) return;
    // The cache moves only when the platform accepts the font; after a refusal the same request is
    // tried again.
    if (zemui_select_font(size, weight)) {
        g_render_font_size = size;
        g_render_font_weight = weight;
    }
}

void render_restore_font(void) {
    // A pass that drew no text has no base, so the platform's font is left alone.
    if (g_render_base_size < 0) return;
    if (g_render_font_size != g_render_base_size || g_render_font_weight != g_render_base_weight)
        render_select_font(g_render_base_size, g_render_base_weight);
}

void render_text(const char* text, int x, int y) { zemui_draw_atlas_text(text, x, y); }
void render_text_vertical(const char* text, int x, int y) { zemui_draw_atlas_text_vertical(text, x, y); }

void render_text_cmd(const Command& cmd) {
    // Must come before any font change, or the command's own font would be taken for the base.
    render_font_sample_base();
    if (cmd.value > 0)
        render_select_font(cmd.value, cmd.weight);
    else
        render_restore_font();
    // Text is drawn opaque: the command's alpha is not used.
    render_set_fill(pack_color(cmd.color.r, cmd.color.g, cmd.color.b), 255);
    if (!cmd.text) return;
    if (cmd.vertical)
        render_text_vertical(cmd.text, cmd.px, cmd.py);
    else
        render_text(cmd.text, cmd.px, cmd.py);
}

// Units kept free on each side of the icon's square; ICON_CLOSE to ICON_CHEVRON_UP (1 to 8) are
// among those that get 4.
static int icon_inset(int icon) {
    if (icon == 9 || (icon >= 11 && icon <= 15) || icon == 18 || (icon >= 25 && icon <= 30) ||
        (icon >= 34 && icon <= 62))
        return 0;
    return 4;
}

void render_icon(int icon, int x, int y, int w, int h, int r, int g, int b) {
    int color = pack_color(r, g, b);
    render_set_fill(color, 255);
    render_set_stroke(color, 1);
    int inset = icon_inset(icon);
    // The icon is a square fitted to the shorter side and centred: a 24 by 20 box with inset 4
    // gives s = 12, placed 6 from the left and 4 from the top. The floor of 1 covers boxes too
    // small for their inset.
    int s = (w < h ? w : h) - 2 * inset;
    if (s < 1) s = 1;
    int bx = x + (w - s) / 2, by = y + (h - s) / 2;
    // The platform's own icon has priority; the shapes below are drawn only when it answers 0.
    if (zemui_draw_icon(icon, bx, by, s, s)) return;
    switch (icon) {
    case ICON_CLOSE:
        zemui_draw_line(bx, by, bx + s, by + s);
        zemui_draw_line(bx, by + s, bx + s, by);
        break;
    case ICON_CHECK:
        zemui_draw_line(bx + s / 4, by + s / 2, bx + 2 * s / 5, by + 3 * s / 4);
        zemui_draw_line(bx + 2 * s / 5, by + 3 * s / 4, bx + 3 * s / 4, by + s / 4);
        break;
    case ICON_COLLAPSED:  // apex at the left edge
        // One column per step, i | 1 high, so heights run 1, 1, 3, 3, 5, 5. An odd height keeps
        // each column centred: at i = 4 it reaches from 2 above the middle row to 2 below.
        for (int i = 0; i < s; i++) zemui_fill_rect(bx + i, by + s / 2 - i / 2, 1, i | 1);
        break;
    case ICON_EXPANDED:  // apex at the top
        for (int i = 0; i < s; i++) zemui_fill_rect(bx + s / 2 - i / 2, by + i, i | 1, 1);
        break;
    case ICON_CHEVRON_LEFT:
        // With s = 16 the arms run from 10,4 to the tip at 6,8 and back to 10,12; the other
        // chevrons mirror or turn these fractions.
        zemui_draw_line(bx + 5 * s / 8, by + s / 4, bx + 3 * s / 8, by + s / 2);
        zemui_draw_line(bx + 3 * s / 8, by + s / 2, bx + 5 * s / 8, by + 3 * s / 4);
        break;
    case ICON_CHEVRON_RIGHT:
        zemui_draw_line(bx + 3 * s / 8, by + s / 4, bx + 5 * s / 8, by + s / 2);
        zemui_draw_line(bx + 5 * s / 8, by + s / 2, bx + 3 * s / 8, by + 3 * s / 4);
        break;
    case ICON_CHEVRON_DOWN:
        zemui_draw_line(bx + s / 4, by + 3 * s / 8, bx + s / 2, by + 5 * s / 8);
        zemui_draw_line(bx + s / 2, by + 5 * s / 8, bx + 3 * s / 4, by + 3 * s / 8);
        break;
    case ICON_CHEVRON_UP:
        zemui_draw_line(bx + s / 4, by + 5 * s / 8, bx + s / 2, by + 3 * s / 8);
        zemui_draw_line(bx + s / 2, by + 3 * s / 8, bx + 3 * s / 4, by + 5 * s / 8);
        break;
    case ICON_PAGE: {
        // With s = 14 the page is 12 wide with a cut corner of 4, and starts 1 in from the left.
        // Five lines draw the outline, the last two the fold.
        int pw = 6 * s / 7, fold = 2 * s / 7;
        int px = bx + (s - pw) / 2;
        zemui_draw_line(px, by, px + pw - fold, by);
        zemui_draw_line(px + pw - fold, by, px + pw, by + fold);
        zemui_draw_line(px + pw, by + fold, px + pw, by + s);
        zemui_draw_line(px + pw, by + s, px, by + s);
        zemui_draw_line(px, by + s, px, by);
        zemui_draw_line(px + pw - fold, by, px + pw - fold, by + fold);
        zemui_draw_line(px + pw - fold, by + fold, px + pw, by + fold);
        break;
    }
    default: break;
    }
}

void render_commands(Context* c) {
    // Platform state may have changed since the last pass, so the caches are emptied and the first
    // use of each fill or stroke state is issued again.
    g_render_fill_key = g_render_stroke_key = -1;
    g_render_line_width = -1;
    g_render_font_size = g_render_font_weight = g_render_base_size = g_render_base_weight = -2;
    const std::vector<Command>& list = c->commands;
    // next_render_index follows the jumps itself, so commands arrive in z-order and no jump
    // reaches the switch.
    for (int i = next_render_index(list, 0); i >= 0; i = next_render_index(list, i + 1)) {
        const Command& cmd = list[i];
        switch (cmd.type) {
        case CMD_CLIP:
            // The unclipped rectangle, 16777216 wide, ends a clip by popping it; narrower ones are
            // pushed.
            if (cmd.w > UNCLIPPED - 1)
                zemui_pop_clip();
            else
                zemui_push_clip(cmd.x, cmd.y, cmd.w, cmd.h);
            break;
        case CMD_RECT:
            render_set_fill(pack_color(cmd.color.r, cmd.color.g, cmd.color.b), cmd.color.a);
            if (cmd.value > 0)
                zemui_fill_rounded_rect(cmd.x, cmd.y, cmd.w, cmd.h, cmd.value);
            else
                zemui_fill_rect(cmd.x, cmd.y, cmd.w, cmd.h);
            break;
        case CMD_TEXT: render_text_cmd(cmd); break;
        case CMD_ICON:
            render_icon(cmd.value, cmd.x, cmd.y, cmd.w, cmd.h, cmd.color.r, cmd.color.g, cmd.color.b);
            break;
        case CMD_LINE:
            render_set_stroke(pack_color(cmd.color.r, cmd.color.g, cmd.color.b), 1);
            zemui_draw_line(cmd.x, cmd.y, cmd.w, cmd.h);
            break;
        case CMD_IMAGE: zemui_draw_image(cmd.value, cmd.x, cmd.y, cmd.w, cmd.h); break;
        case CMD_GRID: zemui_grid_emit(cmd.value); break;
        default: break;
        }
    }
    // Drawing done after the pass finds the font that was active before its first text.
    render_restore_font();
}
