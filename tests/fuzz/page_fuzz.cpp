// libFuzzer target over the page geometry library: every input is opened as a document and every
// page (up to PAGES_MAX) built in line mode and in merged mode. Beyond the sanitizers' findings, a
// record, page size or snap result that is not finite or out of range, or a build past the page
// budget, aborts: that is a finding too. Built by the "fuzz" preset, run by scripts/fuzz.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "budget.h"
#include "state.h"
#include "velloid.h"

static const int PAGES_MAX = 4;

static void require(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "page_fuzz: %s\n", what);
    abort();
}

static bool sane(double v) { return std::fabs(v) <= COORD_MAX; }

static void check_page() {
    float w = velloid_page_width(), h = velloid_page_height();
    require(w > 0 && h > 0 && w <= PAGE_SIDE_MAX && h <= PAGE_SIDE_MAX, "page size");
    int n = 0;
    const VelloidInst* in = velloid_instances(&n);
    require((size_t)n <= BUDGET_PLACEMENTS, "instances past the budget");
    for (int i = 0; i < n; i++)
        for (float v : {in[i].m0, in[i].m1, in[i].m2, in[i].m3, in[i].m4, in[i].m5, in[i].x0, in[i].y0,
                        in[i].x1, in[i].y1})
            require(sane(v), "instance value");
    const VelloidInst* mg = velloid_merged(&n);
    for (int i = 0; i < n; i++)
        for (float v : {mg[i].m0, mg[i].m1, mg[i].m2, mg[i].m3, mg[i].m4, mg[i].m5})
            require(sane(v), "merged value");
    const VelloidLine* ln = velloid_lines(&n);
    require((size_t)n <= BUDGET_LINES, "line records past the budget");
    for (int i = 0; i < n; i++)
        for (float v : {ln[i].x0, ln[i].y0, ln[i].x1, ln[i].y1, ln[i].w}) require(sane(v), "line value");
    for (int i = 0, k = velloid_image_count(); i < k; i++) {
        VelloidImage im;
        require(velloid_image(i, &im) == 1, "image record");
        for (float v : {im.m0, im.m1, im.m2, im.m3, im.m4, im.m5}) require(sane(v), "image value");
    }
    const float* c = velloid_corners(&n);
    for (int i = 0; i < n; i++) require(sane(c[i]), "snap corner");
    float x = 0, y = 0;
    if (velloid_snap(w / 2, h / 2, 1e6f, &x, &y)) require(sane(x) && sane(y), "snap result");
    require(lib().cur->curves <= BUDGET_CURVES + BUDGET_CURVES / 10, "curves past the budget");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The library opens paths: one file per process, rewritten for every input.
    static std::string path = "/tmp/page_fuzz_" + std::to_string(getpid()) + ".pdf";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    velloid_set_line_mode(1);
    for (int merged = 0; merged < 2; merged++) {
        velloid_set_merged_mode(merged);
        int pages = velloid_open(path.c_str());
        for (int p = 0; p < pages && p < PAGES_MAX; p++)
            if (velloid_load_page(p) == 0) check_page();
        velloid_close();
    }
    return 0;
}
