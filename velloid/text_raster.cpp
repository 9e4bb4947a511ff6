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
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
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

static Raster render_cluster(BuildScratch& s, const TextCluster& c, double sc) {
    Raster r;
    double w = c.x1 - c.x0, h = c.y1 - c.y0;
    int W = (int)std::ceil(w * sc - 1e-6), H = (int)std::ceil(h * sc - 1e-6);
    if (!(sc > 0) || W < 1 || H < 1 || W > IMAGE_MAX_SIDE || H > IMAGE_MAX_SIDE) return r;
    // PDFium draws into our own cleared pixels, which the image record then takes over.
    try {
        r.px.assign((size_t)W * H * 4, 0);
    } catch (const std::bad_alloc&) {
        return r;
    }
    FPDF_BITMAP bmp = FPDFBitmap_CreateEx(W, H, FPDFBitmap_BGRA, r.px.data(), W * 4);
    if (!bmp) return Raster{};
    // The displayed page at one pixel a point, y down, to the bitmap of the cluster's box.
    FS_MATRIX m = {(float)sc, 0, 0, (float)sc, (float)(-c.x0 * sc), (float)((c.y1 - s.pageH) * sc)};
    FS_RECTF clip = {0, 0, (float)W, (float)H};
    auto t0 = std::chrono::steady_clock::now();
    FPDF_RenderPageBitmapWithMatrix(bmp, s.page, &m, &clip, 0);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    FPDFBitmap_Destroy(bmp);
    r.w = W, r.h = H, r.scale = sc;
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

    std::vector<FPDF_PAGEOBJECT> mine;
    double spent = 0;  // milliseconds PDFium took for this page's rasters so far
    for (const TextCluster& c : clusters) {
        double w = c.x1 - c.x0, h = c.y1 - c.y0;
        double sc = std::fmin(scale, std::fmin(IMAGE_MAX_SIDE / w, IMAGE_MAX_SIDE / h));
        if (!(sc > 0) || std::ceil(w * sc - 1e-6) < 1 || std::ceil(h * sc - 1e-6) < 1) continue;
        mine.clear();
        for (int ri : c.regions) mine.push_back(regions[ri].obj);
        std::sort(mine.begin(), mine.end());
        mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
        for (FPDF_PAGEOBJECT o : mine) FPDFPageObj_SetIsActive(o, 1);
        Raster r;
        double left = TEXT_RASTER_MS - spent;
        double full = w * sc * h * sc;
        if (full >= (double)TEXT_RASTER_PROBE_PIXELS || spent > TEXT_RASTER_MS / 2) {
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
            r = render_cluster(s, c, sc);
            spent += r.ms;
        }
        for (FPDF_PAGEOBJECT o : mine) FPDFPageObj_SetIsActive(o, 0);
        if (r.w > 0 && keep_regions(r.px.data(), r.w, r.h, c, regions, r.scale)) {
            Mat place{r.w / r.scale, 0, 0, r.h / r.scale, c.x0, c.y1 - r.h / r.scale};
            images_add_pixels(s, std::move(r.px), r.w, r.h, place);
        }
    }
    for (FPDF_PAGEOBJECT o : off) FPDFPageObj_SetIsActive(o, 1);
}
