// Text rasters: PDFium renders the page's own text objects, so characters whose outlines cannot
// be trusted appear exactly as PDFium draws them (Type 3 and bitmap glyphs, fonts whose Unicode
// map is missing or malformed, ligatures), clipped and coloured as on the page.
//
// Every object on the page is switched off except the forms that hold text objects with such
// characters; each cluster of regions then switches on just its own text objects and renders its
// box into a transparent bitmap. Pixels outside the cluster's regions are cleared: there the page
// shows the same objects' other characters from their outlines.
//
// The client draws images beneath all vector content: a text raster lying on a shape filled
// before it is hidden under that shape, as images have no place in the paint order of shapes
// and lines.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <numeric>
#include <thread>
#include <unordered_set>

#include "build_scratch.h"
#include "images.h"
#include "text_raster.h"

// Regions this close (points) share an image: words of a line become one image.
static const double CLUSTER_GAP = 4.0;
// Forms are entered as deep as the walk enters them; deeper ones are switched off whole.
static const int FORM_MAX_DEPTH = 12;

static bool near_box(const TextCluster& c, const TextRegion& r, double gap) {
    return r.x0 <= c.x1 + gap && c.x0 <= r.x1 + gap && r.y0 <= c.y1 + gap && c.y0 <= r.y1 + gap;
}

static void cluster_take(TextCluster& c, const TextRegion& r, int index) {
    c.x0 = std::fmin(c.x0, r.x0), c.y0 = std::fmin(c.y0, r.y0);
    c.x1 = std::fmax(c.x1, r.x1), c.y1 = std::fmax(c.y1, r.y1);
    c.regions.push_back(index);
}

std::vector<TextCluster> text_raster_clusters(const std::vector<TextRegion>& regions, size_t cap,
                                              double gap) {
    if (cap < 1) cap = 1;
    std::vector<int> order(regions.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (regions[a].y1 != regions[b].y1) return regions[a].y1 > regions[b].y1;
        return regions[a].x0 < regions[b].x0;
    });
    std::vector<TextCluster> cl;
    std::vector<char> live;
    size_t nlive = 0;
    for (int ri : order) {
        const TextRegion& r = regions[ri];
        int into = -1;
        for (size_t k = 0; k < cl.size(); k++) {
            if (!live[k] || !near_box(cl[k], r, gap)) continue;
            if (into < 0) {
                into = (int)k;
                cluster_take(cl[k], r, ri);
                continue;
            }
            // r bridges two clusters: one cluster, so their regions stay together.
            TextCluster& d = cl[into];
            d.x0 = std::fmin(d.x0, cl[k].x0), d.y0 = std::fmin(d.y0, cl[k].y0);
            d.x1 = std::fmax(d.x1, cl[k].x1), d.y1 = std::fmax(d.y1, cl[k].y1);
            d.regions.insert(d.regions.end(), cl[k].regions.begin(), cl[k].regions.end());
            std::vector<int>().swap(cl[k].regions);
            live[k] = 0;
            nlive--;
        }
        if (into >= 0) continue;
        if (nlive < cap) {
            cl.push_back(TextCluster{r.x0, r.y0, r.x1, r.y1, {ri}});
            live.push_back(1);
            nlive++;
            continue;
        }
        size_t best = 0;
        double bestGrow = INFINITY;
        for (size_t k = 0; k < cl.size(); k++) {
            if (!live[k]) continue;
            const TextCluster& c = cl[k];
            double grow = (std::fmax(c.x1, r.x1) - std::fmin(c.x0, r.x0)) *
                              (std::fmax(c.y1, r.y1) - std::fmin(c.y0, r.y0)) -
                          (c.x1 - c.x0) * (c.y1 - c.y0);
            if (grow < bestGrow) bestGrow = grow, best = k;
        }
        cluster_take(cl[best], r, ri);
    }
    std::vector<TextCluster> out;
    for (size_t k = 0; k < cl.size(); k++)
        if (live[k]) out.push_back(std::move(cl[k]));
    return out;
}

// Switches off obj unless it is or holds an owner; forms holding owners stay on with everything
// else inside them off. Switched-off objects are appended to off. True when obj holds an owner.
static bool switch_off(FPDF_PAGEOBJECT obj, int depth, const std::unordered_set<FPDF_PAGEOBJECT>& owners,
                       std::vector<FPDF_PAGEOBJECT>& off) {
    if (owners.count(obj)) return true;
    if (FPDFPageObj_GetType(obj) == FPDF_PAGEOBJ_FORM && depth <= FORM_MAX_DEPTH) {
        size_t mark = off.size();
        bool holds = false;
        int n = FPDFFormObj_CountObjects(obj);
        for (int i = 0; i < n; i++) {
            FPDF_PAGEOBJECT child = FPDFFormObj_GetObject(obj, (unsigned long)i);
            if (child) holds = switch_off(child, depth + 1, owners, off) || holds;
        }
        if (holds) return true;
        // Nothing of ours inside: the form goes off as a whole.
        for (size_t k = mark; k < off.size(); k++) FPDFPageObj_SetIsActive(off[k], 1);
        off.resize(mark);
    }
    if (FPDFPageObj_SetIsActive(obj, 0)) off.push_back(obj);
    return false;
}

// Clears every pixel of the W x H BGRA pixels outside the cluster's regions and premultiplies the
// rest; false when nothing inked is left. The regions' edges cut the rows into runs of rows that
// keep the same spans, so each run's spans are worked out once.
static bool keep_regions(uint8_t* px, int w, int h, const TextCluster& c,
                         const std::vector<TextRegion>& regions, double scale) {
    struct Span {
        int x0, x1, y0, y1;
    };
    std::vector<Span> spans;
    std::vector<int> cuts = {0, h};
    for (int ri : c.regions) {
        const TextRegion& r = regions[ri];
        Span k{std::max(0, (int)std::floor((r.x0 - c.x0) * scale)),
               std::min(w, (int)std::ceil((r.x1 - c.x0) * scale)),
               std::max(0, (int)std::floor((c.y1 - r.y1) * scale)),
               std::min(h, (int)std::ceil((c.y1 - r.y0) * scale))};
        if (k.x1 <= k.x0 || k.y1 <= k.y0) continue;
        spans.push_back(k);
        cuts.push_back(k.y0);
        cuts.push_back(k.y1);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    bool inked = false;
    std::vector<std::pair<int, int>> keep;
    size_t row = (size_t)w * 4;
    for (size_t b = 0; b + 1 < cuts.size(); b++) {
        int y0 = cuts[b], y1 = cuts[b + 1];
        keep.clear();
        for (const Span& k : spans)
            if (k.y0 <= y0 && y1 <= k.y1) keep.push_back({k.x0, k.x1});
        std::sort(keep.begin(), keep.end());
        for (int y = y0; y < y1; y++) {
            uint8_t* p = px + row * y;
            int x = 0;  // pixels before x are done
            for (const auto& [k0, k1] : keep) {
                if (k1 <= x) continue;
                int from = std::max(k0, x);
                memset(p + (size_t)x * 4, 0, (size_t)(from - x) * 4);
                image_premultiply_row(p + (size_t)from * 4, p + (size_t)from * 4, k1 - from);
                for (int i = from; i < k1 && !inked; i++) inked = p[(size_t)i * 4 + 3] != 0;
                x = k1;
            }
            memset(p + (size_t)x * 4, 0, (size_t)(w - x) * 4);
        }
    }
    return inked;
}

// One cluster's box drawn by PDFium at sc pixels a point (the cluster's objects switched on).
struct Raster {
    PixelBytes px;
    int w = 0, h = 0;
    double scale = 0;
    double ms = 0;  // PDFium's time
};

// Cleared pixels for the cluster's box at sc pixels a point; none (w = 0) when the box has no
// pixel, is too large for an image, or memory is short.
static Raster raster_cleared(const TextCluster& c, double sc) {
    Raster r;
    double w = c.x1 - c.x0, h = c.y1 - c.y0;
    int W = (int)std::ceil(w * sc - 1e-6), H = (int)std::ceil(h * sc - 1e-6);
    if (!(sc > 0) || W < 1 || H < 1 || W > IMAGE_MAX_SIDE || H > IMAGE_MAX_SIDE) return r;
    try {
        r.px.assign((size_t)W * H * 4, 0);
    } catch (const std::bad_alloc&) {
        return r;
    }
    r.w = W, r.h = H, r.scale = sc;
    return r;
}

// PDFium draws into the raster's own cleared pixels, which the image record then takes over.
static void raster_draw(BuildScratch& s, const TextCluster& c, Raster& r) {
    if (r.w < 1) return;
    FPDF_BITMAP bmp = FPDFBitmap_CreateEx(r.w, r.h, FPDFBitmap_BGRA, r.px.data(), r.w * 4);
    if (!bmp) {
        r = Raster{};
        return;
    }
    // The displayed page at one pixel a point, y down, to the bitmap of the cluster's box.
    double sc = r.scale;
    FS_MATRIX m = {(float)sc, 0, 0, (float)sc, (float)(-c.x0 * sc), (float)((c.y1 - s.pageH) * sc)};
    FS_RECTF clip = {0, 0, (float)r.w, (float)r.h};
    auto t0 = std::chrono::steady_clock::now();
    FPDF_RenderPageBitmapWithMatrix(bmp, s.page, &m, &clip, 0);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    FPDFBitmap_Destroy(bmp);
}

static Raster render_cluster(BuildScratch& s, const TextCluster& c, double sc) {
    Raster r = raster_cleared(c, sc);
    raster_draw(s, c, r);
    return r;
}

double text_raster_scale(double full, double probe, double probe_ms, double left_ms) {
    if (!(probe > 0) || !(full > probe)) return probe;
    double ratio = full / probe;
    if (probe_ms * ratio * ratio <= left_ms) return full;
    // The cost grows with the pixels, the square of the scale.
    double fits = probe_ms > 0 && left_ms > 0 ? probe * std::sqrt(left_ms / probe_ms) : probe;
    return fits >= probe * 1.25 ? std::fmin(fits, full) : probe;
}

// The work around PDFium's drawing: each cluster's pixels cleared ahead of it, and the regions'
// pixels kept (and premultiplied) once it is drawn. With a second core and a million pixels or
// more, a thread of its own does it while PDFium draws the next cluster on the build's thread: on
// a page of Type 3 text it was half the rasters' time.
struct RasterLine {
    const std::vector<TextCluster>* clusters = nullptr;
    const std::vector<TextRegion>* regions = nullptr;
    std::vector<Raster> rasters;  // by cluster
    std::vector<double> scales;   // each cluster's scale; 0: drawn at a probe scale first, not cleared ahead
    std::vector<char> inked;      // the cluster's kept pixels show something
    std::mutex lock;
    std::condition_variable moved;
    size_t cleared = 0, drawn = 0;  // clusters so far (cleared by the helper, drawn by PDFium)
};

static void raster_clear_one(RasterLine& L, size_t k) {
    if (L.scales[k] > 0) L.rasters[k] = raster_cleared((*L.clusters)[k], L.scales[k]);
}

static void raster_keep_one(RasterLine& L, size_t k) {
    Raster& r = L.rasters[k];
    L.inked[k] = r.w > 0 && keep_regions(r.px.data(), r.w, r.h, (*L.clusters)[k], *L.regions, r.scale);
}

static void raster_helper_run(RasterLine* L) {
    const size_t n = L->clusters->size();
    size_t cleared = 0, kept = 0;
    for (;;) {
        size_t drawn;
        {
            std::unique_lock<std::mutex> l(L->lock);
            // Asleep only when the next cluster to keep is still being drawn and nothing waits
            // to be cleared.
            L->moved.wait(l, [&] { return cleared < n || L->drawn > kept || kept == n; });
            drawn = L->drawn;
        }
        if (kept == n) return;
        // Clearing comes first when PDFium is about to need the buffer; otherwise drawn clusters
        // are kept first, while their pixels are warm, and clearing runs ahead when none is left.
        if (cleared < n && (cleared <= drawn + 1 || kept >= drawn)) {
            raster_clear_one(*L, cleared);
            {
                std::lock_guard<std::mutex> l(L->lock);
                L->cleared = ++cleared;
            }
            L->moved.notify_all();
            continue;
        }
        if (kept < drawn) raster_keep_one(*L, kept++);
    }
}

void text_raster_build(BuildScratch& s) {
    if (s.textRegions.empty() || !s.doc || !s.page) return;
    const std::vector<TextRegion>& regions = s.textRegions;
    size_t room = s.images.size() < (size_t)PAGE_MAX_IMAGES ? PAGE_MAX_IMAGES - s.images.size() : 1;
    size_t cap = std::min(room, TEXT_RASTER_IMAGES);
    std::vector<TextCluster> clusters = text_raster_clusters(regions, cap, CLUSTER_GAP);
    double area = 0;
    for (const TextCluster& c : clusters) area += (c.x1 - c.x0) * (c.y1 - c.y0);
    double scale = TEXT_RASTER_SCALE;
    if (area * scale * scale > (double)TEXT_RASTER_PIXELS)
        scale = std::sqrt((double)TEXT_RASTER_PIXELS / area);

    std::unordered_set<FPDF_PAGEOBJECT> owners;
    for (const TextRegion& r : regions) owners.insert(r.obj);
    std::vector<FPDF_PAGEOBJECT> off;
    int n = FPDFPage_CountObjects(s.page);
    for (int i = 0; i < n; i++) {
        FPDF_PAGEOBJECT obj = FPDFPage_GetObject(s.page, i);
        if (obj) switch_off(obj, 0, owners, off);
    }
    for (FPDF_PAGEOBJECT o : owners)
        if (FPDFPageObj_SetIsActive(o, 0)) off.push_back(o);

    RasterLine line;
    line.clusters = &clusters;
    line.regions = &regions;
    line.rasters.resize(clusters.size());
    line.scales.assign(clusters.size(), 0);
    line.inked.assign(clusters.size(), 0);
    for (size_t k = 0; k < clusters.size(); k++) {
        const TextCluster& c = clusters[k];
        double w = c.x1 - c.x0, h = c.y1 - c.y0;
        double sc = std::fmin(scale, std::fmin(IMAGE_MAX_SIDE / w, IMAGE_MAX_SIDE / h));
        if (w * sc * h * sc < (double)TEXT_RASTER_PROBE_PIXELS) line.scales[k] = sc;
    }
    double cleared = 0;  // pixels a helper would clear and keep
    for (size_t k = 0; k < clusters.size(); k++) {
        const TextCluster& c = clusters[k];
        cleared += (c.x1 - c.x0) * (c.y1 - c.y0) * line.scales[k] * line.scales[k];
    }
    std::thread helper;
    if (std::thread::hardware_concurrency() >= 2 && clusters.size() > 1 &&
        cleared >= TEXT_RASTER_HELPER_PIXELS) {
        try {
            helper = std::thread(raster_helper_run, &line);
        } catch (...) {
            // no thread: each cluster is cleared and kept here
        }
    }

    std::vector<FPDF_PAGEOBJECT> mine;
    double spent = 0;  // milliseconds PDFium took for this page's rasters so far
    for (size_t k = 0; k < clusters.size(); k++) {
        const TextCluster& c = clusters[k];
        double w = c.x1 - c.x0, h = c.y1 - c.y0;
        double sc = std::fmin(scale, std::fmin(IMAGE_MAX_SIDE / w, IMAGE_MAX_SIDE / h));
        if (helper.joinable()) {
            std::unique_lock<std::mutex> l(line.lock);
            line.moved.wait(l, [&] { return line.cleared > k; });
        } else {
            raster_clear_one(line, k);
        }
        Raster& r = line.rasters[k];
        if (!(sc > 0) || std::ceil(w * sc - 1e-6) < 1 || std::ceil(h * sc - 1e-6) < 1) {
            r = Raster{};
        } else {
            mine.clear();
            for (int ri : c.regions) mine.push_back(regions[ri].obj);
            std::sort(mine.begin(), mine.end());
            mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
            for (FPDF_PAGEOBJECT o : mine) FPDFPageObj_SetIsActive(o, 1);
            double left = TEXT_RASTER_MS - spent;
            if (line.scales[k] == 0 || spent > TEXT_RASTER_MS / 2) {
                // A quarter of the scale first: it shows what the whole would cost.
                double probe = sc / TEXT_RASTER_PROBE_SHRINK;
                r = render_cluster(s, c, probe);
                spent += r.ms;
                double chosen = text_raster_scale(sc, probe, r.ms, left);
                if (chosen > probe) {
                    r = render_cluster(s, c, chosen);
                    spent += r.ms;
                }
            } else {
                raster_draw(s, c, r);
                spent += r.ms;
            }
            for (FPDF_PAGEOBJECT o : mine) FPDFPageObj_SetIsActive(o, 0);
        }
        if (helper.joinable()) {
            {
                std::lock_guard<std::mutex> l(line.lock);
                line.drawn = k + 1;
            }
            line.moved.notify_all();
        } else {
            raster_keep_one(line, k);
        }
    }
    if (helper.joinable()) helper.join();
    for (size_t k = 0; k < clusters.size(); k++) {
        Raster& r = line.rasters[k];
        if (!line.inked[k]) continue;
        const TextCluster& c = clusters[k];
        Mat place{r.w / r.scale, 0, 0, r.h / r.scale, c.x0, c.y1 - r.h / r.scale};
        images_add_pixels(s, std::move(r.px), r.w, r.h, place);
    }
    for (FPDF_PAGEOBJECT o : off) FPDFPageObj_SetIsActive(o, 1);
}
