// The element registry (entries of this frame, the module table, the hit test) and the developer
// overlay that reads it: input capture, timing rings, the outline and description of the element
// under the mouse, and the panel.
//
// [SECTION] Registry
// [SECTION] Input
// [SECTION] Timing
// [SECTION] Drawing
#include "hud.h"

#include <cstdio>
#include <cstring>

#include "app.h"
#include "palette.h"
#include "pageview.h"
#include "zemui.h"
#include "zemui_draw.h"

// Gathers the rectangles drawn in a frame, finds the one under a point and draws the developer
// overlay from them. The lists are parallel and keep old contents, so g_e_n alone says which
// entries are live. A frame runs in a fixed order: hud_input decides who owns the mouse,
// hud_begin_frame empties the registry, program marks and then hud_collect fill it, hud_draw sets
// g_hover, hud_finish may pin that entry, and hud_overlay describes it. Timing is separate:
// hud_frame_end writes rings indexed by one frame counter, which the panel reads back.
int g_e_n = 0;
std::vector<std::string> g_e_kind, g_e_label;
std::vector<unsigned> g_e_hi;
std::vector<int> g_e_lo, g_e_x, g_e_y, g_e_w, g_e_h, g_e_slot, g_e_pslot, g_e_seq;
std::vector<unsigned> g_f_hi;
std::vector<std::string> g_f_path;
int g_insp_on = 0, g_hud_block = 0, g_hover = -1;
long long g_hud_t0 = 0, g_hud_frame_us = 0;

static bool g_hud_ready = false;
// A left press inside the page of elements (not on the panel) this frame, taken before the
// toolkit's copy of it is cleared.
static int g_hud_click = 0;

// ---- [SECTION] Registry -------------------------------------------------------------------------

HudUid hud_tag_main(void) { return hud_module_uid(HUD_TAG_MAIN); }
HudUid hud_tag_chrome(void) { return hud_module_uid(HUD_TAG_CHROME); }
HudUid hud_tag_home(void) { return hud_module_uid(HUD_TAG_HOME); }
HudUid hud_tag_hud(void) { return hud_module_uid(HUD_TAG_HUD); }

// Lists keep their length between frames: entry i overwrites what the last frame left there.
template <class T>
static void hud_put(std::vector<T>& list, int i, const T& v) {
    // Appending is right only because entries are filled without gaps: i never exceeds the list's
    // size, as g_e_n climbs by one from 0.
    if ((int)list.size() <= i)
        list.push_back(v);
    else
        list[i] = v;
}

void hud_add(const char* kind, const char* label, unsigned hi, int lo, int x, int y, int w, int h, int slot,
             int parent_slot, int seq) {
    // Past the limit the newest entries are lost, which are usually toolkit nodes, since
    // hud_collect runs after the screens have made their marks.
    if (g_e_n >= HUD_MAX_ENTRIES) return;
    int i = g_e_n++;
    // A null pointer must not reach std::string, so a missing kind or label is stored as empty
    // text.
    hud_put(g_e_kind, i, std::string(kind ? kind : ""));
    hud_put(g_e_label, i, std::string(label ? label : ""));
    hud_put(g_e_hi, i, hi);
    hud_put(g_e_lo, i, lo);
    hud_put(g_e_x, i, x);
    hud_put(g_e_y, i, y);
    hud_put(g_e_w, i, w);
    hud_put(g_e_h, i, h);
    hud_put(g_e_slot, i, slot);
    hud_put(g_e_pslot, i, parent_slot);
    hud_put(g_e_seq, i, seq);
}

void hud_mark(const char* kind, const char* label, int x, int y, int w, int h, HudUid uid) {
    if (!g_insp_on) return;
    hud_add(kind, label, (unsigned)(uid >> 32), (int)(unsigned)(uid & 0xFFFFFFFFu), x, y, w, h, -1, -1, 0);
}

// Keeps just the tag half of the uid. Tags are not checked for duplicates, and hud_file answers
// with the first match, so a second name for the same tag would not be found.
int hud_register_file(HudUid uid, const char* source_name) {
    g_f_hi.push_back((unsigned)(uid >> 32));
    g_f_path.push_back(source_name ? source_name : "");
    return (int)g_f_hi.size() - 1;
}

int hud_inspecting(void) { return g_insp_on; }
int hud_blocks_input(void) { return g_hud_block; }

// Entries and hover are dropped together because g_hover is an index into the lists. hud_input
// calls this before the screens are built, so the registry fills in the same frame that inspecting
// starts.
void hud_set_inspect(int on) {
    g_insp_on = on ? 1 : 0;
    ui.automation = g_insp_on;
    g_hover = -1;
    g_e_n = 0;
}

void hud_begin_frame(void) { g_e_n = 0; }

// Searches from the newest entry back, so a child registered after its container wins. Right and
// bottom edges are exclusive: x = 10 with w = 5 covers 10 to 14, and neighbours that touch never
// both match.
int hud_resolve(int x, int y) {
    for (int i = g_e_n - 1; i >= 0; i--)
        if (x >= g_e_x[i] && y >= g_e_y[i] && x < g_e_x[i] + g_e_w[i] && y < g_e_y[i] + g_e_h[i]) return i;
    return -1;
}

// The returned text belongs to the module table; use it before the next hud_register_file, which
// may move the strings.
const char* hud_file(unsigned tag) {
    for (size_t i = 0; i < g_f_hi.size(); i++)
        if (g_f_hi[i] == tag) return g_f_path[i].c_str();
    return "?";
}

// Turns lo back into a line: 11141125 >> 16 is 170, giving "src/home:170" under the home tag. The
// sign is tested first, since a negative lo holds no line.
std::string hud_src(int entry) {
    if (entry < 0 || entry >= g_e_n) return "?";
    if (g_e_lo[entry] < 0) return HUD_SRC_TOOLKIT;
    return std::string(hud_file(g_e_hi[entry])) + ":" + std::to_string(g_e_lo[entry] >> 16);
}

// Indexed by the toolkit's kind number, so the order matters. hud_collect checks against
// AUTO_LABEL and not the array's size; a kind added up to that bound needs its name here at the
// same index.
static const char* const HUD_AUTO_KINDS[] = {"?",   "button", "textbox", "slider", "checkbox", "card",
                                             "nav", "tree",   "field",   "header", "label"};

static const char* hud_reserved_name(int64_t lid) {
    switch (lid) {
    case -1: return "!title";
    case -2: return "!close";
    case -3: return "!resize";
    case -4: return "!scrollbar_y";
    case -5: return "!scrollbar_x";
    default: return "!internal";
    }
}

// The toolkit's nodes of this frame, in slot order, after the program's own registrations: a node
// with an area is listed with what the automation registry says of it, else as a container (it has
// children) or a widget.
void hud_collect(void) {
    if (!g_insp_on) return;
    for (int s = Context_inspect_first_slot(&ui); s < Context_inspect_end_slot(&ui); s++) {
        NodeInfo n;
        // Nodes without an area could never be hit, so they don't use up registry places.
        if (!Context_inspect_node(&ui, s, &n) || n.rect.w <= 0 || n.rect.h <= 0) continue;
        const char* kind = n.children ? "container" : "widget";
        const char* label = "";
        int entry = Context_inspect_registry_find(&ui, n.seq);
        // Reserved ids are recognised by their sign and take precedence over a registry record. A
        // module tag with its top bit set would be mistaken for one of them.
        if ((int64_t)n.lid < 0) {
            kind = hud_reserved_name((int64_t)n.lid);
        } else if (entry >= 0) {
            const AutoEntry& e = ui.registry[entry];
            kind = e.kind >= 0 && e.kind <= AUTO_LABEL ? HUD_AUTO_KINDS[e.kind] : "?";
            label = e.label ? e.label : "";
        }
        // The low half of a reserved id such as -1 becomes lo = -1, which is what makes hud_src
        // answer with the toolkit's name.
        hud_add(kind, label, (unsigned)(n.lid >> 32), (int)(uint32_t)(n.lid & 0xFFFFFFFFu), n.rect.x,
                n.rect.y, n.rect.w, n.rect.h, n.slot, n.parent, n.seq);
    }
}

// Called both from main and at the start of each frame; the flag keeps the module table from
// gaining a row every time.
void hud_init(void) {
    if (g_hud_ready) return;
    g_hud_ready = true;
    hud_register_file(hud_tag_hud(), "src/hud");
}

// ---- [SECTION] Input ----------------------------------------------------------------------------

// The panel sits under the title bar at the right edge.
enum { PANEL_W = 232, PANEL_H = 124, PANEL_MARGIN = 16, GRAPH_W = 200, GRAPH_H = 30 };

// Computed from the current view width on each call, so drawing and hit test agree after a resize.
// A view 1000 wide puts the left edge at 1000 - 232 - 16 = 752.
static Rect hud_panel_rect(void) {
    return Rect{zemui_view_width() - PANEL_W - PANEL_MARGIN, TITLEBAR_H + PANEL_MARGIN, PANEL_W, PANEL_H};
}

static Rect hud_button_rect(void) {
    Rect p = hud_panel_rect();
    return Rect{p.x + 16, p.y + PANEL_H - 34, 112, 22};
}

static int hud_inside(Rect r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// Has to run after feed_input and before the other input handlers, because it takes presses away
// by clearing the toolkit's copy.
void hud_input(void) {
    g_hud_block = 0;
    g_hud_click = 0;
    int shown = zemui_hud_visible();
    int pressed = ui.mouse_pressed & ZEMUI_BTN_LEFT;
    int on_panel = shown && hud_inside(hud_panel_rect(), ui.mouse_x, ui.mouse_y);
    if (shown || g_insp_on) {
        // The text of the frame must be exactly "i". keyboard_taken still holds the previous
        // frame's answer here, as on_draw sets it further down. The key also works with the panel
        // hidden while inspecting, so the mode can be left that way.
        if (ui.input_text == "i" && !pv.keyboard_taken)
            hud_set_inspect(!g_insp_on);
        else if (shown && pressed && hud_inside(hud_button_rect(), ui.mouse_x, ui.mouse_y))
            hud_set_inspect(!g_insp_on);
    }
    // Tested after the switch above, so the new mode already applies. The on_panel half keeps a
    // press on the panel, including the one that ends inspecting, from reaching a widget
    // underneath.
    if (g_insp_on || on_panel) {
        // The press belongs to the inspector: no widget and no page tool may see it.
        g_hud_block = 1;
        // Presses on the panel are left out, otherwise the Inspect button would also change the
        // pin. The mouse position is not cleared, because hud_draw needs it for the hover.
        g_hud_click = g_insp_on && pressed && !on_panel;
        ui.mouse_down = 0;
        ui.mouse_pressed = 0;
    }
}

// ---- [SECTION] Timing ---------------------------------------------------------------------------

enum { RING_N = 120, GRAPH_N = 200, MEM_EVERY = 30 };
static std::vector<int> g_hud_draw_ring, g_hud_frame_ring, g_hud_graph;
static int g_hud_frames = 0, g_hud_mem_mb = 0;

void hud_frame_end(void) {
    // Restarting the counter is enough: old ring values stay but aren't read, since the mean and
    // the graph look only at slots written since.
    if (zemui_hud_reset_edge()) g_hud_frames = 0;  // F2 with the overlay shown: fresh statistics
    if (g_hud_draw_ring.empty()) {
        g_hud_draw_ring.assign(RING_N, 0);
        g_hud_frame_ring.assign(RING_N, 0);
        g_hud_graph.assign(GRAPH_N, 0);
    }
    // Covers on_draw from its start up to this call, so the overlay's own drawing is not counted.
    // Clamped to 0 to 1 second before narrowing to int.
    long long draw = zemui_now_us() - g_hud_t0;
    g_hud_draw_ring[g_hud_frames % RING_N] = (int)(draw > 1000000 ? 1000000 : draw < 0 ? 0 : draw);
    g_hud_frame_ring[g_hud_frames % RING_N] = (int)g_hud_frame_us;
    g_hud_graph[g_hud_frames % GRAPH_N] = (int)g_hud_frame_us;
    if (g_hud_frames % MEM_EVERY == 0) g_hud_mem_mb = (int)(zemui_rss_bytes() / 1048576);
    g_hud_frames++;
}

// Until the ring is full just the first n slots count: after 30 frames the sum of 30 values is
// divided by 30. Zero frames give 0 instead of a division by zero.
static int hud_mean_us(const std::vector<int>& ring) {
    int n = g_hud_frames < RING_N ? g_hud_frames : RING_N;
    long long sum = 0;
    for (int i = 0; i < n; i++) sum += ring[i];
    return n ? (int)(sum / n) : 0;
}

// ---- [SECTION] Drawing --------------------------------------------------------------------------

// The pinned element: a copy, since entries are rebuilt every frame.
static int g_pin_on = 0;
static std::string g_pin_kind, g_pin_label, g_pin_src;
static Rect g_pin_rect;

static void hud_outline(Rect r, int rgb) {
    zemui_set_fill_alpha(rgb, 40);
    zemui_fill_rect(r.x, r.y, r.w, r.h);
    zemui_set_stroke_alpha(rgb, 255);
    zemui_set_line_width(2.0f);
    zemui_stroke_rect(r.x, r.y, r.w, r.h);
}

static Rect hud_entry_rect(int e) { return Rect{g_e_x[e], g_e_y[e], g_e_w[e], g_e_h[e]}; }

// Sets g_hover for hud_finish and hud_describe, so it must run before them and after the last
// registration of the frame.
void hud_draw(void) {
    if (!g_insp_on) return;
    g_hover = hud_resolve(ui.mouse_x, ui.mouse_y);
    if (g_hover >= 0) hud_outline(hud_entry_rect(g_hover), pal(COLOR_ACCENT));
    if (g_pin_on) hud_outline(g_pin_rect, pal_warn());
}

void hud_finish(void) {
    if (!g_insp_on) {
        g_pin_on = 0;
        return;
    }
    if (!g_hud_click) return;
    // A click pins the element under the mouse; a click on nothing lets go.
    g_pin_on = g_hover >= 0;
    if (!g_pin_on) return;
    g_pin_kind = g_e_kind[g_hover];
    g_pin_label = g_e_label[g_hover];
    // Resolved to text now, because the index means nothing once the next frame refills the lists.
    g_pin_src = hud_src(g_hover);
    g_pin_rect = hud_entry_rect(g_hover);
}

static void hud_describe(void) {
    std::string kind, label, src;
    Rect r;
    // A pin wins over the hover, though the tooltip still follows the mouse.
    if (g_pin_on) {
        kind = g_pin_kind, label = g_pin_label, src = g_pin_src, r = g_pin_rect;
    } else if (g_hover >= 0) {
        kind = g_e_kind[g_hover], label = g_e_label[g_hover], src = hud_src(g_hover),
        r = hud_entry_rect(g_hover);
    } else {
        return;
    }
    char line[160];
    snprintf(line, sizeof line, "%d,%d %dx%d  %s", r.x, r.y, r.w, r.h, src.c_str());
    int w = pal_tooltip_w(kind.c_str(), label.c_str(), line), h = pal_tooltip_h(line);
    int x = ui.mouse_x + 16, y = ui.mouse_y + 20;
    // At the right edge the tooltip slides left; at the bottom it flips above the pointer, so it
    // doesn't cover the element being pointed at.
    if (x + w > zemui_view_width()) x = zemui_view_width() - w - 4;
    if (y + h > zemui_view_height()) y = ui.mouse_y - h - 8;
    pal_tooltip(x, y, kind.c_str(), label.c_str(), line);
}

static void hud_panel(void) {
    Rect p = hud_panel_rect();
    pal_float_panel(p.x, p.y, p.w, p.h, 10);
    char text[96];
    pal_font(12, PAL_REGULAR);
    int frame = hud_mean_us(g_hud_frame_ring), draw = hud_mean_us(g_hud_draw_ring);
    // One decimal, cut and not rounded: 16683 µs prints as 16.6.
    snprintf(text, sizeof text, "frame %d.%d ms   draw %d.%d ms", frame / 1000, frame % 1000 / 100,
             draw / 1000, draw % 1000 / 100);
    zemui_set_fill_alpha(pal(COLOR_TEXT), 255);
    zemui_draw_atlas_text(text, p.x + 16, p.y + 10);

    // Frame-time graph, oldest on the left, 33 ms at full height; slow frames in the warning colour.
    int gx = p.x + 16, gy = p.y + 30;
    zemui_set_fill_alpha(pal(COLOR_HOVER_SURFACE), 255);
    zemui_fill_rect(gx, gy, GRAPH_W, GRAPH_H);
    // After 250 frames count is 200 and oldest is 50; slot 50 holds the oldest value, being the
    // next to be overwritten.
    int count = g_hud_frames < GRAPH_N ? g_hud_frames : GRAPH_N, oldest = g_hud_frames - count;
    for (int i = 0; i < count; i++) {
        int us = g_hud_graph[(oldest + i) % GRAPH_N];
        // 17000 µs gives 17000 * 30 / 33000 = 15 points. Under 1100 µs the result is 0 and no bar
        // is drawn.
        int bar = us >= 33000 ? GRAPH_H : us * GRAPH_H / 33000;
        if (bar <= 0) continue;
        zemui_set_fill_alpha(us > 17000 ? pal_warn() : pal(COLOR_ACCENT), 255);
        zemui_fill_rect(gx + i * GRAPH_W / GRAPH_N, gy + GRAPH_H - bar, 1, bar);
    }

    snprintf(text, sizeof text, "%d MB   v%s", g_hud_mem_mb, APP_VERSION);
    zemui_set_fill_alpha(pal(COLOR_TEXT_SECONDARY), 255);
    zemui_draw_atlas_text(text, p.x + 16, p.y + 68);

    Rect b = hud_button_rect();
    pal_box(b.x, b.y, b.w, b.h, 6, g_insp_on ? pal(COLOR_ACCENT) : pal(COLOR_BUTTON),
            pal(COLOR_STRONG_BORDER));
    zemui_set_fill_alpha(g_insp_on ? pal(COLOR_ON_ACCENT) : pal(COLOR_TEXT), 255);
    zemui_draw_atlas_text("Inspect", b.x + 10, b.y + (b.h - pal_th()) / 2);
    pal_font_reset();
    pal_kbd("i", b.x + b.w - pal_kbd_w("i") - 3, b.y + 2);
}

void hud_overlay(void) {
    // The description comes second so that it lies over the panel where both meet.
    if (zemui_hud_visible()) hud_panel();
    if (g_insp_on) hud_describe();
}
