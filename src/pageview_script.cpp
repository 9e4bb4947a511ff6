// Scripted use of the page view: the automation switches (VEMORA_PAGE, VEMORA_SHOT, VEMORA_ZOOM,
// VEMORA_ZOOM_STRETCH, VEMORA_PAN, VEMORA_WALK) and the three-phase VEMORA_BENCH run, driven by
// the page view's frame counter so every run of a script is the same sequence of views.
#include "pageview_script.h"

#include <cstdio>
#include <cstdlib>

#include "zemui.h"

static int pv_bench_prev_us_valid = 0;
static long long pv_bench_prev_us = 0;
// The page step in flight: the page asked for, the frame and time it was asked at.
static int pv_flip_page = -1, pv_flip_frame;
static long long pv_flip_us;

// "B flip PAGE FRAMES US": the page asked for in frame F was shown FRAMES frames later (0: in
// the frame that asked), US microseconds after the request.
static void flip_track(PdfView* v, int f) {
    if (pv_flip_page < 0 || v->pending_page >= 0 || v->page != pv_flip_page) return;
    printf("B flip %d %d %lld\n", pv_flip_page, f - pv_flip_frame, zemui_now_us() - pv_flip_us);
    pv_flip_page = -1;
}

// frame: the frame counter before this frame's increment.
static void pan_script(PdfView* v, int frame) {
    int back = ((frame + 1) / 90) % 2 == 1;
    v->origin_x += (back ? -6 : 6) * 1000;
    v->origin_y += (back ? -3 : 3) * 1000;
    zemui_invalidate();
}

void PdfView_bench(PdfView* v, PdfArea a) {
    if (!getenv("VEMORA_BENCH") || !v->loaded) return;
    int f = v->frames;
    long long now = zemui_now_us();
    long long dt = pv_bench_prev_us_valid ? now - pv_bench_prev_us : -1;
    pv_bench_prev_us = now;
    pv_bench_prev_us_valid = 1;
    zemui_invalidate();
    int phase = 0;
    if (f >= 40 && f < 400) {
        phase = 1;
        pan_script(v, f);
    } else if (f >= 400 && f < 760) {
        phase = 2;
        if (f % 6 == 0) PdfView_zoom_smooth(v, a.x + a.w / 3, a.y + a.h / 3, f < 580 ? 1150 : 870);
    } else if (f >= 760 && f < 1360) {
        phase = 3;
        if (f == 760) PdfView_fit(v, a);
        flip_track(v, f);  // a step asked for earlier and shown since
        if (f % 20 == 0) {
            pv_flip_page = (v->page + 1) % v->page_count, pv_flip_frame = f, pv_flip_us = now;
            PdfView_load_page(v, pv_flip_page, a);
            flip_track(v, f);
        }
    } else if (f == 1360) {
        printf("B done\n");
        fflush(stdout);
        zemui_window_close();
    }
    if (phase && dt >= 0) printf("B %d %lld\n", phase, dt);
    // VEMORA_BENCH_AB: the measuring tools leave their stored shapes out of every frame they see
    // an odd frame count in (the frame just timed, when f is odd).
    static const char* ab = getenv("VEMORA_BENCH_AB");
    if (ab && phase && dt >= 0) printf("BA %d %d %lld\n", phase, f & 1, dt);
}

void PdfView_script(PdfView* v, PdfArea a) {
    // The scripts count frames from the first page shown, however long its build takes.
    if (PdfView_loading(v)) {
        PdfView_poll_pending(v);
        return;
    }
    int f = v->frames;
    if (getenv("VEMORA_PAGE") && f == 1 && v->loaded) PdfView_load_now(v, atoi(getenv("VEMORA_PAGE")), a);
    if (getenv("VEMORA_SHOT") && !getenv("VEMORA_ZOOM") && f == 20) PdfView_fit(v, a);
    PdfView_poll_pending(v);
    PdfView_bench(v, a);
    if (getenv("VEMORA_ZOOM") && f == 20) PdfView_zoom_at(v, a.x + a.w / 3, a.y + a.h / 5, 8000);
    if (getenv("VEMORA_ZOOM_STRETCH") && (f == 38 || f == 39))
        PdfView_zoom_at(v, a.x + a.w / 3, a.y + a.h / 3, atoi(getenv("VEMORA_ZOOM_STRETCH")));
    v->frames++;
    if (getenv("VEMORA_SHOT") && f == 39) zemui_request_screenshot();
    // The script counts frames, and the loop stops drawing 2 s after the last input: on a slow
    // machine or a heavy page that came before frame 39, and the screenshot never happened.
    bool scripted = getenv("VEMORA_SHOT") || getenv("VEMORA_ZOOM") || getenv("VEMORA_ZOOM_STRETCH") ||
                    getenv("VEMORA_PAGE");
    if (scripted && f < 40) zemui_invalidate();
    if (getenv("VEMORA_PAN") && f >= 40 && v->loaded) pan_script(v, f);
    if (getenv("VEMORA_WALK") && v->loaded) {
        if (v->frames % 30 == 0) PdfView_load_page(v, (v->page + 1) % v->page_count, a);
        zemui_invalidate();
    }
}
