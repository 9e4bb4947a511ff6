// The toolkit context: widget identity across frames (the two-buffer node tree), frame begin and
// end, the container and tree-node pools, hover and focus, the animation table and the input
// entry points.
//
// [SECTION] index: Init, Nodes and scopes, Frame, Pools and containers, Hover and focus,
//                  Animations, Input
#include <cstdio>
#include <cstdlib>

#include "toolkit.h"
#include "zemui_draw.h"

// [SECTION] Init ----------------------------------------------------------------------------------

static int platform_text_width(const char* text) { return zemui_atlas_text_width(text); }
static int platform_text_height(void) { return zemui_atlas_line_height(); }

void Context_fatal(const char* message) {
    fprintf(stderr, "Runtime error: %s\n", message);
    fflush(stderr);
    exit(1);
}

// Copies the last element out before removing it. An empty vector means a pop without its push and
// ends the program through Context_fatal.
template <class T>
static T pop_back(std::vector<T>& v) {
    if (v.empty()) Context_fatal("Vec_pop: underflow.");
    T t = v.back();
    v.pop_back();
    return t;
}

void Context_init(Context* c) {
    *c = Context();
    c->text_width = platform_text_width;
    c->text_height = platform_text_height;
    c->style = Style{0, 68, 10, 5, 4, 24, 24, 12, 8, 6};
    c->pending_focus = 0;
    c->hover_root = c->next_hover_root = c->scroll_target = -1;
    c->commands.reserve(8192);
    c->roots.reserve(512);
    c->container_stack.reserve(512);
    c->clip_stack.reserve(512);
    c->layouts.reserve(512);
    c->container_pool.reserve(512);
    c->treenode_pool.reserve(512);
    c->containers.reserve(512);
    c->scopes.reserve(64);
    c->nodes.assign(2 * NODE_BUFFER_SLOTS, NodeSlot{0, {0, 0, 0, 0}, 0, 1});
    // The first slot of each buffer is its root, so recording starts one past it. Slots are
    // indices into the whole vector, not into one buffer.
    c->fill[0] = 1;
    c->fill[1] = NODE_BUFFER_SLOTS + 1;
    c->buffer = 1;  // the first frame records into buffer 0
    // Context_begin_frame writes the skip of the parent before it swaps buffers, so the parent
    // must be a real slot even before the first frame.
    c->parent = NODE_BUFFER_SLOTS;
    c->node = NODE_BUFFER_SLOTS;
    c->matched = -1;
    c->frame_ms = 16;
    Context_apply_palette(c, 1, 0);
}

int Context_text_width(Context* c, const char* text) { return text && *text ? c->text_width(text) : 0; }
int Context_text_height(Context* c) { return c->text_height(); }

// [SECTION] Nodes and scopes ----------------------------------------------------------------------

static int buffer_first(int buffer) { return buffer * NODE_BUFFER_SLOTS; }

// Looks for lid among the siblings recorded last frame, between cursor and search_end; a hit keeps
// the old seq, a miss takes a new one. With A, B, C last frame and A, X, B, C now, A moves the
// cursor to B, X finds nothing and leaves it there, and B and C match again.
int Context_node_begin(Context* c, Lid lid) {
    int seq = 0;
    c->matched = -1;
    // A forward scan from the cursor: a sibling that moved before it is not found, and a miss
    // leaves the cursor where it was, so the siblings after an inserted node still match.
    for (int s = c->cursor; s < c->search_end;) {
        const NodeSlot& n = c->nodes[s];
        if (n.lid == lid) {
            seq = n.seq;
            c->matched = s;
            c->cursor = s + (n.skip > 0 ? n.skip : 1);
            break;
        }
        // Hops from sibling to sibling over their children. A skip of 0 counts as 1, or the loop
        // would not advance.
        s += n.skip > 0 ? n.skip : 1;
    }
    if (c->matched < 0) seq = ++c->seq_counter;
    // The first node begun with the requested lid takes the focus. updated_focus is set with it,
    // or Context_end_frame would clear the focus again.
    if (c->pending_focus && lid == c->pending_focus) {
        c->pending_focus = 0;
        c->focus = seq;
        c->updated_focus = 1;
    }
    int first = buffer_first(c->buffer);
    int& fill = c->fill[c->buffer];
    if (fill < first + NODE_BUFFER_SLOTS) {
        c->nodes[fill] = NodeSlot{lid, {0, 0, 0, 0}, seq, 1};
        c->node = fill++;
    } else {
        c->node = first;  // full: this node is not recorded and gets a new seq every frame
    }
    c->last_id = seq;
    return seq;
}

// Gives the rows of a loop separate lids. With one repeated lid, removing the first row would hand
// its seq to the second; with keys the scan passes over the removed row.
int Context_node_begin_key(Context* c, Lid lid, int64_t offset) {
    return Context_node_begin(c, lid + (Lid)offset);
}

// Call it right after Context_node_begin, whose node and matched it reads. The search narrows to
// the children of the matched node: for slot 10 with a skip of 4 they lie in 11 to 13, and
// search_end is 14.
void Context_scope_push(Context* c) {
    c->scopes.push_back(ScopeEntry{c->parent, c->cursor, c->search_end});
    c->parent = c->node;
    if (c->matched >= 0) {
        c->cursor = c->matched + 1;
        c->search_end = c->matched + c->nodes[c->matched].skip;
    } else {
        c->cursor = c->search_end = 0;  // a new node: all its children are new as well
    }
}

void Context_scope_pop(Context* c) {
    // Counts the slots taken since the parent, itself included: parent at 5 and fill at 9 give 4.
    // It has to come before c->parent is restored below. c->node is not set back to the parent.
    c->nodes[c->parent].skip = c->fill[c->buffer] - c->parent;
    ScopeEntry e = pop_back(c->scopes);
    c->parent = e.parent;
    c->cursor = e.cursor;
    c->search_end = e.end;
}

int Context_push_uid(Context* c, Lid lid) {
    int seq = Context_node_begin(c, lid);
    Context_scope_push(c);
    return seq;
}

void Context_pop_uid(Context* c) { Context_scope_pop(c); }

void Context_node_set_rect(Context* c, Rect r) { Context_node_set_rect_slot(c, c->node, r); }

void Context_node_set_rect_slot(Context* c, int slot, Rect r) {
    if (slot >= 0 && slot < (int)c->nodes.size()) c->nodes[slot].rect = r;
}

// [SECTION] Frame ---------------------------------------------------------------------------------

void Context_begin_frame(Context* c) {
    // Runs before the controls are built, so an animation started during a frame advances from the
    // next frame on.
    Context_anim_update_all(c);
    c->commands.clear();
    c->roots.clear();
    c->registry.clear();
    // Hover uses the container collected in next_hover_root over the last frame, so it does not
    // change while this frame is being built.
    c->hover_root = c->next_hover_root;
    c->next_hover_root = -1;
    c->scroll_target = -1;
    // Scopes left open last frame still close their subtrees, so next frame's search ranges hold.
    int fill = c->fill[c->buffer];
    c->nodes[c->parent].skip = fill - c->parent;
    for (const ScopeEntry& e : c->scopes) c->nodes[e.parent].skip = fill - e.parent;
    int prev = c->buffer;
    c->buffer = 1 - c->buffer;
    int first = buffer_first(c->buffer);
    c->fill[c->buffer] = first + 1;
    c->nodes[first] = NodeSlot{0, {0, 0, 0, 0}, 0, 1};
    c->parent = first;
    c->node = first;
    c->matched = -1;
    c->cursor = buffer_first(prev) + 1;
    c->search_end = c->fill[prev];
    c->scopes.clear();
    c->scopes.push_back(ScopeEntry{first, c->cursor, c->search_end});
    c->frame_base_seq = c->seq_counter;
    // Measured from the position saved in Context_end_frame, so mouse moves have to arrive between
    // that call and this one to count.
    c->delta_x = c->mouse_x - c->last_mouse_x;
    c->delta_y = c->mouse_y - c->last_mouse_y;
    c->frame++;
}

void Context_end_frame(Context* c) {
    if (c->scroll_target >= 0 && c->scroll_target < (int)c->containers.size()) {
        c->containers[c->scroll_target].scroll.x += c->scroll_x;
        c->containers[c->scroll_target].scroll.y += c->scroll_y;
    }
    // Focus has to be renewed each frame. A focused control that is no longer built does not renew
    // it and loses it here.
    if (!c->updated_focus) c->focus = 0;
    c->updated_focus = 0;
    // A press raises the root under the mouse. Containers with a negative z-index keep their
    // place, and one that already holds last_zindex is not renumbered.
    if (c->mouse_pressed && c->next_hover_root >= 0 && c->next_hover_root < (int)c->containers.size()) {
        const Container& h = c->containers[c->next_hover_root];
        if (h.zindex >= 0 && h.zindex < c->last_zindex) Context_bring_to_front(c, c->next_hover_root);
    }
    c->key_pressed = 0;
    c->mouse_pressed = 0;
    c->scroll_x = c->scroll_y = 0;
    c->scroll_px_y = 0;
    c->input_text.clear();
    c->last_mouse_x = c->mouse_x;
    c->last_mouse_y = c->mouse_y;
    // Roots by z-index (a stable exchange sort: few roots), then their runs chained in that order.
    std::vector<int>& roots = c->roots;
    for (size_t i = 1; i < roots.size(); i++)
        for (size_t j = i; j > 0 && c->containers[roots[j - 1]].zindex > c->containers[roots[j]].zindex; j--)
            std::swap(roots[j - 1], roots[j]);
    for (size_t i = 0; i < roots.size(); i++) {
        const Container& cnt = c->containers[roots[i]];
        if (cnt.head < 0 || cnt.tail < 0) continue;
        // dest is the index of the command to go on with, and head + 1 steps past the run's first
        // command. With runs 0 to 9 and 10 to 19, the second one lower, command 0 leads to 11,
        // command 19 to 1, and command 9 to 20, the end of the list.
        if (i == 0) c->commands[0].dest = cnt.head + 1;
        if (i + 1 < roots.size())
            c->commands[cnt.tail].dest = c->containers[roots[i + 1]].head + 1;
        else
            c->commands[cnt.tail].dest = (int)c->commands.size();
    }
}

// [SECTION] Pools and containers ------------------------------------------------------------------

int Context_pool_get(const std::vector<PoolItem>& pool, int64_t id) {
    for (size_t i = 0; i < pool.size(); i++)
        if (pool[i].id == id) return (int)i;
    return -1;
}

// Reuses the item left unused longest, and grows the pool when no item is older than this frame.
// In frame 10, last_update values of 10, 4 and 7 give index 1. It does not look for id, so try
// Context_pool_get first.
static int pool_init(std::vector<PoolItem>& pool, int frame, int64_t id) {
    int best = -1;
    for (size_t i = 0; i < pool.size(); i++)
        if (pool[i].last_update < frame && (best < 0 || pool[i].last_update < pool[best].last_update))
            best = (int)i;
    if (best < 0) {
        pool.push_back(PoolItem{0, 0, 0});
        best = (int)pool.size() - 1;
    }
    pool[best].id = id;
    pool[best].last_update = frame;
    return best;
}

int Context_pool_init(Context* c, int64_t id) { return pool_init(c->container_pool, c->frame, id); }
void Context_pool_update(Context* c, int index) {
    if (index >= 0 && index < (int)c->container_pool.size()) c->container_pool[index].last_update = c->frame;
}
int Context_treenode_pool_get(Context* c, int64_t id) { return Context_pool_get(c->treenode_pool, id); }
int Context_treenode_pool_init(Context* c, int64_t id) { return pool_init(c->treenode_pool, c->frame, id); }
void Context_treenode_pool_update(Context* c, int index) {
    if (index >= 0 && index < (int)c->treenode_pool.size()) c->treenode_pool[index].last_update = c->frame;
}

// OPT_CLOSED turns this into a lookup: an unknown or closed container gives -1 and nothing is
// created. Without it a missing container is created in front of the others.
int Context_get_container_by_id(Context* c, Lid id, int options) {
    int i = Context_pool_get(c->container_pool, (int64_t)id);
    if (i >= 0) {
        if ((options & OPT_CLOSED) && (i >= (int)c->containers.size() || !c->containers[i].open)) return -1;
        Context_pool_update(c, i);
        return i;
    }
    if (options & OPT_CLOSED) return -1;
    i = Context_pool_init(c, (int64_t)id);
    // A recycled slot keeps the record it had (rectangle, scroll, open state); only its z-index
    // is renewed.
    while ((int)c->containers.size() <= i) {
        Container fresh{};
        fresh.head = fresh.tail = -1;
        fresh.open = 1;
        c->containers.push_back(fresh);
    }
    c->containers[i].zindex = ++c->last_zindex;
    return i;
}

void Context_bring_to_front(Context* c, int index) {
    if (index >= 0 && index < (int)c->containers.size()) c->containers[index].zindex = ++c->last_zindex;
}

// [SECTION] Hover and focus -----------------------------------------------------------------------

int Context_in_hover_root(Context* c) {
    for (size_t i = c->container_stack.size(); i-- > 0;) {
        int idx = c->container_stack[i];
        // Tested before the break, so the root container itself can match. Containers with a
        // negative head are passed through to the one below them on the stack.
        if (idx == c->hover_root) return 1;
        if (c->containers[idx].head >= 0) break;  // the first root container ends the search
    }
    return 0;
}

int Context_mouse_over(Context* c, Rect r) {
    int mx = c->mouse_x, my = c->mouse_y;
    // Right and bottom edges are outside: x 10 with width 20 covers 10 to 29, so two touching
    // controls do not both react.
    if (mx < r.x || my < r.y || mx >= r.x + r.w || my >= r.y + r.h) return 0;
    if (!c->clip_stack.empty()) {
        const Rect& k = c->clip_stack.back();
        if (mx < k.x || my < k.y || mx >= k.x + k.w || my >= k.y + k.h) return 0;
    }
    return Context_in_hover_root(c);
}

void Context_set_focus(Context* c, int seq) {
    c->focus = seq;
    c->updated_focus = 1;
}

// For callers that know the lid but not the seq. The request waits until Context_node_begin meets
// the lid.
void Context_set_focus_lid(Context* c, Lid lid) { c->pending_focus = lid; }

void Context_update_control(Context* c, int seq, Rect r, int options) {
    int over = Context_mouse_over(c, r);
    // The rectangle goes to the last node begun, so it is stored only if that node has this
    // control's seq.
    if (seq == c->nodes[c->node].seq) Context_node_set_rect(c, r);
    if (c->focus == seq) c->updated_focus = 1;
    if (options & OPT_NO_INTERACT) return;
    // With a button held nothing new is hovered, so a drag across other controls does not start
    // them.
    if (over && !c->mouse_down) c->hover = seq;
    if (c->focus == seq) {
        if (c->mouse_pressed && !over) Context_set_focus(c, 0);
        // Focus ends with the button release unless OPT_HOLD_FOCUS is given, as text boxes do.
        if (!c->mouse_down && !(options & OPT_HOLD_FOCUS)) Context_set_focus(c, 0);
    }
    if (c->hover == seq) {
        if (c->mouse_pressed)
            Context_set_focus(c, seq);
        else if (!over)
            c->hover = 0;
    }
}

void Context_auto_record(Context* c, int kind, int seq, Rect r, const char* label, int index, int extra) {
    if (!c->automation) return;
    c->registry.push_back(AutoEntry{kind, seq, r, label, c->hover == seq, c->focus == seq, index, 0, extra});
}

// [SECTION] Animations ----------------------------------------------------------------------------

static int anim_find(Context* c, uint64_t key) {
    for (int i = 0; i < c->anim_count; i++)
        if (c->anims[i].key == key) return i;
    return -1;
}

void Context_anim_start_ease(Context* c, uint64_t key, int value, int duration, int easing) {
    int i = anim_find(c, key);
    if (i >= 0) {
        Anim& a = c->anims[i];
        // A running animation restarts from the value last computed, so a change of target halfway
        // does not make it jump. The value argument is then unused.
        a.from = a.current;
        a.duration = duration;
        a.elapsed = 0;
        a.easing = easing;
        return;
    }
    // With the table full nothing starts, and Context_anim_get returns the target at once.
    if (c->anim_count >= ANIM_MAX) return;
    c->anims[c->anim_count++] = Anim{key, value, value, duration, 0, easing};
}

void Context_anim_start(Context* c, uint64_t key, int value, int duration) {
    Context_anim_start_ease(c, key, value, duration, 0);
}

void Context_anim_update_all(Context* c) {
    // Backwards, because a finished entry is replaced by the last one: that entry has already been
    // advanced in this pass and is not met again.
    for (int i = c->anim_count - 1; i >= 0; i--) {
        c->anims[i].elapsed += c->frame_ms;
        if (c->anims[i].elapsed >= c->anims[i].duration) c->anims[i] = c->anims[--c->anim_count];
    }
}

int Context_anim_get(Context* c, uint64_t key, int target) {
    int i = anim_find(c, key);
    if (i < 0) return target;
    Anim& a = c->anims[i];
    int t = a.duration > 0 ? (int)((int64_t)a.elapsed * 256 / a.duration) : 256;
    if (t > 256) t = 256;
    int d = t - 256;
    // e and f are the square and cube of the remaining part, in 256ths: at t 128, d is -128, e is
    // 64 and f is 32.
    int e = (int)((uint32_t)(d * d) >> 8);
    int f = (int)((uint32_t)(-(d * e)) >> 8);
    int g;
    // Each curve takes g from 0 to 256. At t 128 the cases 0, 3 and 2 give 192, 224 and 272; above
    // 256 the value runs past the target and then comes back.
    switch (a.easing) {
    case 0: g = 256 - e; break;
    case 3: g = 256 - f; break;
    case 2: g = (-640 * f + 384 * e) / 256 + 256; break;
    default: g = (-512 * f + 256 * e) / 256 + 256; break;
    }
    a.current = a.from + (int)((int64_t)g * (target - a.from) / 256);
    return a.current;
}

int Context_anim_active(Context* c, uint64_t key) { return anim_find(c, key) >= 0; }

// [SECTION] Input ---------------------------------------------------------------------------------

void Context_input_mousemove(Context* c, int x, int y) { c->mouse_x = x, c->mouse_y = y; }

// mouse_pressed keeps the bits until Context_end_frame, so a click pressed and released between
// two frames still counts.
void Context_input_mousedown(Context* c, int x, int y, int bits) {
    Context_input_mousemove(c, x, y);
    c->mouse_down |= bits;
    c->mouse_pressed |= bits;
}

void Context_input_mouseup(Context* c, int x, int y, int bits) {
    Context_input_mousemove(c, x, y);
    c->mouse_down &= ~bits;
}

void Context_input_scroll(Context* c, int dx, int dy) { c->scroll_x += dx, c->scroll_y += dy; }

void Context_input_keydown(Context* c, int bits) {
    c->key_down |= bits;
    c->key_pressed |= bits;
}

void Context_input_keyup(Context* c, int bits) { c->key_down &= ~bits; }
void Context_input_text(Context* c, const char* text) { c->input_text += text ? text : ""; }
void Context_input_frame_time(Context* c, int ms) { c->frame_ms = ms; }
