// Cost of the measurement file with many measurements: the text, a whole autosave (text, write
// through the temporary file, flush, rename), the file step of an idle frame and of a drag frame,
// reading the file back and rebuilding the takeoff; and a 100 MB damaged file of polylines.
//
// usage: shapes_file_bench [N (default 5000)] [data folder (default: a new one under /tmp)]
// Prints medians and 95th percentiles in milliseconds (microseconds for the frame steps).
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app.h"
#include "disk.h"
#include "measure.h"
#include "pageview.h"
#include "shapes_file.h"
#include "takeoff.h"
#include "tools.h"
#include "zemui.h"

static long long now_us(void) { return zemui_now_us(); }

struct Stat {
    std::vector<double> v;
    double pct(double p) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[std::min(v.size() - 1, (size_t)(p * v.size()))];
    }
};

// The same spread as VEMORA_TOOLS_FILL: rectangles, lines, closed and open polylines in turn on a
// grid over a Letter page, every fortieth area a cutout.
static void fill(int n) {
    int w = 612000, h = 792000, cols = 1;
    while (cols * cols < n) cols++;
    int cw = w / cols, ch = h / cols;
    for (int i = 0; i < n; i++) {
        int x = (i % cols) * cw, y = (i / cols) * ch, neg = i % 40 == 36;
        switch (i % 4) {
        case 0: meas_add_rect(0, x + cw / 8, y + ch / 8, x + cw * 7 / 8, y + ch * 7 / 8, neg); break;
        case 1: meas_add_line(0, x + cw / 8, y + ch / 2, x + cw * 7 / 8, y + ch / 3); break;
        default: {
            int xs[5] = {x + cw / 8, x + cw * 7 / 8, x + cw * 6 / 8, x + cw / 4, x + cw / 8};
            int ys[5] = {y + ch / 8, y + ch / 4, y + ch * 7 / 8, y + ch * 6 / 8, y + ch / 8};
            meas_add_poly(0, xs, ys, i % 4 == 2 ? 5 : 4, i % 4 == 2, i % 4 == 2 && neg);
        }
        }
    }
    for (int i = 0; i < n / 50; i++)
        meas_add_note(0, 1000 * i, 2000, "Note " + std::to_string(i) + ", check");
}

static long long g_clock = 1000000000;

static double frame(int held) {
    SsFrame f{g_clock += 16000, held, 0, 0, 0, 0, 1000, 800};
    long long t = now_us();
    shapes_step(&f);
    return (double)(now_us() - t);
}

int main(int argc, char** argv) {
    int n = argc > 1 ? atoi(argv[1]) : 5000;
    std::string dir = argc > 2 ? argv[2] : "";
    if (dir.empty()) {
        char tmpl[] = "/tmp/shapes_file_bench_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    setenv("ZEMUI_STATE_DIR", dir.c_str(), 1);
    PdfView_init(&pv);
    pv.path = dir + "/plan.pdf";
    pv.page_count = 1;
    pv.loaded = 1;
    pv.opens = 1;
    frame(0);  // the switch to the document
    fill(n);
    frame(0);  // the first save
    std::string text = ss_format(pv.path);
    printf("%d measurements, %d notes, file %zu bytes, folder %s\n", n, n / 50, text.size(), dir.c_str());

    Stat fmt, save, idle, drag;
    for (int i = 0; i < 50; i++) {
        long long t = now_us();
        std::string s = ss_format(pv.path);
        fmt.v.push_back((now_us() - t) / 1000.0);
    }
    for (int i = 0; i < 50; i++) {
        g_rc_x1[0] += 1000;  // a change, then the frame that writes it
        int before = g_ss_writes;
        save.v.push_back(frame(0) / 1000.0);
        if (g_ss_writes != before + 1) printf("no write in save frame %d\n", i);
    }
    for (int i = 0; i < 500; i++) idle.v.push_back(frame(0));
    for (int i = 0; i < 200; i++) {
        g_pv_y[g_pl_s[0] + 1] += 100;  // a vertex dragged with the button held: no write
        drag.v.push_back(frame(1));
    }
    frame(0);
    printf("text            median %7.2f ms  p95 %7.2f ms\n", fmt.pct(.5), fmt.pct(.95));
    printf("autosave frame  median %7.2f ms  p95 %7.2f ms  max %7.2f ms\n", save.pct(.5), save.pct(.95),
           save.pct(1));
    printf("idle frame      median %7.0f us  p95 %7.0f us\n", idle.pct(.5), idle.pct(.95));
    printf("drag frame      median %7.0f us  p95 %7.0f us  (button held, nothing written)\n", drag.pct(.5),
           drag.pct(.95));

    long long t = now_us();
    tools_clear_shapes();
    ss_load(pv.path, 1);
    double load = (now_us() - t) / 1000.0;
    t = now_us();
    sb_rebuild();
    printf("read back       %7.2f ms, takeoff rebuild %7.2f ms\n", load, (now_us() - t) / 1000.0);

    std::string big = "path=/big.pdf\n";
    std::string line = "pl=0,1,4,100000,100000,300000,100000,300000,300000,100000,300000\n";
    while (big.size() < 100u * 1000 * 1000) big += line;
    tools_clear_shapes();
    t = now_us();
    SsSummary s;
    ss_parse(big, "/big.pdf", 1, &s);
    double parse = (now_us() - t) / 1000.0;
    t = now_us();
    sb_rebuild();
    printf("100 MB damaged  %7.2f ms to read (%d polylines kept, %d lines left out), takeoff %7.2f ms\n",
           parse, s.polys, s.lost, (now_us() - t) / 1000.0);
    if (argc <= 2) {
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0) return 1;
    }
    return 0;
}
