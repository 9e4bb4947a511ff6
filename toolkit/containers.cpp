// Containers, the toolkit's retained pieces: windows and popups (root containers, each owning a
// run of commands drawn in z-order), panels nested in them, scrollbars, headers and tree nodes,
// and the clip stack.
//
// [SECTION] index: Clip, Root containers, Bodies and scrollbars, Windows and popups, Panels,
//                  Headers and tree nodes, Queries
#include "toolkit.h"

static Color slot_color(Context* c, int slot) { return c->colors[slot]; }

// [SECTION] Clip ----------------------------------------------------------------------------------

Rect Context_get_clip_rect(Context* c) {
    return c->clip_stack.empty() ? Rect{0, 0, UNCLIPPED, UNCLIPPED} : c->clip_stack.back();
}

void Context_push_clip_rect(Context* c, Rect r) {
    Rect k = Context_get_clip_rect(c);
    int x1 = r.x > k.x ? r.x : k.x, y1 = r.y > k.y ? r.y : k.y;
    int x2 = r.x + r.w < k.x + k.w ? r.x + r.w : k.x + k.w;
    int y2 = r.y + r.h < k.y + k.h ? r.y + r.h : k.y + k.h;
    c->clip_stack.push_back(Rect{x1, y1, x2 > x1 ? x2 - x1 : 0, y2 > y1 ? y2 - y1 : 0});
}

void Context_pop_clip_rect(Context* c) {
    if (c->clip_stack.empty()) Context_fatal("Vec_pop: underflow.");
    c->clip_stack.pop_back();
}

int Context_check_clip(Context* c, Rect r) {
    Rect k = Context_get_clip_rect(c);
    if (r.x > k.x + k.w || r.x + r.w < k.x || r.y > k.y + k.h || r.y + r.h < k.y) return 2;
    if (r.x >= k.x && r.x + r.w <= k.x + k.w && r.y >= k.y && r.y + r.h <= k.y + k.h) return 0;
    return 1;
}

// [SECTION] Root containers -----------------------------------------------------------------------

void Context_begin_root_container(Context* c, int index) {
    Container& cnt = c->containers[index];
    c->container_stack.push_back(index);
    c->roots.push_back(index);
    cnt.head = Context_push_jump(c, -1);
    cnt.tail = -1;
    // The topmost root under the mouse becomes next frame's hover root.
    const Rect& r = cnt.rect;
    int mx = c->mouse_x, my = c->mouse_y;
    if (mx >= r.x && my >= r.y && mx < r.x + r.w && my < r.y + r.h &&
        (c->next_hover_root < 0 || c->containers[c->next_hover_root].zindex < cnt.zindex))
        c->next_hover_root = index;
    c->clip_stack.push_back(Rect{0, 0, UNCLIPPED, UNCLIPPED});
}

void Context_end_root_container(Context* c) {
    int index = Context_get_current_container_idx(c);
    if (index < 0) Context_fatal("Vec_pop: underflow.");
    Container& cnt = c->containers[index];
    cnt.tail = Context_push_jump(c, -1);
    // Skipped unless frame end links this run into the z-ordered chain.
    c->commands[cnt.head].dest = cnt.tail + 1;
    Context_pop_container_end(c);
    Context_pop_clip_rect(c);
}

void Context_pop_container_end(Context* c) {
    int index = Context_get_current_container_idx(c);
    if (index < 0 || c->layouts.empty()) Context_fatal("Vec_pop: underflow.");
    const Layout& l = c->layouts.back();
    Container& cnt = c->containers[index];
    cnt.content_size = Vec2{l.max.x - l.body.x, l.max.y - l.body.y};
    c->container_stack.pop_back();
    c->layouts.pop_back();
    Context_scope_pop(c);
}

// [SECTION] Bodies and scrollbars -----------------------------------------------------------------

// One bar along an axis (vertical: y), at the body's far edge: dragging its thumb moves the
// scroll by as much of the content as the mouse moved of the bar; the wheel scrolls the container
// under the mouse (frame end adds the delta to the scroll target).
static void scrollbar(Context* c, int index, Rect* body, Vec2 cs, int vertical) {
    Container& cnt = c->containers[index];
    int content = vertical ? cs.y : cs.x, view = vertical ? body->h : body->w;
    int& scroll = vertical ? cnt.scroll.y : cnt.scroll.x;
    int max_scroll = content - view;
    if (max_scroll <= 0 || view <= 0) {
        scroll = 0;
        return;
    }
    int sz = c->style.scrollbar_size;
    Rect base = vertical ? Rect{body->x + body->w, body->y, sz, body->h}
                         : Rect{body->x, body->y + body->h, body->w, sz};
    int len = vertical ? base.h : base.w;
    int seq = Context_node_begin(c, vertical ? LID_SCROLLBAR_Y : LID_SCROLLBAR_X);
    Context_update_control(c, seq, base, 0);
    if (c->focus == seq && (c->mouse_down & MOUSE_LEFT))
        scroll += (vertical ? c->delta_y : c->delta_x) * content / len;
    if (scroll > max_scroll) scroll = max_scroll;
    if (scroll < 0) scroll = 0;
    Context_draw_frame(c, base, COLOR_SCROLL_BASE);
    int thumb = len * view / content;
    if (thumb < c->style.thumb_size) thumb = c->style.thumb_size;
    int at = scroll * (len - thumb) / max_scroll;
    Context_draw_frame(
        c, vertical ? Rect{base.x, base.y + at, base.w, thumb} : Rect{base.x + at, base.y, thumb, base.h},
        COLOR_SCROLL_THUMB);
    if (Context_mouse_over(c, *body)) c->scroll_target = index;
}

void Context_scrollbar_y(Context* c, int index, Rect* body, Vec2 cs) { scrollbar(c, index, body, cs, 1); }
void Context_scrollbar_x(Context* c, int index, Rect* body, Vec2 cs) { scrollbar(c, index, body, cs, 0); }

void Context_scrollbars(Context* c, int index, Rect* body) {
    Container& cnt = c->containers[index];
    int sz = c->style.scrollbar_size;
    Vec2 cs{cnt.content_size.x + 2 * c->style.padding, cnt.content_size.y + 2 * c->style.padding};
    Context_push_clip_rect(c, *body);
    // Judged against last frame's body: the bars take their room before this frame lays out.
    if (cs.y > cnt.body.h) body->w -= sz;
    if (cs.x > cnt.body.w) body->h -= sz;
    Context_scrollbar_y(c, index, body, cs);
    Context_scrollbar_x(c, index, body, cs);
    Context_pop_clip_rect(c);
}

void Context_push_container_body(Context* c, int index, Rect body, int options) {
    if (!(options & OPT_NO_SCROLL)) Context_scrollbars(c, index, &body);
    Container& cnt = c->containers[index];
    cnt.body = body;
    int p = c->style.padding;
    Context_push_layout(c, Rect{body.x + p, body.y + p, body.w - 2 * p, body.h - 2 * p}, cnt.scroll);
}

// [SECTION] Windows and popups --------------------------------------------------------------------

int Context_begin_window_ex(Context* c, const char* title, Rect r, int options, Lid uid) {
    Context_node_begin(c, uid);
    int index = Context_get_container_by_id(c, uid, options);
    if (index < 0 || !c->containers[index].open) return 0;
    Context_scope_push(c);
    if (c->containers[index].rect.w == 0) c->containers[index].rect = r;
    Context_node_set_rect(c, c->containers[index].rect);
    Context_begin_root_container(c, index);
    Rect rect = c->containers[index].rect;
    Rect body = rect;
    const Style& st = c->style;
    if (!(options & OPT_NO_FRAME)) {
        Context_draw_rect(c, Rect{rect.x - 1, rect.y - 1, rect.w + 2, rect.h + 2},
                          slot_color(c, COLOR_BORDER), st.radius);
        Context_draw_rect(c, rect, slot_color(c, COLOR_WINDOW_BG), st.radius);
    }
    if (!(options & OPT_NO_TITLE)) {
        Rect tr{rect.x, rect.y, rect.w, st.title_height};
        Context_draw_rect(c, tr, slot_color(c, COLOR_TITLE_BG), st.radius);
        int seq = Context_node_begin(c, LID_TITLE);
        Context_update_control(c, seq, tr, options);
        Context_draw_control_text(c, title, tr, COLOR_TITLE_TEXT, options);
        if (seq == c->focus && (c->mouse_down & MOUSE_LEFT)) {
            c->containers[index].rect.x += c->delta_x;
            c->containers[index].rect.y += c->delta_y;
        }
        body.y += tr.h;
        body.h -= tr.h;
        if (!(options & OPT_NO_CLOSE)) {
            Rect cr{tr.x + tr.w - tr.h, tr.y, tr.h, tr.h};
            int close = Context_node_begin(c, LID_CLOSE);
            Context_draw_icon_cmd(c, ICON_CLOSE, cr, slot_color(c, COLOR_TITLE_TEXT));
            Context_update_control(c, close, cr, options);
            if ((c->mouse_pressed & MOUSE_LEFT) && close == c->focus) c->containers[index].open = 0;
        }
    }
    Context_push_container_body(c, index, body, options);
    if (!(options & OPT_NO_RESIZE)) {
        int sz = st.title_height;
        Rect rr{rect.x + rect.w - sz, rect.y + rect.h - sz, sz, sz};
        int seq = Context_node_begin(c, LID_RESIZE);
        Context_update_control(c, seq, rr, options);
        if (seq == c->focus && (c->mouse_down & MOUSE_LEFT)) {
            Container& cnt = c->containers[index];
            cnt.rect.w += c->delta_x;
            cnt.rect.h += c->delta_y;
            if (cnt.rect.w < 96) cnt.rect.w = 96;
            if (cnt.rect.h < 64) cnt.rect.h = 64;
        }
    }
    Container& cnt = c->containers[index];
    if (options & OPT_AUTO_SIZE) {
        Rect lb = Context_get_layout(c).body;
        cnt.rect.w = cnt.content_size.x + (cnt.rect.w - lb.w);
        cnt.rect.h = cnt.content_size.y + (cnt.rect.h - lb.h);
    }
    if ((options & OPT_POPUP) && c->mouse_pressed && c->hover_root != index) cnt.open = 0;
    Context_push_clip_rect(c, cnt.body);
    return 1;
}

void Context_end_window(Context* c) {
    Context_pop_clip_rect(c);
    Context_end_root_container(c);
}

void Context_open_popup(Context* c, Lid uid) {
    int index = Context_get_container_by_id(c, uid, 0);
    c->hover_root = c->next_hover_root = index;
    Container& cnt = c->containers[index];
    cnt.rect = Rect{c->mouse_x, c->mouse_y, 1, 1};
    cnt.open = 1;
    Context_bring_to_front(c, index);
}

int Context_begin_popup(Context* c, const char* name, Lid uid) {
    int options = OPT_POPUP | OPT_AUTO_SIZE | OPT_NO_RESIZE | OPT_NO_SCROLL | OPT_NO_TITLE | OPT_CLOSED;
    return Context_begin_window_ex(c, name, Rect{0, 0, 0, 0}, options, uid);
}

void Context_end_popup(Context* c) { Context_end_window(c); }

// [SECTION] Panels --------------------------------------------------------------------------------

void Context_begin_panel_ex(Context* c, const char* name, int options, Lid uid) {
    (void)name;
    Context_node_begin(c, uid);
    int index = Context_get_container_by_id(c, uid, options & ~OPT_CLOSED);
    Context_scope_push(c);
    Container& cnt = c->containers[index];
    cnt.rect = Context_layout_next(c);
    Context_node_set_rect(c, cnt.rect);
    if (!(options & OPT_NO_FRAME)) Context_draw_frame(c, cnt.rect, COLOR_PANEL_BG);
    c->container_stack.push_back(index);
    Context_push_container_body(c, index, cnt.rect, options);
    Context_push_clip_rect(c, c->containers[index].body);
}

void Context_end_panel(Context* c) {
    Context_pop_clip_rect(c);
    Context_pop_container_end(c);
}

// [SECTION] Headers and tree nodes ----------------------------------------------------------------

int Context_header(Context* c, Lid uid, const char* label, int is_treenode, int options) {
    int seq = Context_node_begin(c, uid);
    int pool = Context_treenode_pool_get(c, seq);
    int active = pool >= 0;
    Context_layout_row(c, 1, -1, 0);
    Rect r = Context_layout_next(c);
    Context_update_control(c, seq, r, 0);
    if ((c->mouse_pressed & MOUSE_LEFT) && c->focus == seq) active = !active;
    if (pool >= 0) {
        if (active) {
            Context_treenode_pool_update(c, pool);
        } else {
            c->treenode_pool[pool].id = 0;
            c->treenode_pool[pool].last_update = 0;
        }
    } else if (active) {
        Context_treenode_pool_init(c, seq);
    }
    int expanded = (options & OPT_EXPANDED) ? !active : active;
    if (is_treenode) {
        if (c->hover == seq) Context_draw_frame(c, r, COLOR_BUTTON_HOVER);
    } else {
        Context_draw_control_frame(c, seq, r, COLOR_BUTTON, 0);
    }
    Context_draw_icon_cmd(c, expanded ? ICON_EXPANDED : ICON_COLLAPSED, Rect{r.x, r.y, r.h, r.h},
                          slot_color(c, COLOR_TEXT));
    int shift = r.h - c->style.padding;
    Context_draw_control_text(c, label, Rect{r.x + shift, r.y, r.w - shift, r.h}, COLOR_TEXT, 0);
    Context_auto_record(c, is_treenode ? AUTO_TREE : AUTO_HEADER, seq, r, label, 0, expanded);
    return expanded ? RES_ACTIVE : 0;
}

int Context_header_ex(Context* c, const char* label, int options, Lid uid) {
    return Context_header(c, uid, label, 0, options);
}

int Context_begin_treenode_ex(Context* c, const char* label, int options, Lid uid) {
    int res = Context_header(c, uid, label, 1, options);
    if (res & RES_ACTIVE) {
        if (!c->layouts.empty()) c->layouts.back().indent += c->style.indent;
        Context_scope_push(c);
    }
    return res;
}

void Context_end_treenode(Context* c) {
    if (!c->layouts.empty()) c->layouts.back().indent -= c->style.indent;
    Context_scope_pop(c);
}

// [SECTION] Queries -------------------------------------------------------------------------------

int Context_get_current_container_idx(Context* c) {
    return c->container_stack.empty() ? -1 : c->container_stack.back();
}

Container* Context_get_current_container(Context* c) {
    int i = Context_get_current_container_idx(c);
    return i >= 0 ? &c->containers[i] : nullptr;
}

int Context_get_container_content_size_y(Context* c, int index) {
    return index >= 0 && index < (int)c->containers.size() ? c->containers[index].content_size.y : 0;
}

void Context_set_container_scroll_y(Context* c, int index, int value) {
    if (index >= 0 && index < (int)c->containers.size()) c->containers[index].scroll.y = value;
}

void Context_set_container_rect(Context* c, Lid uid, Rect r) {
    int index = Context_get_container_by_id(c, uid, 0);
    if (index >= 0) c->containers[index].rect = r;
}
