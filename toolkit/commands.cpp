// Recording of draw commands, clipped against the current clip rectangle as they are recorded,
// and the walk over the list that follows the jumps chaining the root containers.
#include "toolkit.h"

static Command command_of(int type) {
    Command cmd{};
    cmd.type = type;
    cmd.dest = -1;
    return cmd;
}

static int push_command(Context* c, const Command& cmd) {
    c->commands.push_back(cmd);
    return (int)c->commands.size() - 1;
}

int Context_push_jump(Context* c, int destination) {
    Command cmd = command_of(CMD_JUMP);
    cmd.dest = destination;
    return push_command(c, cmd);
}

int Context_set_clip_cmd(Context* c, Rect r) {
    Command cmd = command_of(CMD_CLIP);
    cmd.x = r.x, cmd.y = r.y, cmd.w = r.w, cmd.h = r.h;
    return push_command(c, cmd);
}

static Rect intersect(Rect a, Rect b) {
    int x1 = a.x > b.x ? a.x : b.x, y1 = a.y > b.y ? a.y : b.y;
    int x2 = a.x + a.w < b.x + b.w ? a.x + a.w : b.x + b.w;
    int y2 = a.y + a.h < b.y + b.h ? a.y + a.h : b.y + b.h;
    return Rect{x1, y1, x2 > x1 ? x2 - x1 : 0, y2 > y1 ? y2 - y1 : 0};
}

int Context_draw_rect(Context* c, Rect r, Color color, int radius) {
    Rect k = intersect(r, Context_get_clip_rect(c));
    if (k.w <= 0 || k.h <= 0) return -1;
    Command cmd = command_of(CMD_RECT);
    cmd.x = k.x, cmd.y = k.y, cmd.w = k.w, cmd.h = k.h;
    cmd.color = color;
    cmd.value = radius;
    return push_command(c, cmd);
}

void Context_draw_box(Context* c, Rect r, Color color) {
    Context_draw_rect(c, Rect{r.x + 1, r.y, r.w - 2, 1}, color, 0);
    Context_draw_rect(c, Rect{r.x + 1, r.y + r.h - 1, r.w - 2, 1}, color, 0);
    Context_draw_rect(c, Rect{r.x, r.y, 1, r.h}, color, 0);
    Context_draw_rect(c, Rect{r.x + r.w - 1, r.y, 1, r.h}, color, 0);
}

void Context_draw_frame(Context* c, Rect r, int slot) {
    if (slot != COLOR_TITLE_BG && slot != COLOR_SCROLL_BASE && slot != COLOR_SCROLL_THUMB)
        Context_draw_rect(c, Rect{r.x - 1, r.y - 1, r.w + 2, r.h + 2}, c->colors[COLOR_BORDER],
                          c->style.radius);
    Context_draw_rect(c, r, c->colors[slot], c->style.radius);
}

// A command that cannot be cut (text, icon, line, image, grid): dropped when wholly outside the
// clip, recorded alone when wholly inside, and between a clip and a clip-off when it straddles.
static int push_clipped(Context* c, const Command& cmd, Rect bounds) {
    int where = Context_check_clip(c, bounds);
    if (where == 2) return -1;
    if (where == 1) Context_set_clip_cmd(c, Context_get_clip_rect(c));
    int index = push_command(c, cmd);
    if (where == 1) Context_set_clip_cmd(c, Rect{0, 0, UNCLIPPED, UNCLIPPED});
    return index;
}

int Context_draw_text_cmd_weighted_pw(Context* c, const char* text, Vec2 pos, Color color, int size,
                                      int weight, int width) {
    if (width < 0) width = Context_text_width(c, text);
    Command cmd = command_of(CMD_TEXT);
    cmd.text = text;
    cmd.px = pos.x, cmd.py = pos.y;
    cmd.color = color;
    cmd.value = size;
    cmd.weight = weight;
    return push_clipped(c, cmd, Rect{pos.x, pos.y, width, Context_text_height(c)});
}

int Context_draw_text_cmd_weighted(Context* c, const char* text, Vec2 pos, Color color, int size,
                                   int weight) {
    return Context_draw_text_cmd_weighted_pw(c, text, pos, color, size, weight, -1);
}

int Context_draw_text_cmd_sized(Context* c, const char* text, Vec2 pos, Color color, int size) {
    return Context_draw_text_cmd_weighted_pw(c, text, pos, color, size, 0, -1);
}

int Context_draw_text_cmd(Context* c, const char* text, Vec2 pos, Color color) {
    return Context_draw_text_cmd_weighted_pw(c, text, pos, color, 0, 0, -1);
}

int Context_draw_text_vertical_cmd(Context* c, const char* text, Vec2 pos, Color color, int size) {
    Command cmd = command_of(CMD_TEXT);
    cmd.text = text;
    cmd.px = pos.x, cmd.py = pos.y;
    cmd.color = color;
    cmd.value = size;
    cmd.vertical = 1;
    // Drawn turned: the text runs down from its position, a line height wide.
    return push_clipped(c, cmd, Rect{pos.x, pos.y, Context_text_height(c), Context_text_width(c, text)});
}

static int push_boxed(Context* c, int type, Rect r, Color color, int value) {
    Command cmd = command_of(type);
    cmd.x = r.x, cmd.y = r.y, cmd.w = r.w, cmd.h = r.h;
    cmd.color = color;
    cmd.value = value;
    return push_clipped(c, cmd, r);
}

int Context_draw_icon_cmd(Context* c, int icon, Rect r, Color color) {
    return push_boxed(c, CMD_ICON, r, color, icon);
}
int Context_draw_image_cmd(Context* c, int image, Rect r) {
    return push_boxed(c, CMD_IMAGE, r, Color{}, image);
}
int Context_draw_grid_cmd(Context* c, int grid, Rect r) { return push_boxed(c, CMD_GRID, r, Color{}, grid); }

int Context_draw_line_cmd(Context* c, int x1, int y1, int x2, int y2, Color color) {
    Command cmd = command_of(CMD_LINE);
    cmd.x = x1, cmd.y = y1, cmd.w = x2, cmd.h = y2;
    cmd.color = color;
    int lx = x1 < x2 ? x1 : x2, ly = y1 < y2 ? y1 : y2;
    int hx = x1 < x2 ? x2 : x1, hy = y1 < y2 ? y2 : y1;
    return push_clipped(c, cmd, Rect{lx, ly, hx - lx + 1, hy - ly + 1});
}

int next_render_index(const std::vector<Command>& list, int index) {
    if (index < 1) index = 0;
    // Jumps chain the root containers' runs, backwards too; the bound ends the walk even over a
    // list whose jumps form a loop.
    for (size_t steps = 0; index >= 0 && index < (int)list.size() && steps <= list.size(); steps++) {
        const Command& cmd = list[index];
        if (cmd.type != CMD_JUMP) return index;
        index = cmd.dest >= 0 ? cmd.dest : index + 1;
    }
    return -1;
}

int Context_next_command(Context* c, int index) { return next_render_index(c->commands, index); }

const Command* Context_get_command(Context* c, int index) {
    return index >= 0 && index < (int)c->commands.size() ? &c->commands[index] : nullptr;
}
