// Vemora's entry and its per-frame pipeline. main prepares the module state, reads the
// settings, builds the font atlas and hands control to the platform's frame loop; from then on
// everything happens in on_draw (once a frame, in a fixed order) and on_terminate.
#include <cstdlib>
#include <cstring>

#include "app.h"
#include "bugreport_ui.h"
#include "chrome.h"
#include "cvui.h"
#include "home.h"
#include "hud.h"
#include "pageview.h"
#include "settings.h"
#include "shapes_file.h"
#include "tabs.h"
#include "tools.h"
#include "tutorial.h"
#include "update_client.h"
#include "zemui.h"
#include "zemui_draw.h"
#include "zemui_pdf.h"

// Prepares the modules and the saved settings, then hands control to the platform's loop, which
// calls on_draw for each frame. A frame copies the platform's input into ui, lets the overlays and
// menus act on it, builds and renders the toolkit screen, then updates and draws the page area
// with the floating layers above it. The modules share ui, pv and g_core, and the order of calls
// settles conflicts: an earlier step clears input or sets a flag that later steps obey. Settings
// are written from g_core, so its geometry is refreshed before each save check.
int g_core_frames = 0;
long long g_frame_prev_ms = 0;

static PdfArea page_area(void) { return PdfArea{cv_x(), cv_y(), cv_w(), cv_h()}; }

Lid uid_root_window(void) { return HUD_UID(HUD_TAG_MAIN); }

// Overwrites the toolkit's copy every frame, so bits that hud_input clears are gone for that frame
// only and the platform's own state is untouched.
void feed_input(void) {
    ui.mouse_x = zemui_mouse_x();
    ui.mouse_y = zemui_mouse_y();
    ui.mouse_down = zemui_mouse_down();
    ui.mouse_pressed = (int)zemui_mouse_pressed();
    ui.key_down = zemui_key_down();
    ui.key_pressed = (int)zemui_key_pressed();
    ui.scroll_x = zemui_scroll_dx();
    ui.scroll_y = zemui_scroll_dy();
    ui.scroll_px_y = zemui_scroll_px_y();
    ui.input_text = zemui_input_text();
}

void menu_dispatch(void) {
    int cmd = zemui_menu_cmd();
    if (!cmd) return;
    PdfArea a = page_area();
    int cx = SIDEBAR_W + a.w / 2, cy = a.y + a.h / 2;
    if (cmd == ZEMUI_MENU_OPEN) zemui_pdf_open_dialog_start();
    if (cmd == ZEMUI_MENU_TUTORIAL) {
        if (tut_running())
            tut_finish();
        else
            tut_start();
    }
    // Open and the tutorial work without a document; the commands below act on the view and need
    // one loaded.
    if (!pv.loaded) return;
    switch (cmd) {
    case ZEMUI_MENU_CLOSE: PdfView_close(&pv); break;
    case ZEMUI_MENU_PREV_PAGE: PdfView_step_page(&pv, -1, a); break;
    case ZEMUI_MENU_NEXT_PAGE: PdfView_step_page(&pv, +1, a); break;
    case ZEMUI_MENU_ZOOM_OUT: PdfView_zoom_smooth(&pv, cx, cy, 800); break;
    case ZEMUI_MENU_ZOOM_IN: PdfView_zoom_smooth(&pv, cx, cy, 1250); break;
    case ZEMUI_MENU_FIT: PdfView_fit(&pv, a); break;
    default: break;
    }
}

void sync_window_geometry(void) {
    int w = zemui_view_width(), h = zemui_view_height();
    // Returning early also protects the settings, since persist_maybe_save runs next and would
    // otherwise store a size of 0.
    if (w == 0 || h == 0) return;  // minimised: keep the last known geometry
    g_core.win_x = zemui_view_screen_x();
    g_core.win_y = zemui_view_screen_y();
    g_core.win_w = w;
    g_core.win_h = h;
}

void build_ui(void) {
    long long now_ms = zemui_now_us() / 1000;
    long long dt = now_ms - g_frame_prev_ms;
    // The first frame has no predecessor, and a gap over 50 ms counts as a pause; both report 16,
    // so time-based steps don't jump. 33 ms is passed on as 33, 400 ms becomes 16.
    ui.frame_ms = g_frame_prev_ms && dt <= 50 ? (int)dt : 16;
    g_frame_prev_ms = now_ms;
    hud_begin_frame();
    Context_begin_frame(&ui);
    Context_apply_palette(&ui, g_core.dark, 0);
    g_dark = g_core.dark;
    int w = zemui_view_width(), h = zemui_view_height();
    build_resize_edges(w, h);
    Context_set_container_rect(&ui, uid_root_window(), Rect{0, 0, w, h});
    if (Context_begin_window_ex(&ui, "Root", Rect{0, 0, w, h}, OPT_NO_TITLE | OPT_NO_RESIZE | OPT_NO_FRAME,
                                uid_root_window())) {
        Context_draw_rect(&ui, Rect{0, 0, w, h}, Context_get_color(&ui, COLOR_WINDOW_BG), RADIUS_WINDOW);
        build_titlebar(w);
        tb_tip_clear();
        build_toolbar(w);
        // A document still opening or building its first page keeps the screen it is opened from
        // out of the way: the home screen would flash between tabs.
        if (!tabs_doc_open()) build_home(w, h);
        tb_tip_draw(w);
        Context_end_window(&ui);
    }
    Context_end_frame(&ui);
    hud_collect();
}

void on_draw(void) {
    hud_init();
    long long now = zemui_now_us();
    // In the first frame there is no earlier start, so the frame time stays 0. The 1 second cap
    // lets hud_frame_end store it in an int.
    if (g_hud_t0) {
        long long d = now - g_hud_t0;
        g_hud_frame_us = d > 1000000 ? 1000000 : d;
    }
    g_hud_t0 = now;
    feed_input();
    int vw = zemui_view_width(), vh = zemui_view_height();
    hud_input();
    menu_dispatch();
    tut_input(vw, vh);
    bugui_input(vw, vh);
    upd_input();
    sync_window_geometry();
    persist_maybe_save(g_core.dark, g_core.win_x, g_core.win_y, g_core.win_w, g_core.win_h, now);
    tabs_sync();
    build_ui();
    // Used here purely as a save: it writes pending shapes and the settings, and the program goes
    // on running.
    if (home_sync()) on_terminate();
    zemui_clear_alpha(0, 0);
    render_commands(&ui);

    PdfArea a = page_area();
    shapes_pre();  // another document was opened since the last step: the previous one's changes first
    cvui_pre(a.x, a.y, a.w, a.h);
    tools_pre(a.x, a.y, a.w, a.h);
    // Clearing ui's mouse bits covers the toolkit; the page view is told through its own flag,
    // before PdfView_update runs.
    if (hud_blocks_input()) pv.mouse_allowed = 0;  // the inspector owns the mouse this frame
    shapes_post(a.x, a.y, a.w, a.h);
    const char* typed = zemui_input_text();
    // The search field counts only while no document is loaded, as its screen is not shown
    // otherwise. The tutorial gets keys only when no text field wants them.
    if ((!pv.loaded && home_search_focused()) || cvui_page_field_focused() || bugui_open()) {
        pv.keyboard_taken = 1;
    } else {
        tut_keys();
    }
    g_core_frames++;
    // Equality makes this a single attempt, at the sixth frame. The environment variable
    // suppresses it even when set to an empty value.
    if (g_core_frames == 6 && !g_tut_seen && !getenv("VEMORA_NO_TUTORIAL")) tut_start();
    if (!pv.keyboard_taken && pv.loaded && typed && strlen(typed) == 1) {
        int n = tabs_count(), act = tabs_active();
        // Adding n keeps the operand non-negative: with 3 tabs and tab 0 active, (3 + 0 - 1) % 3 =
        // 2 wraps to the last one; ']' on tab 2 gives 6 % 3 = 0.
        if (typed[0] == '[' && n > 1 && act >= 0) tabs_switch((n + act - 1) % n);
        if (typed[0] == ']' && n > 1 && act >= 0) tabs_switch((n + act + 1) % n);
        if (typed[0] == 'w' && act >= 0) tabs_close(act);
    }
    PdfView_update(&pv, a);
    tools_place(a.x, a.y, a.w, a.h);
    PdfView_draw(&pv, a);
    if (pv.loaded && hud_inspecting()) {
        const char* slash = strrchr(pv.path.c_str(), '/');
        // Registered after hud_collect, so the hit test prefers the viewport to toolkit nodes
        // beneath it.
        hud_mark("pdf viewport", slash ? slash + 1 : pv.path.c_str(), a.x, a.y, a.w, a.h,
                 HUD_UID(HUD_TAG_MAIN));
    }
    tools_draw(a.x, a.y, a.w, a.h);
    ss_draw(a.x, a.y, a.w, a.h);
    cvui_draw(SIDEBAR_W, a.y, a.h, ss_dirty());
    tb_tip_paint();
    tut_draw(vw, vh);
    upd_draw();
    bugui_draw(vw, vh);
    hud_frame_end();
    hud_draw();
    hud_finish();
    hud_overlay();
    // Last use of this frame's input is above; clearing earlier would hide typed text from the
    // steps that read it.
    zemui_input_clear();
    draw_window_ring();
}

// Runs in mid-session too, through home_sync, so whatever is added here must be repeatable and
// leave the modules usable.
void on_terminate(void) {
    shapes_flush();
    persist_flush(g_core.dark, g_core.win_x, g_core.win_y, g_core.win_w, g_core.win_h);
}

int main(int argc, char** argv) {
    (void)argc, (void)argv;  // the platform layer scans the command line for a PDF
    Context_init(&ui);
    App_init(&g_core);
    PdfView_init(&pv);
    g_win_chrome = zemui_platform_is_win32();
    if (g_win_chrome == 2) RADIUS_WINDOW = 0;
    for (int i = 0; i < 9; i++) g_hl_x[i] = g_hl_w[i] = 0;
    hud_init();
    hud_register_file(hud_tag_main(), "src/main");
    hud_register_file(hud_tag_chrome(), "src/chrome");
    hud_register_file(hud_tag_home(), "src/home");
    hud_register_file(hud_module_uid(HUD_TAG_BUGREPORT_UI), "src/bugreport_ui");
    hud_register_file(hud_module_uid(HUD_TAG_TOOLS), "src/tools");
    hud_register_file(hud_module_uid(HUD_TAG_TABS), "src/tabs");

    Settings saved;
    persist_load(&saved);
    if (saved.ok) {
        g_core.dark = saved.dark != 0;
        // A stored size under 320 x 240 is ignored and the defaults from App_init stay, along with
        // the default position. A negative coordinate restores the size alone.
        if (saved.win_w > 319 && saved.win_h > 239) {
            g_core.win_w = saved.win_w;
            g_core.win_h = saved.win_h;
            if (saved.win_x >= 0 && saved.win_y >= 0)
                zemui_set_initial_window_position(saved.win_x, saved.win_y);
        }
    }
    zemui_build_font_atlas(FONT_SIZE);
    // Read after the atlas is built, since the line height comes from it.
    ui.style.size_y = zemui_atlas_line_height();
    zemui_set_draw_callback(on_draw);
    zemui_set_terminate_callback(on_terminate);
    zemui_set_app_version(APP_VERSION, APP_DATE);
    // The callbacks, the window size and the corner radius must be set by now; frames start inside
    // this call.
    zemui_run("Vemora", g_core.win_w, g_core.win_h, 1, RADIUS_WINDOW);
    return 0;
}
