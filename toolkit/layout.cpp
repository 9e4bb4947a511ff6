// Row layout: a row declares its cells' widths and height, each widget takes the next cell, and a
// used-up row starts again below with the same widths. Columns nest a layout in a cell.
#include "toolkit.h"

// A layout's row widths live in the list of its stack depth; depths from 5 on share the last one
// (a row declared six or more deep replaces its deep parents' widths). Reused every frame.
static std::vector<int> g_layout_widths[6];

std::vector<int>& Context_mu_pool_widths(Context* c, int depth) {
    (void)c;
    // The caller gets the shared list itself, not a copy: changing it changes the cells of the
    // layout at that depth.
    return g_layout_widths[depth < 0 ? 0 : depth > 5 ? 5 : depth];
}

// Far below real coordinates, so the first cell placed replaces it.
static const int LAYOUT_MAX_START = -16777216;

void Context_push_layout(Context* c, Rect body, Vec2 scroll) {
    Layout l{};
    // Subtracting the scroll moves the origin but not the size: a body at y 100 scrolled by 30
    // starts at 70.
    l.body = Rect{body.x - scroll.x, body.y - scroll.y, body.w, body.h};
    l.max = Vec2{LAYOUT_MAX_START, LAYOUT_MAX_START};
    c->layouts.push_back(l);
    // Also replaces the widths an earlier layout left in the list of this depth.
    Context_layout_row(c, 1, 0, 0);
}

Layout Context_get_layout(Context* c) {
    if (c->layouts.empty()) {
        Layout l{};
        l.max = Vec2{LAYOUT_MAX_START, LAYOUT_MAX_START};
        return l;
    }
    return c->layouts.back();
}

void Context_set_layout(Context* c, const Layout& l) {
    if (!c->layouts.empty()) c->layouts.back() = l;
}

void Context_layout_cols(Context* c, int count, const int* widths, int height) {
    if (c->layouts.empty()) return;
    Layout& l = c->layouts.back();
    std::vector<int>& list = Context_mu_pool_widths(c, (int)c->layouts.size() - 1);
    list.clear();
    for (int i = 0; i < count; i++) list.push_back(widths ? widths[i] : 0);
    l.items = count;
    l.item_index = 0;
    l.size.y = height;
    // next_row is already below the tallest cell so far, so declaring a new row also closes an
    // unfinished one.
    l.position = Vec2{l.indent, l.next_row};
}

void Context_layout_row(Context* c, int count, int width, int height) {
    if (c->layouts.empty()) return;
    std::vector<int>& list = Context_mu_pool_widths(c, (int)c->layouts.size() - 1);
    list.assign(count > 0 ? count : 0, width);
    Layout& l = c->layouts.back();
    l.items = count;
    l.item_index = 0;
    l.size.y = height;
    l.position = Vec2{l.indent, l.next_row};
}

void Context_layout_width(Context* c, int w) {
    if (!c->layouts.empty()) c->layouts.back().size.x = w;
}

void Context_layout_height(Context* c, int h) {
    if (!c->layouts.empty()) c->layouts.back().size.y = h;
}

void Context_layout_set_next(Context* c, Rect r, int relative) {
    if (c->layouts.empty()) return;
    c->layouts.back().next = r;
    c->layouts.back().next_type = relative ? 1 : 2;
}

static Rect layout_next(Context* c, Layout& l, int depth) {
    Rect res;
    // A rectangle from Context_layout_set_next serves one cell only. A relative one goes on to the
    // advance below but leaves item_index alone, so it uses up no column.
    if (l.next_type) {
        int type = l.next_type;
        l.next_type = 0;
        res = l.next;
        if (type == 2) return res;  // absolute: the row goes on as if this widget were not there
    } else {
        // A row of 0 items wraps only before its first cell; after that item_index has passed 0
        // and cells keep running to the right, with size.x as their width.
        if (l.item_index == l.items) {
            l.position = Vec2{l.indent, l.next_row};
            l.item_index = 0;
        }
        const std::vector<int>& widths = g_layout_widths[depth < 0 ? 0 : depth > 5 ? 5 : depth];
        res.x = l.position.x;
        res.y = l.position.y;
        res.w = l.items > 0 && l.item_index < (int)widths.size() ? widths[l.item_index] : l.size.x;
        res.h = l.size.y;
        const Style& st = c->style;
        if (res.w == 0) res.w = st.size_x + 2 * st.padding;
        if (res.h == 0) res.h = st.size_y + 2 * st.padding;
        // A negative size is measured from the body's far edge: at x 50 in a body 200 wide, -1
        // gives 150, which ends on the edge, and -11 gives 140.
        if (res.w < 0) res.w += l.body.w - res.x + 1;
        if (res.h < 0) res.h += l.body.h - res.y + 1;
        l.item_index++;
    }
    l.position.x += res.w + c->style.spacing;
    int below = res.y + res.h + c->style.spacing;
    if (below > l.next_row) l.next_row = below;
    // Up to here res is relative to the body; l.max is kept in absolute coordinates.
    res.x += l.body.x;
    res.y += l.body.y;
    if (res.x + res.w > l.max.x) l.max.x = res.x + res.w;
    if (res.y + res.h > l.max.y) l.max.y = res.y + res.h;
    return res;
}

Rect Context_layout_next(Context* c) {
    Rect r;
    if (c->layouts.empty()) {
        // Without a layout the cell comes from a throwaway copy: default size at 0,0, and
        // last_rect stays as it was.
        Layout zero = Context_get_layout(c);
        r = layout_next(c, zero, 0);
        return r;
    }
    r = layout_next(c, c->layouts.back(), (int)c->layouts.size() - 1);
    c->last_rect = r;
    return r;
}

void Context_layout_begin_column(Context* c) {
    Rect cell = Context_layout_next(c);
    Context_push_layout(c, cell, Vec2{0, 0});
}

void Context_layout_end_column(Context* c) {
    if (c->layouts.size() < 2) Context_fatal("Vec_pop: underflow.");
    Layout b = c->layouts.back();
    c->layouts.pop_back();
    Layout& a = c->layouts.back();
    // Positions are relative to each body, so the child's is shifted first: 40 in a body at 150 is
    // 90 in a parent at 100. Only a larger value is taken, so a short column cannot pull the
    // parent back.
    int px = b.position.x + b.body.x - a.body.x;
    if (px > a.position.x) a.position.x = px;
    int nr = b.next_row + b.body.y - a.body.y;
    if (nr > a.next_row) a.next_row = nr;
    if (b.max.x > a.max.x) a.max.x = b.max.x;
    if (b.max.y > a.max.y) a.max.y = b.max.y;
}
