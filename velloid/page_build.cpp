// Building one page: load, walk, band jobs, atlas packing, instances, line groups, statistics,
// texture copies and publication as a Built record. Runs under the document lock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include "budget.h"
#include "build_scratch.h"
#include "clip_stage.h"
#include "dashes.h"
#include "glyphs.h"
#include "images.h"
#include "lines.h"
#include "page_build.h"
#include "paths.h"
#include "render_guard.h"
#include "shape_queue.h"
#include "state.h"
#include "text_raster.h"
#include "walk.h"

static const uint32_t ATLAS_WIDTH = 8192;
// Curves from which the atlas's share runs on a thread of its own beside the text rasters.
static const uint64_t ATLAS_BESIDE_MIN_CURVES = 16384;

void BuildScratch::clear() {
    doc = nullptr;
    page = nullptr;
    text = nullptr;
    lineMode = false;
    imagesPlain = false;
    chars.clear();
    textIndex.clear();
    glyphs.clear();
    glyphsUnsure = false;
    glyphIndex.clear();
    fontOrder.clear();
    textRegions.clear();
    band_feed_finish(bandFeed);  // before the atlas it bands into goes
    shape_queue_clear(queue);
    atlas.reset();
    insts.clear();
    images.clear();
    imagePixels = 0;
    imageShare.clear();
    std::vector<uint8_t>().swap(imageRaw);
    docImages = nullptr;
    corners.clear();
    edges.clear();
    lines.clear();
    linePaintPos.clear();
    dashCands.clear();
    clips = ClipCache();
    clip = nullptr;
    pageMat = Mat();
    pageW = pageH = 0;
    nLines = nFills = nStrokes = nGlyphs = nShadings = nEvenOdd = 0;
    dashBudget = DASH_PAGE_MAX;
    segmentsLeft = BUDGET_SEGMENTS;
    left = BudgetCounts();
    times = BuildTimes();
}

double build_now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The atlas packs straight into 4096-aligned memory padded to whole 4096-byte blocks, tail
// zeroed: the page takes it over as it is.
static AlignedBuf take_texture(slughorn::TextureMemory&& t, size_t* outBytes) {
    *outBytes = t.data ? t.bytes : 0;
    return AlignedBuf(t.data.release());
}

// The displayed page box, as PDFium computes it: the crop box (corners in any order) cut to the
// media box; a missing or empty crop box shows the media box, a missing or empty media box is US
// Letter. A crop box larger than the media box shows only the media box, so the page size and
// every page coordinate agree with PDFium's render and with the tile back end. PDFium's own size
// stays the reference should the two ever differ.
static void page_box(FPDF_PAGE page, double box[4]) {
    double media[4] = {0, 0, 612, 792};
    float l, b, r, t;
    if (FPDFPage_GetMediaBox(page, &l, &b, &r, &t)) {
        double m[4] = {std::fmin(l, r), std::fmin(b, t), std::fmax(l, r), std::fmax(b, t)};
        if (m[2] > m[0] && m[3] > m[1]) std::copy(m, m + 4, media);
    }
    std::copy(media, media + 4, box);
    if (FPDFPage_GetCropBox(page, &l, &b, &r, &t)) {
        double c[4] = {std::fmin(l, r), std::fmin(b, t), std::fmax(l, r), std::fmax(b, t)};
        if (c[2] > c[0] && c[3] > c[1]) {
            box[0] = std::fmax(c[0], media[0]), box[1] = std::fmax(c[1], media[1]);
            box[2] = std::fmax(box[0], std::fmin(c[2], media[2]));
            box[3] = std::fmax(box[1], std::fmin(c[3], media[3]));
        }
    }
    bool turned = FPDFPage_GetRotation(page) % 2 == 1;
    double w = turned ? FPDF_GetPageHeightF(page) : FPDF_GetPageWidthF(page);
    double h = turned ? FPDF_GetPageWidthF(page) : FPDF_GetPageHeightF(page);
    if (std::isfinite(w) && std::isfinite(h) &&
        (std::fabs(box[2] - box[0] - w) > 0.01 || std::fabs(box[3] - box[1] - h) > 0.01)) {
        box[2] = box[0] + w;
        box[3] = box[1] + h;
    }
}

static Mat page_matrix(int rot, float x0, float y0, float W, float H, float* dw, float* dh) {
    Mat m;
    switch (rot) {
    case 1:
        m = {0, -1, 1, 0, -(double)y0, (double)W + x0};
        *dw = H, *dh = W;
        break;
    case 2:
        m = {-1, 0, 0, -1, (double)W + x0, (double)H + y0};
        *dw = W, *dh = H;
        break;
    case 3:
        m = {0, 1, -1, 0, (double)H + y0, -(double)x0};
        *dw = H, *dh = W;
        break;
    default:
        m = {1, 0, 0, 1, -(double)x0, -(double)y0};
        *dw = W, *dh = H;
        break;
    }
    return m;
}

static VelloidInst inst_from(const Pending& pd, const slughorn::Atlas::ShapeBuild& sh) {
    VelloidInst in{};
    in.m0 = (float)pd.m.a;
    in.m1 = (float)pd.m.b;
    in.m2 = (float)pd.m.c;
    in.m3 = (float)pd.m.d;
    in.m4 = (float)pd.m.e;
    in.m5 = (float)pd.m.f;
    in.x0 = sh.metrics.minX;
    in.y0 = sh.metrics.maxY - sh.metrics.height;
    in.x1 = sh.metrics.minX + sh.metrics.width;
    in.y1 = sh.metrics.maxY;
    in.bsx = sh.bandScaleX;
    in.bsy = sh.bandScaleY;
    in.box = sh.bandOffsetX;
    in.boy = sh.bandOffsetY;
    in.tx = sh.bandLocX;
    in.ty = sh.bandLocY;
    in.mx = sh.bandMaxX;
    in.my = sh.bandMaxY;
    in.color = pd.color;
    in.pad = 0;
    return in;
}

// [Last line of defence] Whatever the stages let through, no record leaves the build with a
// number that is not finite or is absurd (budget.h): such records are dropped and counted.

static bool all_sane(std::initializer_list<double> v) {
    for (double x : v)
        if (!budget_sane(x)) return false;
    return true;
}

static bool inst_sane(const VelloidInst& in) {
    if (!all_sane({in.m0, in.m1, in.m2, in.m3, in.m4, in.m5, in.x0, in.y0, in.x1, in.y1}) ||
        !std::isfinite(in.bsx) || !std::isfinite(in.bsy) || !std::isfinite(in.box) || !std::isfinite(in.boy))
        return false;
    for (int k = 0; k < 4; k++) {  // the placed box
        double x = k & 1 ? in.x1 : in.x0, y = k & 2 ? in.y1 : in.y0;
        if (!all_sane({in.m0 * x + in.m2 * y + in.m4, in.m1 * x + in.m3 * y + in.m5})) return false;
    }
    return true;
}

// Before the line groups are made: each record goes with its paint position.
static void lines_keep_sane(BuildScratch& s) {
    size_t k = 0;
    for (size_t i = 0; i < s.lines.size(); i++) {
        const VelloidLine& l = s.lines[i];
        if (!all_sane({l.x0, l.y0, l.x1, l.y1, l.w})) {
            s.left.nonFinite++;
            s.nLines--;
            continue;
        }
        s.lines[k] = l;
        s.linePaintPos[k++] = s.linePaintPos[i];
    }
    s.lines.resize(k);
    s.linePaintPos.resize(k);
}

static void images_keep_sane(std::vector<ImgData>& images, BudgetCounts& left) {
    size_t before = images.size();
    images.erase(std::remove_if(images.begin(), images.end(),
                                [](const ImgData& im) {
                                    const VelloidImage& r = im.rec;
                                    return !all_sane({r.m0, r.m1, r.m2, r.m3, r.m4, r.m5, r.m0 + r.m2 + r.m4,
                                                      r.m1 + r.m3 + r.m5});
                                }),
                 images.end());
    left.nonFinite += (int)(before - images.size());
}

static void corners_keep_sane(std::vector<float>& c, BudgetCounts& left) {
    size_t k = 0;
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
        if (!all_sane({c[i], c[i + 1]})) {
            left.nonFinite++;
            continue;
        }
        c[k++] = c[i], c[k++] = c[i + 1];
    }
    c.resize(k);
}

// The walk's device for a page build: every callback writes the scratch it is handed. Paths clip
// their outlines as they make them; text and images are clipped once their stage has run.
static void build_path(void* ctx, FPDF_PAGEOBJECT obj, const Mat& m, const Clip& clip) {
    BuildScratch& s = *(BuildScratch*)ctx;
    double t = build_now_ms();
    s.clip = clip_is_none(clip) ? nullptr : &clip;
    paths_process(s, obj, m);
    s.clip = nullptr;
    s.times.paths += build_now_ms() - t;
}
static void build_image(void* ctx, FPDF_PAGEOBJECT obj, const Mat& m, const Clip& clip) {
    BuildScratch& s = *(BuildScratch*)ctx;
    double t = build_now_ms();
    size_t from = s.images.size();
    images_process(s, obj, m);
    if (!clip_is_none(clip)) clip_stage_images(s, clip, from);
    s.times.images += build_now_ms() - t;
}
static void build_text(void* ctx, FPDF_PAGEOBJECT obj, const Clip& clip) {
    BuildScratch& s = *(BuildScratch*)ctx;
    double t = build_now_ms();
    if (clip_is_none(clip)) {
        glyphs_process(s, obj);
    } else {
        strokes_flush(s.queue);  // so that only this object's characters follow `from`
        size_t from = s.queue.pending.size();
        glyphs_process(s, obj);
        clip_stage_placements(s, clip, from);
    }
    s.times.glyphs += build_now_ms() - t;
}
static void build_shading(void* ctx, FPDF_PAGEOBJECT) { ((BuildScratch*)ctx)->nShadings++; }

// The page's shapes into the atlas and out as the page's instance records and textures: band
// jobs, packing, instances, line groups, the textures taken over and the atlas freed. Out of
// memory while banding or packing leaves outOfMemory set (the page then fails to load rather than
// show without the shapes memory did not hold); an atlas that refuses its shapes for any other
// reason leaves the rest of the page.
struct AtlasPart {
    bool outOfMemory = false;
    double ms = 0;  // all of it
};

static void atlas_part_steps(BuildScratch& s, AtlasPart& part, Built& b) {
    double t0 = build_now_ms();
    if (!band_feed_finish(s.bandFeed)) {
        part.outOfMemory = true;
        return;
    }
    double t1 = build_now_ms();
    bool packed = false;
    if (!s.queue.pending.empty()) {
        try {
            s.atlas->build();
            packed = true;
        } catch (const std::bad_alloc&) {
            part.outOfMemory = true;
            return;
        } catch (const std::exception& e) {
            fprintf(stderr, "[velloid] atlas build failed: %s\n", e.what());
            s.queue.pending.clear();
        }
    }
    double t2 = build_now_ms();
    std::vector<uint32_t> precedes(s.queue.pending.size());
    for (size_t i = 0; i < s.queue.pending.size(); i++) {
        precedes[i] = (uint32_t)s.insts.size();
        const slughorn::Atlas::ShapeBuild* sh = s.atlas->findShape(s.queue.pending[i].key);
        if (sh && sh->metrics.width > 1e-7f && sh->metrics.height > 1e-7f) {
            VelloidInst in = inst_from(s.queue.pending[i], *sh);
            if (inst_sane(in))
                s.insts.push_back(in);
            else
                s.left.nonFinite++;
        }
    }
    lines_keep_sane(s);
    lines_build_groups(s.linePaintPos, precedes, (uint32_t)s.insts.size(), b.groups);
    s.insts.shrink_to_fit();
    s.lines.shrink_to_fit();
    b.groups.shrink_to_fit();
    double t3 = build_now_ms();

    slughorn::Atlas& a = *s.atlas;
    if (packed) {
        b.curves = a.packedCurveCount();
        b.curveTexelsUsed = a.curveTexelsUsed();
        b.bandTexelsUsed = a.bandTexelsUsed();
    }
    if (packed && !s.insts.empty()) {
        b.curveTex = take_texture(a.takeCurveTexture(), &b.curveBytes);
        if (b.curveTex) b.curveW = (int)a.width(), b.curveH = (int)a.curveTextureHeight();
        b.bandTex = take_texture(a.takeBandTexture(), &b.bandBytes);
        if (b.bandTex) b.bandW = (int)a.width(), b.bandH = (int)a.bandTextureHeight();
    }
    double t4 = build_now_ms();
    s.atlas.reset();
    double t5 = build_now_ms();
    b.bandMs = t1 - t0;
    b.packMs = t2 - t1;
    b.instsMs = t3 - t2;
    s.times.copy = t4 - t3;
    s.times.atlasFree = t5 - t4;
    part.ms = t5 - t0;
}

static void atlas_part_run(BuildScratch& s, AtlasPart& part, Built& b) {
    try {
        atlas_part_steps(s, part, b);
    } catch (const std::bad_alloc&) {
        part.outOfMemory = true;
    }
}

BuiltRef page_build(int index) {
    LibState& L = lib();
    BuildScratch& s = L.scratch;
    double t0 = build_now_ms();
    s.clear();
    if (!L.doc) return nullptr;
    s.doc = L.doc;
    s.docImages = &L.images;
    s.lineMode = L.lineMode;
    s.imagesPlain = L.imagesPlain;
    s.page = FPDF_LoadPage(L.doc, index);
    if (!s.page) return nullptr;

    double box[4];
    page_box(s.page, box);
    int rot = FPDFPage_GetRotation(s.page);
    s.pageMat = page_matrix(rot, (float)box[0], (float)box[1], (float)(box[2] - box[0]),
                            (float)(box[3] - box[1]), &s.pageW, &s.pageH);
    // A page of no size, or of one beyond numbers, cannot be drawn or measured: it fails to load.
    if (!(s.pageW > 0 && s.pageH > 0 && s.pageW <= PAGE_SIDE_MAX && s.pageH <= PAGE_SIDE_MAX) ||
        !budget_sane_matrix(s.pageMat)) {
        FPDF_ClosePage(s.page);
        s.clear();
        return nullptr;
    }

    render_guard(s.page);  // before the text rasters ask PDFium to render the page
    s.atlas = std::make_unique<slughorn::Atlas>(ATLAS_WIDTH);
    band_feed_start(s.bandFeed, *s.atlas);
    s.queue.feed = &s.bandFeed;
    double tText = build_now_ms();
    text_index_build(s);

    double t1 = build_now_ms();
    s.times.load = tText - t0;
    s.times.text = t1 - tText;
    const WalkDevice dev = {&s,       build_path,       build_image, build_text, build_shading,
                            &s.clips, &s.left.nonFinite};
    const Clip unclipped;
    int n = FPDFPage_CountObjects(s.page);
    for (int i = 0; i < n; i++) {
        FPDF_PAGEOBJECT obj = FPDFPage_GetObject(s.page, i);
        if (obj) walk_object(dev, obj, s.pageMat, unclipped, 0);
    }
    strokes_flush(s.queue);
    double tWalked = build_now_ms();
    // The atlas's share (bands, packing, instance records, line groups) needs nothing more from
    // PDFium: with a second core it runs beside the text rasters, which PDFium draws on this
    // thread, when it is worth a thread (a thread of its own slowed a page of a few thousand
    // curves by more than its share took).
    auto built = std::make_shared<Built>();
    AtlasPart part;
    std::thread beside;
    bool weighty = BUDGET_CURVES - s.queue.curvesLeft >= ATLAS_BESIDE_MIN_CURVES;
    if (weighty && !s.textRegions.empty() && std::thread::hardware_concurrency() >= 2) {
        try {
            beside = std::thread(atlas_part_run, std::ref(s), std::ref(part), std::ref(*built));
        } catch (...) {
            // no thread: the atlas's share follows the rasters on this thread
        }
    }
    double tRaster = build_now_ms();
    text_raster_build(s);
    s.times.raster = build_now_ms() - tRaster;
    if (beside.joinable())
        beside.join();
    else
        atlas_part_run(s, part, *built);
    double t4 = build_now_ms();
    s.times.beside = std::fmax(0.0, s.times.raster + part.ms - (t4 - tRaster));
    if (part.outOfMemory) {
        fprintf(stderr, "[velloid] page build failed: out of memory\n");
        if (s.text) FPDFText_ClosePage(s.text);
        FPDF_ClosePage(s.page);
        s.clear();
        return nullptr;
    }
    built->walkMs = tWalked - t1 + s.times.raster + built->bandMs;  // what the walk set off
    if (s.text) FPDFText_ClosePage(s.text);
    s.text = nullptr;
    FPDF_ClosePage(s.page);
    s.page = nullptr;
    s.times.close = build_now_ms() - t4;

    built->images = std::move(s.images);
    built->insts = std::move(s.insts);
    built->lines = std::move(s.lines);

    double tDash = build_now_ms();
    built->dashes = dashes_merge(s, s.corners, &s.left);
    s.times.dashes = build_now_ms() - tDash;
    images_keep_sane(built->images, s.left);
    corners_keep_sane(s.corners, s.left);
    if (L.mergedMode && (!built->insts.empty() || !built->lines.empty())) lines_build_merged(*built);
    s.times.finish = build_now_ms() - t4;

    char stats[320];
    snprintf(stats, sizeof stats,
             "%zu instances + %d lines (%d fills, %d strokes, %d glyphs); %zu images, skipped: %d "
             "shadings; %d even-odd fills drawn nonzero; clip paths %d exact, %d by box; %d strips; "
             "ms: load+text %.0f, walk %.0f, atlas %.0f, insts %.0f; left out: %d over budget, %d "
             "beyond numbers",
             built->insts.size(), s.nLines, s.nFills, s.nStrokes, s.nGlyphs, built->images.size(),
             s.nShadings, s.nEvenOdd, s.clips.exact, s.clips.byBox, s.queue.strips, t1 - t0, built->walkMs,
             built->packMs, built->instsMs, s.left.overBudget + s.queue.refused, s.left.nonFinite);

    built->corners = std::move(s.corners);
    built->corners.shrink_to_fit();
    built->width = s.pageW;
    built->height = s.pageH;
    built->stats = stats;
    built->times = s.times;
    s.clear();
    return built;
}
