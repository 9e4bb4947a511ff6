// Read-only queries over the node tree and the context for tools (the developer inspector, tests).
// Meant for after the frame is built: every scope is closed then, so each node's skip is its
// subtree's size. Nothing in the program's normal frame calls them.
#include <cstdio>

#include "toolkit.h"

// The two buffers are halves of one slot array: buffer 0 begins at slot 0, buffer 1 at 16384. The
// slot returned is the buffer's root, so callers add 1 to reach its first node.
static int first_slot(const Context* c, int buffer) { return buffer * NODE_BUFFER_SLOTS; }

int Context_inspect_first_slot(Context* c) { return first_slot(c, c->buffer) + 1; }
// fill holds an absolute slot index, one past the last node, not a count; the subtraction in the
// node count relies on that.
int Context_inspect_end_slot(Context* c) { return c->fill[c->buffer]; }
int Context_inspect_node_count(Context* c) {
    return Context_inspect_end_slot(c) - Context_inspect_first_slot(c);
}
int Context_inspect_frame_base_seq(Context* c) { return c->frame_base_seq; }

static int in_buffer(Context* c, int slot) {
    return slot >= Context_inspect_first_slot(c) && slot < Context_inspect_end_slot(c);
}

int Context_inspect_parent(Context* c, int slot) {
    if (!in_buffer(c, slot)) return -1;
    // Nodes lie in preorder, so the nearest earlier node whose range still covers the slot is its
    // parent. With slot 1 skip 4 and slot 2 skip 1, slot 3 rejects 2 (2 + 1 is not above 3) and
    // takes 1 (1 + 4 = 5). The root lies outside the scan, so a top-level node answers -1.
    for (int s = slot - 1; s >= Context_inspect_first_slot(c); s--)
        if (s + c->nodes[s].skip > slot) return s;
    return -1;
}

static int range_end(Context* c, int parent) {
    return parent < 0 ? Context_inspect_end_slot(c) : parent + c->nodes[parent].skip;
}

int Context_inspect_first_child(Context* c, int slot) {
    // skip counts the node itself, so a node with a child has at least 2, and in preorder that
    // child sits in the very next slot.
    return in_buffer(c, slot) && c->nodes[slot].skip >= 2 ? slot + 1 : -1;
}

int Context_inspect_next_sibling(Context* c, int slot) {
    if (!in_buffer(c, slot)) return -1;
    // Jumping over the whole subtree lands on the next sibling. A skip of 0 counts as 1 so that a
    // walk over siblings always moves forward.
    int next = slot + (c->nodes[slot].skip > 0 ? c->nodes[slot].skip : 1);
    return next < range_end(c, Context_inspect_parent(c, slot)) ? next : -1;
}

int Context_inspect_node(Context* c, int slot, NodeInfo* out) {
    if (!in_buffer(c, slot) || !out) return 0;
    const NodeSlot& n = c->nodes[slot];
    NodeInfo info{};
    info.slot = slot;
    info.lid = n.lid;
    info.seq = n.seq;
    info.skip = n.skip;
    info.rect = n.rect;
    info.parent = Context_inspect_parent(c, slot);
    info.parent_end = range_end(c, info.parent);
    // Climbs one parent at a time until -1, so top-level nodes have depth 0.
    for (int p = info.parent; p >= 0; p = Context_inspect_parent(c, p)) info.depth++;
    for (int ch = Context_inspect_first_child(c, slot); ch >= 0; ch = Context_inspect_next_sibling(c, ch))
        info.children++;
    info.is_new = n.seq > c->frame_base_seq;
    *out = info;
    return 1;
}

int Context_inspect_find_by_seq(Context* c, int seq) {
    for (int s = Context_inspect_first_slot(c); s < Context_inspect_end_slot(c); s++)
        if (c->nodes[s].seq == seq) return s;
    return -1;
}

// A lid may occur under several parents; the lowest slot wins.
int Context_inspect_find_by_lid(Context* c, Lid lid) {
    for (int s = Context_inspect_first_slot(c); s < Context_inspect_end_slot(c); s++)
        if (c->nodes[s].lid == lid) return s;
    return -1;
}

int Context_inspect_prev_find_by_seq(Context* c, int seq) {
    // The buffer not in use now holds the previous frame's nodes. A slot found there is outside
    // the current buffer, so Context_inspect_node refuses it.
    int prev = 1 - c->buffer;
    for (int s = first_slot(c, prev) + 1; s < c->fill[prev]; s++)
        if (c->nodes[s].seq == seq) return s;
    return -1;
}

int Context_seq_of_lid(Context* c, Lid lid) {
    int prev = 1 - c->buffer;
    for (int s = first_slot(c, prev) + 1; s < c->fill[prev]; s++)
        if (c->nodes[s].lid == lid) return c->nodes[s].seq;
    return 0;
}

int Context_inspect_registry_find(Context* c, int seq) {
    for (size_t i = 0; i < c->registry.size(); i++)
        if (c->registry[i].seq == seq) return (int)i;
    return -1;
}

static const char* reserved_name(Lid lid) {
    // Lid is unsigned; as a signed number the toolkit's own lids read as -1 to -5, and other lids
    // with the top bit set fall to the default case.
    switch ((int64_t)lid) {
    case -1: return "!title";
    case -2: return "!close";
    case -3: return "!resize";
    case -4: return "!scrollbar_y";
    case -5: return "!scrollbar_x";
    default: return (int64_t)lid < 0 ? "!internal" : nullptr;
    }
}

std::string Context_inspect_dump(Context* c) {
    std::string out;
    char line[256];
    for (int s = Context_inspect_first_slot(c); s < Context_inspect_end_slot(c); s++) {
        NodeInfo n;
        Context_inspect_node(c, s, &n);
        const char* name = reserved_name(n.lid);
        int entry = Context_inspect_registry_find(c, n.seq);
        // Declared outside the branch below because name may point into it until the line is
        // printed.
        char fallback[40];
        if (!name && entry >= 0 && c->registry[entry].label) name = c->registry[entry].label;
        if (!name) {
            snprintf(fallback, sizeof fallback, "0x%llx", (unsigned long long)n.lid);
            name = fallback;
        }
        // The empty string padded to 2 * depth makes the indent, so depth 3 gives 6 spaces.
        snprintf(line, sizeof line, "%*s%s %s children=%d\n", 2 * n.depth, "", name,
                 n.children ? "container" : "widget", n.children);
        out += line;
    }
    return out;
}

std::string Context_print(Context* c) {
    std::string out;
    char line[256];
    snprintf(line, sizeof line, "frame %d hover %d focus %d mouse %d,%d down %d pressed %d keys %d/%d\n",
             c->frame, c->hover, c->focus, c->mouse_x, c->mouse_y, c->mouse_down, c->mouse_pressed,
             c->key_down, c->key_pressed);
    out += line;
    for (size_t i = 0; i < c->commands.size(); i++) {
        const Command& k = c->commands[i];
        // For a line command the four rect numbers are its two end points, not a size.
        snprintf(line, sizeof line,
                 "cmd %zu type %d dest %d rect %d,%d,%d,%d colour %d,%d,%d,%d value %d%s%s\n", i, k.type,
                 k.dest, k.x, k.y, k.w, k.h, k.color.r, k.color.g, k.color.b, k.color.a, k.value,
                 k.text ? " text " : "", k.text ? k.text : "");
        out += line;
    }
    for (size_t i = 0; i < c->containers.size(); i++) {
        const Container& k = c->containers[i];
        snprintf(line, sizeof line,
                 "container %zu rect %d,%d,%d,%d body %d,%d,%d,%d scroll %d,%d z %d open %d\n", i, k.rect.x,
                 k.rect.y, k.rect.w, k.rect.h, k.body.x, k.body.y, k.body.w, k.body.h, k.scroll.x, k.scroll.y,
                 k.zindex, k.open);
        out += line;
    }
    return out;
}
