#include "shape_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "budget.h"
#include "clip.h"

static const size_t BATCH_MAX_CURVES = 600;
static const double BATCH_MAX_EXTENT = 150;  // points

void shape_queue_clear(ShapeQueue& q) {
    q.pending.clear();
    q.feed = nullptr;
    q.batch.clear();
    q.batchColor = 0;
    q.batchBox[0] = q.batchBox[1] = 1e30;
    q.batchBox[2] = q.batchBox[3] = -1e30;
    q.shapeNames = 0;
    q.strips = 0;
    q.curvesLeft = BUDGET_CURVES;
    q.shapesLeft = BUDGET_SHAPES;
    q.placementsLeft = BUDGET_PLACEMENTS;
    q.refused = 0;
}

bool shape_take_placement(ShapeQueue& q) {
    if (q.placementsLeft == 0) {
        q.refused++;
        return false;
    }
    q.placementsLeft--;
    return true;
}

std::string shape_name(ShapeQueue& q, char prefix) { return prefix + std::to_string(q.shapeNames++); }

// The band counts a shape of n curves gets: the automatic ones of the atlas up to 64 curves, then
// about a dozen curves a band, at most 32.
static uint32_t bands_for(size_t n) { return n > 64 ? (uint32_t)std::min<size_t>(n / 12, 32) : 0; }

// Band data a shape may span: its band headers hold 16-bit offsets. Strips aim below half of it,
// so that a strip rarely needs cutting again.
static const uint64_t BAND_TEXELS_MAX = 65535;
static const uint64_t STRIP_TEXELS = 30000;
// A curve is listed in at most 32 bands per axis, so no shape below this many can overflow.
static const size_t STRIP_MIN_CURVES = BAND_TEXELS_MAX / 66;
static const int STRIP_MAX_DEPTH = 6;
// Where a cut crosses the fill, the antialiased cut edges of two abutting strips leave a faint
// seam (coverage 1 - (1 - a)(1 - b) < 1 where a + b = 1). Opaque strips therefore overlap by this
// much (points): an opaque fill painted twice is painted once, and the seam is hidden wherever a
// point is at least a quarter pixel wide. A cut through a gap of the fill (between the bars of a
// hatch) crosses nothing and needs neither: cuts move into such a gap when one lies near.
static const double STRIP_OVERLAP = 4;

// A float's bits as an unsigned integer that orders as the floats do (-0 as 0; the curves here
// are finite).
static uint32_t float_key(float v) {
    if (v == 0) v = 0;
    uint32_t bits;
    memcpy(&bits, &v, 4);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

static float key_float(uint32_t key) {
    uint32_t bits = key & 0x80000000u ? key & 0x7fffffffu : ~key;
    float v;
    memcpy(&v, &bits, 4);
    return v;
}

// Sorts by the upper 32 bits, stably, in three passes of 11 bits: the extents of a million
// curves sort in milliseconds, where sorting by comparisons takes a tenth of a second.
static void sort_upper(std::vector<uint64_t>& v) {
    std::vector<uint64_t> tmp(v.size());
    for (int shift = 32; shift < 64; shift += 11) {
        size_t count[2049] = {};
        for (uint64_t x : v) count[((x >> shift) & 2047) + 1]++;
        for (int i = 0; i < 2048; i++) count[i + 1] += count[i];
        for (uint64_t x : v) tmp[count[(x >> shift) & 2047]++] = x;
        v.swap(tmp);
    }
}

// The gaps along one axis that no curve's extent reaches (control points included), ascending.
static std::vector<std::pair<float, float>> gaps_of(const Curves& curves, int axis) {
    std::vector<uint64_t> ext;  // lower end's key above, upper end's bits below
    ext.reserve(curves.size());
    for (const auto& c : curves) {
        float a = axis ? c.p0.y : c.p0.x, b = axis ? c.p1.y : c.p1.x, d = axis ? c.p2.y : c.p2.x;
        float lo = std::fmin(a, std::fmin(b, d)), hi = std::fmax(a, std::fmax(b, d));
        uint32_t hiBits;
        memcpy(&hiBits, &hi, 4);
        ext.push_back((uint64_t)float_key(lo) << 32 | hiBits);
    }
    // Extents starting together may come in any order: the first of them ends any gap.
    sort_upper(ext);
    std::vector<std::pair<float, float>> gaps;
    float reach = 0;
    for (size_t i = 0; i < ext.size(); i++) {
        float lo = key_float((uint32_t)(ext[i] >> 32)), hi;
        uint32_t hiBits = (uint32_t)ext[i];
        memcpy(&hi, &hiBits, 4);
        if (i == 0) reach = hi;
        if (lo > reach) gaps.push_back({reach, lo});
        reach = std::fmax(reach, hi);
    }
    return gaps;
}

// A shape whose band data would overflow is cut into strips, each cut at an equal share of the
// curves, and strips that still overflow are cut again. Horizontal strips, unless tall curves
// dominate (a hatch of vertical bars): those cross every horizontal strip and list in every
// horizontal band of each, so only vertical strips divide them.
static void cut_to_fit(Curves&& curves, bool opaque, int depth, std::vector<Curves>& out) {
    // The quick bound settles most shapes; only those it cannot are counted band by band.
    slughorn::Atlas::BandTexels texels;
    if (curves.size() >= STRIP_MIN_CURVES && slughorn::Atlas::bandTexelsBound(curves) > BAND_TEXELS_MAX)
        texels = slughorn::Atlas::bandTexels(curves, bands_for(curves.size()), bands_for(curves.size()));
    if (texels.total() <= BAND_TEXELS_MAX || depth >= STRIP_MAX_DEPTH) {
        out.push_back(std::move(curves));
        return;
    }
    int axis = texels.horizontal > texels.vertical ? 0 : 1;
    size_t k = std::min<uint64_t>(64, (texels.total() + STRIP_TEXELS - 1) / STRIP_TEXELS);
    std::vector<uint64_t> mids;  // keys of the curves' middles, in the upper bits
    mids.reserve(curves.size());
    float lo = 1e30f, hi = -1e30f;
    for (const auto& c : curves) {
        float a = axis ? c.p0.y : c.p0.x, b = axis ? c.p2.y : c.p2.x;
        mids.push_back((uint64_t)float_key((a + b) / 2) << 32);
        lo = std::fmin(lo, std::fmin(a, b)), hi = std::fmax(hi, std::fmax(a, b));
    }
    sort_upper(mids);
    std::vector<std::pair<float, float>> gaps = gaps_of(curves, axis);
    std::vector<ClipCut> cuts;
    double window = (hi - lo) / (2.0 * k);  // how far a cut may move to reach a gap
    for (size_t i = 1; i < k; i++) {
        ClipCut cut{key_float((uint32_t)(mids[mids.size() * i / k] >> 32)), opaque ? STRIP_OVERLAP : 0};
        double best = window;
        for (const auto& [g0, g1] : gaps) {
            double m = (g0 + g1) / 2.0;
            if (std::fabs(m - cut.at) < best) best = std::fabs(m - cut.at), cut = {m, 0};
        }
        if (cut.at > lo && cut.at < hi && (cuts.empty() || cut.at > cuts.back().at)) cuts.push_back(cut);
    }
    // An overlap stays within the strip before it.
    for (size_t i = 0; i < cuts.size(); i++)
        cuts[i].overlap = std::fmin(cuts[i].overlap, (cuts[i].at - (i ? cuts[i - 1].at : lo)) / 2);
    std::vector<uint64_t>().swap(mids);
    std::vector<Curves> parts;
    clip_cut(curves, axis, cuts, parts);
    if (parts.size() < 2) {  // nothing to cut at: the shape stays whole (and is refused)
        out.push_back(std::move(curves));
        return;
    }
    Curves().swap(curves);  // the whole is not needed while its strips are cut again
    for (Curves& p : parts) cut_to_fit(std::move(p), opaque, depth + 1, out);
}

// Stored around its own centre: float curves near the origin keep their precision on a large page.
static void queue_shape(ShapeQueue& q, const std::string& name, Curves&& curves, const Mat& M,
                        uint32_t color) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& c : curves)
        for (const auto& p : {c.p0, c.p1, c.p2}) {
            x0 = std::fmin(x0, p.x), y0 = std::fmin(y0, p.y);
            x1 = std::fmax(x1, p.x), y1 = std::fmax(y1, p.y);
        }
    double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    for (auto& c : curves)
        for (auto* p : {&c.p0, &c.p1, &c.p2}) {
            p->x = (float)(p->x - cx);
            p->y = (float)(p->y - cy);
        }
    Job job;
    job.key = slughorn::Key(name);
    job.info.bandsX = job.info.bandsY = bands_for(curves.size());
    job.info.curves = std::move(curves);
    Pending pd;
    pd.key = job.key;
    pd.m = M;
    pd.m.e = M.e + M.a * cx + M.c * cy;
    pd.m.f = M.f + M.b * cx + M.d * cy;
    pd.color = color;
    q.pending.push_back(std::move(pd));
    band_feed_put(*q.feed, std::move(job));
}

// Whether the budget takes `shapes` shapes of `curves` curves in all; takes them when it does.
static bool budget_take(ShapeQueue& q, size_t shapes, uint64_t curves) {
    if (curves > q.curvesLeft || shapes > q.shapesLeft || shapes > q.placementsLeft) {
        q.refused++;
        return false;
    }
    q.curvesLeft -= curves;
    q.shapesLeft -= shapes;
    q.placementsLeft -= shapes;
    return true;
}

bool shape_add(ShapeQueue& q, const std::string& name, Curves&& curves, const Mat& M, uint32_t color) {
    if (curves.empty()) return true;
    if (!budget_take(q, 1, curves.size())) return false;
    if (curves.size() < STRIP_MIN_CURVES) {
        queue_shape(q, name, std::move(curves), M, color);
        return true;
    }
    uint64_t before = curves.size();
    std::vector<Curves> parts;
    cut_to_fit(std::move(curves), (color >> 24) == 255, 0, parts);
    if (parts.size() == 1) {
        queue_shape(q, name, std::move(parts[0]), M, color);
        return true;
    }
    // The strips are charged as well (more shapes, and the curves their cuts add), but not
    // refused: the whole was taken, and cutting only divides it.
    uint64_t n = 0;
    for (const Curves& p : parts) n += p.size();
    uint64_t extra = n > before ? n - before : 0;
    q.curvesLeft -= std::min(q.curvesLeft, extra);
    q.shapesLeft -= std::min(q.shapesLeft, parts.size() - 1);
    q.placementsLeft -= std::min(q.placementsLeft, parts.size() - 1);
    // Each strip is a shape of its own, placed in order where the whole would have been.
    q.strips += (int)parts.size();
    for (size_t i = 0; i < parts.size(); i++)
        queue_shape(q, name + "_" + std::to_string(i), std::move(parts[i]), M, color);
    return true;
}

void strokes_flush(ShapeQueue& q) {
    if (q.batch.empty()) return;
    Curves c;
    c.swap(q.batch);
    shape_add(q, shape_name(q, 's'), std::move(c), Mat(), q.batchColor);
    q.batchBox[0] = q.batchBox[1] = 1e30;
    q.batchBox[2] = q.batchBox[3] = -1e30;
}

static void batch_add(ShapeQueue& q, Curves&& curves, uint32_t color) {
    double b[4] = {1e30, 1e30, -1e30, -1e30};
    for (const auto& c : curves)
        for (const auto& p : {c.p0, c.p1, c.p2}) {
            b[0] = std::fmin(b[0], p.x), b[1] = std::fmin(b[1], p.y);
            b[2] = std::fmax(b[2], p.x), b[3] = std::fmax(b[3], p.y);
        }
    if (!q.batch.empty()) {
        double ux0 = std::fmin(q.batchBox[0], b[0]), uy0 = std::fmin(q.batchBox[1], b[1]);
        double ux1 = std::fmax(q.batchBox[2], b[2]), uy1 = std::fmax(q.batchBox[3], b[3]);
        if (color != q.batchColor || q.batch.size() + curves.size() > BATCH_MAX_CURVES ||
            ux1 - ux0 > BATCH_MAX_EXTENT || uy1 - uy0 > BATCH_MAX_EXTENT)
            strokes_flush(q);
    }
    q.batchColor = color;
    q.batchBox[0] = std::fmin(q.batchBox[0], b[0]), q.batchBox[1] = std::fmin(q.batchBox[1], b[1]);
    q.batchBox[2] = std::fmax(q.batchBox[2], b[2]), q.batchBox[3] = std::fmax(q.batchBox[3], b[3]);
    q.batch.insert(q.batch.end(), curves.begin(), curves.end());
}

// An opaque stroke outlined into more curves than a batch holds (a long curved path with round
// joins reaches tens of thousands) is fed to the batch in pieces cut between its polygons: one
// shape that large overflows the band texture's 16-bit offsets and would be lost whole. Pieces
// of one opaque colour draw exactly as the single shape would.
void strokes_batch_add(ShapeQueue& q, Curves&& curves, uint32_t color) {
    if (curves.size() <= BATCH_MAX_CURVES) {
        batch_add(q, std::move(curves), color);
        return;
    }
    size_t chunk = 0, poly = 0;  // starts of the current piece and of the current polygon
    for (size_t i = 1; i <= curves.size(); i++) {
        bool polyEnds = i == curves.size() || curves[i].p0.x != curves[i - 1].p2.x ||
                        curves[i].p0.y != curves[i - 1].p2.y;
        if (!polyEnds) continue;
        if (i - chunk > BATCH_MAX_CURVES && poly > chunk) {  // this polygon would overfill it
            batch_add(q, Curves(curves.begin() + chunk, curves.begin() + poly), color);
            chunk = poly;
        }
        poly = i;
    }
    batch_add(q, Curves(curves.begin() + chunk, curves.end()), color);
}
