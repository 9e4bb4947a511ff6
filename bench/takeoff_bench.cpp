// CPU cost of the measuring layer with many measurements: the takeoff's rebuild after one edit,
// the sidebar's drawing and the measurement drawing over the page, each timed over repeated runs
// (the drawing calls only build quads here: no window, so no GPU or software rasteriser time).
//
// usage: takeoff_bench [measurements] [runs]      (default 2000 and 50)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app.h"
#include "measure.h"
#include "pageview.h"
#include "sidebar.h"
#include "takeoff.h"
#include "tools.h"
#include "zemui.h"

static double median_ms(std::vector<long long> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2] / 1000.0;
}

int main(int argc, char** argv) {
    int n = argc > 1 ? atoi(argv[1]) : 2000, runs = argc > 2 ? atoi(argv[2]) : 50;
    PdfView_init(&pv);
    pv.loaded = 1;
    pv.zoom = 280;  // an A1 sheet fitted in the default window
    pv.origin_x = 300000, pv.origin_y = 60000;
    sc_apply(4);
    // A grid of rectangles, lines and closed and open polylines over a 2384 x 1684 pt sheet, every
    // tenth area a cutout overlapping its neighbour.
    int cols = 1;
    while (cols * cols < n) cols++;
    int cw = 2384000 / cols, ch = 1684000 / cols;
    for (int i = 0; i < n; i++) {
        int x = (i % cols) * cw, y = (i / cols) * ch, neg = i % 40 == 36;
        if (i % 4 == 0) meas_add_rect(0, x + cw / 8, y + ch / 8, x + cw * 9 / 8, y + ch * 7 / 8, neg);
        if (i % 4 == 1) meas_add_line(0, x + cw / 8, y + ch / 2, x + cw * 7 / 8, y + ch / 3);
        if (i % 4 >= 2) {
            int xs[5] = {x + cw / 8, x + cw * 7 / 8, x + cw * 6 / 8, x + cw / 4, x + cw / 8};
            int ys[5] = {y + ch / 8, y + ch / 4, y + ch * 7 / 8, y + ch * 6 / 8, y + ch / 8};
            meas_add_poly(0, xs, ys, 5, i % 4 == 2, i % 4 == 2 && neg);
        }
    }
    std::vector<long long> rebuild, sidebar, shapes;
    for (int r = 0; r < runs; r++) {
        g_rc_x1[0] += 10;  // one edit
        g_sb_count = -1;
        long long t0 = zemui_now_us();
        sb_sync();
        tk_view();
        long long t1 = zemui_now_us();
        draw_sidebar(288, 48, 752);
        long long t2 = zemui_now_us();
        tools_draw(288, 48, 992, 752);
        long long t3 = zemui_now_us();
        rebuild.push_back(t1 - t0), sidebar.push_back(t2 - t1), shapes.push_back(t3 - t2);
    }
    printf(
        "%d measurements, %d runs (median ms): takeoff rebuild after an edit %.2f, sidebar drawing %.2f, "
        "measurement drawing %.2f\n",
        n, runs, median_ms(rebuild), median_ms(sidebar), median_ms(shapes));
    return 0;
}
