// The shape registry and the band build: every shape is cut into horizontal and vertical bands,
// each listing the curves that overlap it, plus a 32-slot indirection table per axis that maps a
// position inside the band frame to its band.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "slughorn.h"

namespace slughorn {

namespace {

constexpr uint32_t MAX_BANDS = 256;
constexpr uint32_t SLOTS = 32;  // shared with the coverage shader
constexpr uint32_t U16_MAX = 65535;

std::string num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// One axis of the band frame: its start, end and size (never zero, so the scale stays finite).
struct Frame {
    float min, max, size;
};

// Band boundaries along one axis: count + 1 values from the frame's start to its end. They snap
// to the slot grid so that every slot lies inside exactly one band.
std::vector<float> bandBounds(const Frame& f, uint32_t count, const std::vector<float>& splits) {
    std::vector<float> bound(count + 1);
    bound[0] = f.min;
    bound[count] = f.max;
    for (uint32_t k = 1; k < count; ++k) {
        float frac = splits.empty() ? float(k) / float(count) : splits[k - 1];
        bound[k] = std::round(frac * SLOTS) / SLOTS * f.size + f.min;
    }
    return bound;
}

// Curve indices by their order value, largest first, equal values by index. Each value becomes
// 32 bits that sort as the floats do (descending), so equal values keep their index order in a
// stable sort of plain integers. -0 counts as 0; NaN sorts last. A glyph has hundreds of curves:
// there a radix sort (four passes of a byte, a pass skipped where every key shares the byte)
// costs a third of a comparison sort, whose comparisons its branches keep guessing wrong.
void sortFarFirst(const std::vector<float>& order, std::vector<uint32_t>& out) {
    const size_t n = order.size();
    std::vector<uint32_t> key(n);
    for (size_t i = 0; i < n; ++i) {
        float v = order[i];
        if (std::isnan(v)) v = -std::numeric_limits<float>::infinity();
        if (v == 0) v = 0;
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        bits = bits & 0x80000000u ? ~bits : bits | 0x80000000u;  // ascending as the floats
        key[i] = ~bits;                                          // largest first
    }
    out.resize(n);
    if (n < 64) {  // the key and the index in one integer
        std::vector<uint64_t> keyed(n);
        for (size_t i = 0; i < n; ++i) keyed[i] = uint64_t(key[i]) << 32 | i;
        std::sort(keyed.begin(), keyed.end());
        for (size_t i = 0; i < n; ++i) out[i] = uint32_t(keyed[i]);
        return;
    }
    for (size_t i = 0; i < n; ++i) out[i] = uint32_t(i);
    uint32_t counts[4][256] = {};
    for (uint32_t k : key)
        for (int d = 0; d < 4; ++d) counts[d][(k >> (8 * d)) & 255]++;
    std::vector<uint32_t> from = std::move(key);  // the keys in the order of out
    std::vector<uint32_t> next(n), nextIndex(n);  // a pass's result
    for (int d = 0; d < 4; ++d) {
        uint32_t* c = counts[d];
        const int shift = 8 * d;
        if (c[(from[0] >> shift) & 255] == n) continue;  // one byte value: the order stands
        uint32_t sum = 0;
        for (int v = 0; v < 256; ++v) {
            uint32_t t = c[v];
            c[v] = sum;
            sum += t;
        }
        for (size_t i = 0; i < n; ++i) {
            uint32_t at = c[(from[i] >> shift) & 255]++;
            next[at] = from[i];
            nextIndex[at] = out[i];
        }
        from.swap(next);
        out.swap(nextIndex);
    }
}

// Cuts one axis into bands. lo/hi are the curves' extents on this axis, order the value the lists
// are sorted by (largest first: the shader walks from the far end and stops early).
void buildAxis(const Frame& f, uint32_t count, const std::vector<float>& splits, const std::vector<float>& lo,
               const std::vector<float>& hi, const std::vector<float>& order,
               std::vector<Atlas::BandEntry>& bands, uint8_t indirection[SLOTS]) {
    std::vector<float> bound = bandBounds(f, count, splits);

    // Curve i belongs to band k when lo[i] <= bound[k + 1] and hi[i] >= bound[k]. Over ascending
    // bounds those bands are one run, found by two binary searches; taking the curves in list
    // order once fills every band already sorted, so a glyph costs one sort of its curves instead
    // of a scan and a sort per band.
    const uint32_t n = uint32_t(lo.size());
    std::vector<uint32_t> sorted;
    sortFarFirst(order, sorted);
    bool ascending = true;
    for (uint32_t k = 0; k < count; ++k) ascending = ascending && bound[k] <= bound[k + 1];

    std::vector<uint32_t> first(n), last(n);  // band run per curve; first > last: none
    std::vector<uint32_t> sizes(count, 0);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t a = 1, b = 0;
        if (ascending) {
            if (lo[i] <= bound[count] && hi[i] >= bound[0]) {  // a NaN extent meets no band
                a = uint32_t(std::lower_bound(bound.begin() + 1, bound.end(), lo[i]) - bound.begin()) - 1;
                b = uint32_t(std::upper_bound(bound.begin(), bound.end() - 1, hi[i]) - bound.begin()) - 1;
            }
        } else {
            // Splits out of order (not ascending as the header asks): a curve's bands need not be
            // one run, so each band is compared on its own.
            a = 0, b = count - 1;
        }
        first[i] = a, last[i] = b;
        for (uint32_t k = a; k <= b && k < count; ++k) sizes[k]++;
    }
    bands.assign(count, {});
    for (uint32_t k = 0; k < count; ++k) bands[k].curves.reserve(sizes[k]);
    for (uint32_t i : sorted)
        for (uint32_t k = first[i]; k <= last[i] && k < count; ++k)
            if (ascending || (lo[i] <= bound[k + 1] && hi[i] >= bound[k])) bands[k].curves.push_back(i);
    for (uint32_t k = 0; k < count; ++k) bands[k].count = uint32_t(bands[k].curves.size());

    for (uint32_t m = 0; m < SLOTS; ++m) {
        float centre = f.min + (float(m) + 0.5f) / SLOTS * f.size;
        uint32_t band = count - 1;
        for (uint32_t k = 0; k + 2 <= count; ++k) {
            if (bound[k + 1] > centre) {
                band = k;
                break;
            }
        }
        indirection[m] = uint8_t(band);
    }
}

// The band header stores count and list offset as 16-bit values. Checking here, while the shape
// is added, lets the caller drop just this shape instead of failing the whole page's pack.
void checkHeaderCapacity(const Key& key, const Atlas::ShapeBuild& b) {
    uint64_t offset = 64 + b.hBands.size() + b.vBands.size();
    for (const auto* bands : {&b.hBands, &b.vBands}) {
        for (const Atlas::BandEntry& band : *bands) {
            if (band.count > U16_MAX)
                throw std::runtime_error("Atlas::buildShapeBands: " + key.str() + "'s band has " +
                                         std::to_string(band.count) +
                                         " curves, exceeding the uint16_t band-header capacity "
                                         "(65535)");
            if (offset > U16_MAX)
                throw std::runtime_error("Atlas::buildShapeBands: " + key.str() + "'s band data spans " +
                                         std::to_string(offset) +
                                         " texels, exceeding the uint16_t band-header offset "
                                         "capacity (65535)");
            offset += band.count;
        }
    }
}

// Coordinates far from the shape's own origin leave few float steps across the shape. Half
// floats cannot hold anything beyond 65504 at all.
void checkPrecision(const Key& key, const std::vector<Atlas::Curve>& curves, float width, float height,
                    bool half) {
    float maxX = 0, maxY = 0;
    for (const Atlas::Curve& c : curves) {
        for (const Atlas::Point& p : {c.p0, c.p1, c.p2}) {
            if (half && std::max(std::fabs(p.x), std::fabs(p.y)) > 65504.0f) {
                float value = std::fabs(p.x) > 65504.0f ? p.x : p.y;
                throw std::runtime_error(
                    "Atlas::buildShapeBands: shape '" + key.str() + "' reaches coordinate " + num(value) +
                    ", beyond binary16's largest finite value (65504). Under "
                    "setCurveTextureFormat(RGBA16F) this coordinate cannot be represented "
                    "exactly; it will be rounded to the finite limit or, when sufficiently "
                    "larger, overflow to Inf. Author the shape relative to its own origin and "
                    "position it with Layer::transform instead.");
            }
            maxX = std::max(maxX, std::fabs(p.x));
            maxY = std::max(maxY, std::fabs(p.y));
        }
    }
    const double eps = half ? std::ldexp(1.0, -11) : std::ldexp(1.0, -23);
    const double threshold = half ? 256 : 16384;
    double stepsX = width / std::max(1e-30, maxX * eps);
    double stepsY = height / std::max(1e-30, maxY * eps);
    if (stepsX >= threshold && stepsY >= threshold) return;
    bool xWorse = stepsX < stepsY;
    std::string msg = "slughorn: shape '" + key.str() + "' sits far from its own origin; coordinates reach " +
                      num(xWorse ? maxX : maxY) + " while the shape spans " + num(width) + "x" + num(height) +
                      ". Only about " + std::to_string(static_cast<long long>(xWorse ? stepsX : stepsY)) +
                      " storage steps land across it (slughorn expects at least " + num(threshold) +
                      "), so its outline is quantized before rendering even begins. Author each "
                      "shape relative to its own origin and place it via Layer::transform. Note "
                      "that a shape's SIZE is free; only its distance from the origin costs "
                      "precision.\n";
    std::fputs(msg.c_str(), stderr);
}

}  // namespace

Atlas::Atlas(uint32_t width) : m_width(width) {
    if (width == 0 || (width & (width - 1)) != 0)
        throw std::runtime_error("Atlas: texture width must be a power of two");
}

Atlas::~Atlas() = default;

void Atlas::addShape(const Key& key, const ShapeInfo& info) {
    if (m_built) return;
    ShapeBuild build;
    build.curves = info.curves;
    build.splitsX = info.splitsX;
    build.splitsY = info.splitsY;
    if (info.hasMetrics) build.metrics = info.metrics;
    buildShapeBands(key, build, info.bandsX, info.bandsY, info.hasMetrics, info.origin);
}

void Atlas::addShape(const Key& key, ShapeInfo&& info) {
    if (m_built) return;
    ShapeBuild build;
    build.curves = std::move(info.curves);
    build.splitsX = std::move(info.splitsX);
    build.splitsY = std::move(info.splitsY);
    if (info.hasMetrics) build.metrics = info.metrics;
    buildShapeBands(key, build, info.bandsX, info.bandsY, info.hasMetrics, info.origin);
}

void Atlas::buildShapeBands(const Key& key, ShapeBuild& b, uint32_t bandsX, uint32_t bandsY,
                            bool useGivenMetrics, Origin origin) {
    if (!b.curves.empty()) {
        const size_t n = b.curves.size();
        const uint32_t autoCount = n < 4 ? 1 : uint32_t(std::min<size_t>(n / 2, 16));
        const uint64_t countY = !b.splitsY.empty() ? b.splitsY.size() + 1 : (bandsY ? bandsY : autoCount);
        const uint64_t countX = !b.splitsX.empty() ? b.splitsX.size() + 1 : (bandsX ? bandsX : autoCount);
        for (auto [count, axis] : {std::pair{countY, "splitsY"}, std::pair{countX, "splitsX"}})
            if (count > MAX_BANDS)
                throw std::runtime_error("Atlas::buildShapeBands: " + key.str() + "'s " + axis +
                                         " produced " + std::to_string(count) +
                                         " bands, exceeding the 256-band-per-axis limit");

        // Infinite start values (rather than a finite sentinel) keep the box right for any
        // finite coordinate.
        constexpr float INF = std::numeric_limits<float>::infinity();
        float minX = INF, minY = INF, maxX = -INF, maxY = -INF;
        std::vector<float> loX(n), hiX(n), loY(n), hiY(n);
        for (size_t i = 0; i < n; ++i) {
            const Curve& c = b.curves[i];
            loX[i] = std::min({c.p0.x, c.p1.x, c.p2.x});
            hiX[i] = std::max({c.p0.x, c.p1.x, c.p2.x});
            loY[i] = std::min({c.p0.y, c.p1.y, c.p2.y});
            hiY[i] = std::max({c.p0.y, c.p1.y, c.p2.y});
            minX = std::min(minX, loX[i]);
            maxX = std::max(maxX, hiX[i]);
            minY = std::min(minY, loY[i]);
            maxY = std::max(maxY, hiY[i]);
        }
        if (useGivenMetrics) {
            minX = b.metrics.minX;
            maxY = b.metrics.maxY;
            maxX = minX + b.metrics.width;
            minY = maxY - b.metrics.height;
        } else if (origin == Origin::BottomLeft) {
            // The frame reaches down to the shape's own origin (a glyph's baseline corner).
            minX = std::min(minX, 0.0f);
            minY = std::min(minY, 0.0f);
        }
        Frame fx{minX, maxX, std::max(1e-6f, maxX - minX)};
        Frame fy{minY, maxY, std::max(1e-6f, maxY - minY)};
        b.metrics = {minX, maxY, fx.size, fy.size};

        checkPrecision(key, b.curves, fx.size, fy.size, m_curveFormat == CurveTextureFormat::RGBA16F);

        b.bandScaleX = SLOTS / fx.size;
        b.bandScaleY = SLOTS / fy.size;
        b.bandOffsetX = -fx.min * b.bandScaleX;
        b.bandOffsetY = -fy.min * b.bandScaleY;
        b.bandMaxX = uint32_t(countX - 1);
        b.bandMaxY = uint32_t(countY - 1);

        // Horizontal bands are walked along x by the shader's horizontal ray, so they sort by
        // the curves' largest x; vertical bands by the largest y.
        buildAxis(fy, uint32_t(countY), b.splitsY, loY, hiY, hiX, b.hBands, b.yIndirection);
        buildAxis(fx, uint32_t(countX), b.splitsX, loX, hiX, hiY, b.vBands, b.xIndirection);
        checkHeaderCapacity(key, b);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_building[key] = std::move(b);
}

Atlas::BandTexels Atlas::bandTexels(const std::vector<Curve>& curves, uint32_t bandsX, uint32_t bandsY) {
    BandTexels t;
    const size_t n = curves.size();
    if (n == 0) return t;
    const uint32_t autoCount = n < 4 ? 1 : uint32_t(std::min<size_t>(n / 2, 16));
    const uint32_t countX = bandsX ? bandsX : autoCount, countY = bandsY ? bandsY : autoCount;
    // Plain comparisons throughout: this runs over every curve of every large shape.
    auto lo3 = [](float a, float b, float c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); };
    auto hi3 = [](float a, float b, float c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); };
    float minX = lo3(curves[0].p0.x, curves[0].p1.x, curves[0].p2.x), maxX = minX;
    float minY = lo3(curves[0].p0.y, curves[0].p1.y, curves[0].p2.y), maxY = minY;
    for (const Curve& c : curves) {
        float x0 = lo3(c.p0.x, c.p1.x, c.p2.x), x1 = hi3(c.p0.x, c.p1.x, c.p2.x);
        float y0 = lo3(c.p0.y, c.p1.y, c.p2.y), y1 = hi3(c.p0.y, c.p1.y, c.p2.y);
        if (x0 < minX) minX = x0;
        if (x1 > maxX) maxX = x1;
        if (y0 < minY) minY = y0;
        if (y1 > maxY) maxY = y1;
    }
    const Frame fx{minX, maxX, std::max(1e-6f, maxX - minX)}, fy{minY, maxY, std::max(1e-6f, maxY - minY)};
    const std::vector<float> bx = bandBounds(fx, countX, {}), by = bandBounds(fy, countY, {});
    // A curve is listed in band k when [lo, hi] meets [bound[k], bound[k + 1]], as buildAxis
    // lists. The bands are near-uniform: guess from the position, then settle on the bounds.
    auto spans = [](const Frame& f, const std::vector<float>& bound, float lo, float hi) -> uint64_t {
        const int count = int(bound.size()) - 1;
        const float scale = float(count) / f.size;
        int first = std::clamp(int((lo - f.min) * scale), 0, count - 1);
        while (first > 0 && bound[first] >= lo) --first;  // smallest k with bound[k + 1] >= lo
        while (first < count - 1 && bound[first + 1] < lo) ++first;
        int last = std::clamp(int((hi - f.min) * scale), 0, count - 1);
        while (last < count - 1 && bound[last + 1] <= hi) ++last;  // largest k with bound[k] <= hi
        while (last > 0 && bound[last] > hi) --last;
        return last >= first ? uint64_t(last - first + 1) : 0;
    };
    t.header = 64 + countX + countY;
    for (const Curve& c : curves) {
        t.horizontal += spans(fy, by, lo3(c.p0.y, c.p1.y, c.p2.y), hi3(c.p0.y, c.p1.y, c.p2.y));
        t.vertical += spans(fx, bx, lo3(c.p0.x, c.p1.x, c.p2.x), hi3(c.p0.x, c.p1.x, c.p2.x));
    }
    return t;
}

uint64_t Atlas::bandTexelsBound(const std::vector<Curve>& curves) {
    if (curves.empty()) return 0;
    float minX = curves[0].p0.x, maxX = minX, minY = curves[0].p0.y, maxY = minY;
    double extX = 0, extY = 0;
    for (const Curve& c : curves) {
        float x0 = std::min({c.p0.x, c.p1.x, c.p2.x}), x1 = std::max({c.p0.x, c.p1.x, c.p2.x});
        float y0 = std::min({c.p0.y, c.p1.y, c.p2.y}), y1 = std::max({c.p0.y, c.p1.y, c.p2.y});
        extX += x1 - x0, extY += y1 - y0;
        if (x0 < minX) minX = x0;
        if (x1 > maxX) maxX = x1;
        if (y0 < minY) minY = y0;
        if (y1 > maxY) maxY = y1;
    }
    // Bands of up to 32 per axis snap to the 32 slots, so none is narrower than a slot.
    double slotX = std::max(1e-6f, maxX - minX) / SLOTS, slotY = std::max(1e-6f, maxY - minY) / SLOTS;
    return 64 + 2 * 32 + 4 * uint64_t(curves.size()) + uint64_t(std::ceil(extX / slotX + extY / slotY));
}

std::pair<std::vector<float>, std::vector<float>> Atlas::computeUniformSplits(const std::vector<Curve>&,
                                                                              uint32_t countX,
                                                                              uint32_t countY) {
    auto splits = [](uint32_t count) {
        std::vector<float> s;
        for (uint32_t i = 1; i < count; ++i) s.push_back(float(i) / float(count));
        return s;
    };
    return {splits(countX), splits(countY)};
}

std::optional<Atlas::Shape> Atlas::getShape(const Key& key) const {
    const ShapeBuild* b = findShape(key);
    if (!b) return std::nullopt;
    std::lock_guard<std::mutex> lock(m_mutex);
    Shape s;
    s.packed = m_packed.count(key) != 0;
    s.bandLocX = b->bandLocX;
    s.bandLocY = b->bandLocY;
    s.bandMaxX = b->bandMaxX;
    s.bandMaxY = b->bandMaxY;
    s.bandScaleX = b->bandScaleX;
    s.bandScaleY = b->bandScaleY;
    s.bandOffsetX = b->bandOffsetX;
    s.bandOffsetY = b->bandOffsetY;
    s.metrics = b->metrics;
    s.curves = b->curves;
    return s;
}

const Atlas::ShapeBuild* Atlas::findShape(const Key& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_packed.find(key); it != m_packed.end()) return &it->second;
    if (auto it = m_building.find(key); it != m_building.end()) return &it->second;
    return nullptr;
}

bool Atlas::hasShape(const Key& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_packed.count(key) || m_building.count(key) || m_composite.count(key);
}

size_t Atlas::shapeCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_packed.size() + m_building.size();
}

}  // namespace slughorn
