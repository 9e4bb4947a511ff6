// The page view. All zoom arithmetic goes through zemui_pdf_muldiv(64): 64-bit (128-bit) products,
// truncation toward zero and clamping, identical wherever page and screen are converted.
#include "pageview.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pageview_script.h"
#include "zemui.h"
#include "zemui_draw.h"
#include "zemui_pdf.h"

// Holds where the page lies on screen and moves it in answer to files, keys and the mouse. The
// origin is in thousandths of a screen pixel and the zoom in pixels per million page units, so a
// page 500000 wide at zoom 1000 covers 500 pixels. Opening a document and building a page both
// finish later, so their requests are kept in the view and polled. PdfView_update takes in files
// and input, advances a running zoom and clamps last; PdfView_draw then paints the result.
PdfView pv;
// The view each page was left with, one entry per page in all three lists. A zoom of 0 means the
// page has no stored view yet and is fitted when loaded.
std::vector<int> g_pv_zoom;
std::vector<long long> g_pv_ox, g_pv_oy;

static int imin(int a, int b) { return a < b ? a : b; }
static int imax(int a, int b) { return a > b ? a : b; }
static int iabs(int a) { return a < 0 ? -a : a; }

void PdfView_init(PdfView* v) {
    *v = PdfView();
    // Must not be 0, since anchor divides by the current zoom.
    v->zoom = 1000;
    v->mouse_allowed = 1;
    v->pending_page = -1;
}

// The smallest zoom leaves the longer side 200 pixels long: 800000 page units give 200 * 1000000 /
// 800000 = 250. Without a page size it is 10, which also avoids the division by zero.
int PdfView_min_zoom(const PdfView* v) {
    int longest = imax(v->page_w, v->page_h);
    if (longest <= 0) return 10;
    int z = zemui_pdf_muldiv(200, 1000000, longest);
    return z < 10 ? 10 : z > PV_MAX_ZOOM ? PV_MAX_ZOOM : z;
}

static int clamp_zoom(const PdfView* v, int z) {
    int lo = PdfView_min_zoom(v);
    return z < lo ? lo : z > PV_MAX_ZOOM ? PV_MAX_ZOOM : z;
}

// The tighter direction decides and 5 percent is left as margin. A 500000 by 800000 page in a 1000
// by 800 area gives 2000 and 1000, so the zoom is 950 and the page covers 475 by 760 pixels.
int PdfView_fit_zoom(const PdfView* v, int width, int height) {
    if (v->page_w <= 0 || v->page_h <= 0) return v->zoom;
    int zx = zemui_pdf_muldiv(width, 1000000, v->page_w);
    int zy = zemui_pdf_muldiv(height, 1000000, v->page_h);
    return clamp_zoom(v, zemui_pdf_muldiv(imin(zx, zy), 95, 100));
}

void PdfView_fit(PdfView* v, PdfArea a) {
    // Ends a smooth zoom in progress, which would otherwise pull the view away from the fit on the
    // next step.
    v->target_zoom = 0;
    if (v->page_w <= 0 || v->page_h <= 0) return;
    v->zoom = PdfView_fit_zoom(v, a.w, a.h);
    // Half of the unused width goes on each side: with 475 of 1000 pixels covered, the origin is
    // 262500 thousandths from the area's left edge.
    v->origin_x = a.x * 1000LL + (a.w * 1000LL - zemui_pdf_muldiv64(v->page_w, v->zoom, 1000)) / 2;
    v->origin_y = a.y * 1000LL + (a.h * 1000LL - zemui_pdf_muldiv64(v->page_h, v->zoom, 1000)) / 2;
}

// Re-anchors the origin so the page point under (x, y) stays there at the new zoom.
static void anchor(PdfView* v, int x, int y, int next) {
    // The distance from the origin to the fixed point grows with the zoom. With x 500, origin
    // 100000 and a zoom going from 1000 to 2000, 400000 becomes 800000 and the new origin is
    // -300000. The zoom is stored last because both lines divide by the old one.
    v->origin_x = x * 1000LL - zemui_pdf_muldiv64(x * 1000LL - v->origin_x, next, v->zoom);
    v->origin_y = y * 1000LL - zemui_pdf_muldiv64(y * 1000LL - v->origin_y, next, v->zoom);
    v->zoom = next;
}

// The factor is in thousandths. At a limit, or when truncation eats the change (10 * 1050 / 1000
// is still 10), nothing moves.
void PdfView_zoom_at(PdfView* v, int x, int y, int factor) {
    int next = clamp_zoom(v, zemui_pdf_muldiv(v->zoom, factor, 1000));
    if (next == v->zoom) return;
    anchor(v, x, y, next);
}

void PdfView_zoom_smooth(PdfView* v, int x, int y, int factor) {
    // Requests build on the goal and not on the zoom reached so far, so two quick steps of 1250
    // from 1000 aim at 1250 and then 1562.
    int base = v->target_zoom > 0 ? v->target_zoom : v->zoom;
    v->target_zoom = clamp_zoom(v, zemui_pdf_muldiv(base, factor, 1000));
    v->focus_x = x;
    v->focus_y = y;
}

void PdfView_zoom_step(PdfView* v) {
    int t = v->target_zoom;
    if (t <= 0) return;
    int next;
    // While the gap exceeds half a percent of the goal, 30 percent of it is covered per call: from
    // 1000 towards 1250 the first step gives 1075. Nearer than that it lands exactly.
    if ((long long)iabs(t - v->zoom) * 200 > t)
        next = v->zoom + (int)((long long)(t - v->zoom) * 3 / 10);
    else
        next = t;
    // Small gaps can truncate to no movement: from 97 to 100 the step is 3 * 3 / 10 = 0. Jumping
    // to the goal keeps the animation from running forever.
    if (next == v->zoom) next = t;
    anchor(v, v->focus_x, v->focus_y, next);
    if (v->zoom == t) v->target_zoom = 0;
    // Asks for another frame, since no input may come to cause one.
    zemui_invalidate();
}

void PdfView_load_now(PdfView* v, int page, PdfArea a) {
    long long t0 = zemui_now_us();
    int rc = zemui_pdf_load_page(page);
    if (getenv("VEMORA_BENCH")) printf("B load %d %lld\n", page, zemui_now_us() - t0);
    // Nothing in the view has changed yet, so after an ordinary failure it still describes the
    // previous page. Only a lost document closes the view.
    if (rc != 0) {
        printf("pdf: load page %d failed (%d)\n", page, rc);
        if (rc == ZEMUI_PDF_LOAD_LOST) PdfView_close(v);
        return;
    }
    // Stores the old page's view before the fields are overwritten. The loaded test keeps a
    // previous document's view out of the new document's lists. Reloading the same page stores and
    // then restores its view, so it does not jump.
    if (v->loaded && v->page >= 0 && v->page < (int)g_pv_zoom.size()) {
        g_pv_zoom[v->page] = v->zoom;
        g_pv_ox[v->page] = v->origin_x;
        g_pv_oy[v->page] = v->origin_y;
    }
    v->target_zoom = 0;
    v->page = page;
    // The size has to be set before PdfView_fit below, which computes from it.
    v->page_w = zemui_pdf_page_w();
    v->page_h = zemui_pdf_page_h();
    v->loaded = 1;
    printf("pdf: page %d/%d  %s\n", page + 1, v->page_count, zemui_pdf_stats());
    if (page < (int)g_pv_zoom.size() && g_pv_zoom[page] > 0) {
        v->zoom = g_pv_zoom[page];
        v->origin_x = g_pv_ox[page];
        v->origin_y = g_pv_oy[page];
    } else {
        PdfView_fit(v, a);
    }
}

void PdfView_open(PdfView* v, const char* path, PdfArea a) {
    (void)a;
    if (!path || !*path) return;
    std::string keep(path);  // the argument may point into storage the open replaces
    // Only one open runs at a time. A further request waits in next_path, and a newer one replaces
    // it.
    if (v->opening) {
        v->next_path = keep;
        return;
    }
    int r = zemui_pdf_open_start(keep.c_str());
    if (r < 0) {  // a dropped open is still finishing: this one follows it
        v->next_path = keep;
        return;
    }
    if (r == 0) {
        printf("pdf: cannot open %s\n", keep.c_str());
        return;
    }
    // The current document stays loaded until the open ends, so a failed open leaves it in place.
    v->opening = 1;
    v->opening_path = keep;
}

// The client's open has ended with n pages: the view switches to the new document, and its first
// page comes through the same deferred load as any page change.
static void opened(PdfView* v, int n, PdfArea a) {
    v->page_count = n;
    // Cleared before page 0 is requested; otherwise PdfView_load_page could take that for a reload
    // of the page already shown and load it at once.
    v->loaded = 0;
    v->pending_page = -1;
    v->dragging = 0;
    g_pv_zoom.assign(n, 0);
    g_pv_ox.assign(n, 0);
    g_pv_oy.assign(n, 0);
    v->path = v->opening_path;
    v->opens++;
    PdfView_load_page(v, 0, a);
}

void PdfView_poll_open(PdfView* v, PdfArea a) {
    int r = zemui_pdf_open_poll();
    if (r == ZEMUI_PDF_OPENING) {
        zemui_invalidate();
        return;
    }
    if (v->opening) {
        // Has to be cleared before opened runs, because PdfView_load_page ignores requests while
        // an open is in progress.
        v->opening = 0;
        if (r > 0)
            opened(v, r, a);
        else if (r == 0)
            printf("pdf: cannot open %s\n", v->opening_path.c_str());
        v->opening_path.clear();
    }
    // Reached only once the client is no longer opening. The path is moved out first, because
    // PdfView_open may put it back if it has to wait again.
    if (!v->next_path.empty()) {
        std::string next;
        next.swap(v->next_path);
        PdfView_open(v, next.c_str(), a);
    }
}

// Turning pages in a loaded document does not count as loading, since the old page stays visible
// until the new one is built.
int PdfView_loading(const PdfView* v) { return v->opening || (!v->loaded && v->pending_page >= 0); }

// The chosen file arrives later through zemui_pdf_take_opened, like a dropped one.
void PdfView_open_dialog(PdfView* v) {
    (void)v;
    zemui_pdf_open_dialog_start();
}

// Also drops a queued path and a pending page, so nothing requested earlier opens or loads
// afterwards.
void PdfView_close(PdfView* v) {
    zemui_pdf_close();
    v->opening = 0;
    v->opening_path.clear();
    v->next_path.clear();
    v->pending_page = -1;
    v->loaded = 0;
    v->page_count = 0;
    v->page = 0;
    g_pv_zoom.clear();
    g_pv_ox.clear();
    g_pv_oy.clear();
    v->path.clear();
    v->dragging = 0;
}

void PdfView_load_page(PdfView* v, int page, PdfArea a) {
    if (v->opening) return;  // the document shown is on its way out
    // Asking for the page already shown reloads it at once and cancels a page still being built.
    if (v->loaded && page == v->page) {
        v->pending_page = -1;
        PdfView_load_now(v, page, a);
        return;
    }
    // A positive result means the page is still being built, 0 that it can be loaded now, and a
    // negative one that it failed. The area is kept with a pending page because a first visit
    // needs it for the fit.
    int r = zemui_pdf_prebuild(page);
    if (r > 0) {
        v->pending_page = page;
        v->pending_area = a;
    } else if (r < 0) {
        printf("pdf: load page %d failed\n", page);
        v->pending_page = -1;
    } else {
        v->pending_page = -1;
        PdfView_load_now(v, page, a);
    }
}

// Counts from the page shown, not from a pending one as the keys do. A step outside the document
// is ignored, and a step of 0 reloads directly, leaving a pending page pending.
void PdfView_step_page(PdfView* v, int delta, PdfArea a) {
    if (!v->loaded) return;
    int p = v->page + delta;
    if (p < 0 || p >= v->page_count) return;
    if (delta == 0) {
        PdfView_load_now(v, p, a);
        return;
    }
    PdfView_load_page(v, p, a);
}

// Has to be called repeatedly while a page is pending, since a deferred page is loaded from here;
// each unfinished poll asks for another frame.
void PdfView_poll_pending(PdfView* v) {
    if (v->pending_page < 0 || v->opening) return;
    int p = v->pending_page;
    int r = zemui_pdf_prebuild(p);
    if (r > 0) {
        zemui_invalidate();
    } else if (r < 0) {
        printf("pdf: load page %d failed\n", p);
        v->pending_page = -1;
    } else {
        // Cleared before loading, so a page that fails to load is not tried again on each poll.
        v->pending_page = -1;
        PdfView_load_now(v, p, v->pending_area);
    }
}

void PdfView_clamp(PdfView* v, PdfArea a) {
    int W = zemui_pdf_muldiv(v->page_w, v->zoom, 1000000);
    int H = zemui_pdf_muldiv(v->page_h, v->zoom, 1000000);
    // At least 80 pixels of the page stay in the area, or less when the page or half the area is
    // smaller. For an area from 0 to 1000 and a page 500 wide, the origin may run from -420 to 920
    // pixels. The half-area limit keeps the lower bound from passing the upper one.
    int lx = imin(imin(a.w / 2, W), 80), ly = imin(imin(a.h / 2, H), 80);
    long long x0 = ((long long)a.x + lx - W) * 1000, x1 = ((long long)a.x + a.w - lx) * 1000;
    long long y0 = ((long long)a.y + ly - H) * 1000, y1 = ((long long)a.y + a.h - ly) * 1000;
    if (v->origin_x < x0) v->origin_x = x0;
    if (v->origin_x > x1) v->origin_x = x1;
    if (v->origin_y < y0) v->origin_y = y0;
    if (v->origin_y > y1) v->origin_y = y1;
}

// The page the view shows or is about to show: keys that page step from there, so two steps
// before a page is built still move two pages.
static int heading_to(const PdfView* v) { return v->pending_page >= 0 ? v->pending_page : v->page; }

// One typed character: o opens, n / p page, h closes, f fits, = + - zoom. 1 when the document
// was closed.
int PdfView_key(PdfView* v, char c, PdfArea a) {
    int cx = a.x + a.w / 2, cy = a.y + a.h / 2;
    if (c == 'o') {
        PdfView_open_dialog(v);
        return 0;
    }
    if (v->page_count <= 0) return 0;  // a document whose first page is still building counts
    int at = heading_to(v);
    if (c == 'n' && at + 1 < v->page_count) PdfView_load_page(v, at + 1, a);
    if (c == 'p' && at > 0) PdfView_load_page(v, at - 1, a);
    if (c == 'h') {
        PdfView_close(v);
        return 1;
    }
    if (c == 'f') PdfView_fit(v, a);
    // 1250 and 800 are inverse factors, so one step in and one out return to the same zoom apart
    // from truncation.
    if (c == '=' || c == '+') PdfView_zoom_smooth(v, cx, cy, 1250);
    if (c == '-') PdfView_zoom_smooth(v, cx, cy, 800);
    return 0;
}

// The keys that type nothing: arrows, PageUp / PageDown / Home / End page; Ctrl+= / Ctrl+- zoom,
// Ctrl+0 fits.
void PdfView_special_keys(PdfView* v, PdfArea a) {
    unsigned keys = zemui_key_pressed();
    int last = v->page_count - 1;
    // All keys of the frame adjust one target, so at most one page is requested. The caller makes
    // sure there are pages; with none, End would give -1.
    int target = heading_to(v);
    if ((keys & ZEMUI_KEY_RIGHT) && target < last) target++;
    if ((keys & ZEMUI_KEY_LEFT) && target > 0) target--;
    if (zemui_rich_key_fired()) {
        int code = zemui_rich_keycode();
        if (code == ZEMUI_RICH_PAGE_DOWN && target < last) target++;
        if (code == ZEMUI_RICH_PAGE_UP && target > 0) target--;
        if (code == ZEMUI_RICH_HOME) target = 0;
        if (code == ZEMUI_RICH_END) target = last;
    }
    // Without this test an idle frame would request the current page again, and PdfView_load_page
    // would reload it.
    if (target != heading_to(v)) PdfView_load_page(v, target, a);
    int cx = a.x + a.w / 2, cy = a.y + a.h / 2;
    switch (zemui_cmd_digit_edge()) {
    case ZEMUI_DIGIT_PLUS: PdfView_zoom_smooth(v, cx, cy, 1250); break;
    case ZEMUI_DIGIT_MINUS: PdfView_zoom_smooth(v, cx, cy, 800); break;
    case ZEMUI_DIGIT_ZERO: PdfView_fit(v, a); break;
    default: break;
    }
}

// The right and bottom edges are outside, so a point on the border of two adjoining areas belongs
// to one of them.
static bool mouse_inside(PdfArea a, int mx, int my) {
    return mx >= a.x && mx < a.x + a.w && my >= a.y && my < a.y + a.h;
}

void PdfView_frame(PdfView* v, PdfArea a) {
    PdfView_update(v, a);
    PdfView_draw(v, a);
}

void PdfView_update(PdfView* v, PdfArea a) {
    if (!v->started) {
        v->started = 1;
        PdfView_open(v, zemui_pdf_startup_path(), a);
    }
    const char* taken = zemui_pdf_take_opened();
    if (taken && *taken) {
        std::string p(taken);
        PdfView_open(v, p.c_str(), a);
    }
    PdfView_poll_open(v, a);
    PdfView_script(v, a);

    if (!v->keyboard_taken) {
        // Every character typed this frame counts: a fast "nn" steps two pages.
        const char* typed = zemui_input_text();
        // Returns as soon as a character closes the document; the characters after it are dropped.
        for (const char* c = typed ? typed : ""; *c; c++)
            if (PdfView_key(v, *c, a)) return;
        if (v->page_count > 0) PdfView_special_keys(v, a);
    }
    if (!v->loaded) return;

    int mx = zemui_mouse_x(), my = zemui_mouse_y();
    bool inside = mouse_inside(a, mx, my);
    if (v->mouse_allowed && zemui_mouse_down()) {
        // The first frame of a press only marks the drag, and movement counts from the next one.
        // Leaving the area ends the drag, and coming back with the button held starts a new one
        // without a jump.
        if (inside && v->dragging) {
            v->origin_x += (mx - v->last_mx) * 1000LL;
            v->origin_y += (my - v->last_my) * 1000LL;
        }
        v->dragging = inside ? 1 : 0;
    } else {
        v->dragging = 0;
    }
    // Stored on frames without a press too, so the next drag starts from a current position.
    v->last_mx = mx;
    v->last_my = my;

    if (inside) {
        int m = zemui_magnify_milli();
        if (m) {
            // A pinch acts directly, so a smooth zoom in progress is dropped; its goal would undo
            // the pinch. The change is held to 500 thousandths either way, a factor of 500 to
            // 1500.
            v->target_zoom = 0;
            PdfView_zoom_at(v, mx, my, 1000 + (m < -500 ? -500 : m > 500 ? 500 : m));
        }
        if (zemui_smart_magnify()) {
            int fit = PdfView_fit_zoom(v, a.w, a.h);
            // Switches between close-up and whole page: with a fit of 950, a zoom of 1093 or more
            // returns to the fit, and anything lower grows by 2.5 at the mouse.
            if ((long long)v->zoom * 100 > (long long)fit * 115)
                PdfView_fit(v, a);
            else
                PdfView_zoom_smooth(v, mx, my, 2500);
        }
        int p = zemui_scroll_px_y(), wv = zemui_scroll_dy(), h = zemui_scroll_dx();
        int F = p != 0 ? p : wv;
        int mods = zemui_key_down();
        bool ctrl = mods & ZEMUI_MOD_CTRL, shift = mods & ZEMUI_MOD_SHIFT;
        if (F != 0 || h != 0) {
            // Ctrl zooms with either kind of scrolling, and a plain wheel zooms as well. Pixel
            // scrolling without Ctrl pans, as does the wheel with Shift.
            if (ctrl || (p == 0 && wv != 0 && !shift)) {
                // One wheel step changes the zoom by 10 percent, and 10 scrolled pixels by 6
                // percent. The limit of 400 keeps a fast scroll between factors 600 and 1400.
                int G = F * (p != 0 ? 6 : 100);
                G = G < -400 ? -400 : G > 400 ? 400 : G;
                if (p == 0) {
                    PdfView_zoom_smooth(v, mx, my, 1000 + G);
                } else {
                    v->target_zoom = 0;
                    PdfView_zoom_at(v, mx, my, 1000 + G);
                }
            } else {
                // Pixel scrolling moves the page one to one, a wheel step by 40 pixels. With Shift
                // both directions are added into sideways movement.
                int step = p != 0 ? 1 : 40;
                if (shift) {
                    v->origin_x += (h + F) * step * 1000LL;
                } else {
                    v->origin_x += h * step * 1000LL;
                    v->origin_y += F * step * 1000LL;
                }
            }
        }
    }
    // The step comes after the input, so a zoom requested this frame starts at once. Clamping
    // comes last because panning, anchoring and a restored view can each leave the page outside
    // its limits.
    PdfView_zoom_step(v);
    PdfView_clamp(v, a);
}

void PdfView_draw(PdfView* v, PdfArea a) {
    if (!v->loaded) return;
    // The page's white paper, clipped to the area, then the page itself: the client places both
    // with one rounding, so they meet.
    int r[4];
    zemui_pdf_page_rect(v->origin_x, v->origin_y, v->zoom, r);
    int px0 = imax(r[0], a.x), py0 = imax(r[1], a.y);
    int px1 = imin(r[0] + r[2], a.x + a.w), py1 = imin(r[1] + r[3], a.y + a.h);
    // When the page and the area do not overlap, the size would be zero or negative, so no paper
    // is painted.
    if (px1 > px0 && py1 > py0) {
        zemui_set_fill(0xffffff);
        zemui_fill_rect(px0, py0, px1 - px0, py1 - py0);
    }
    zemui_pdf_draw(a.x, a.y, a.w, a.h, v->origin_x, v->origin_y, v->zoom);
}
