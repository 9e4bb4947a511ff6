// Texture packing: every shape's curves go into the curve texture (connected curves share their
// end-point texel) and its header block and band lists into the band texture. The coverage
// shader reads both with exactly the addressing written here.
//
// Band texture, per shape, relative to its header start H (linear texel index):
//   H + 0  .. H + 31          y indirection (band index, 0)
//   H + 32 .. H + 63          x indirection (band index, 0)
//   H + 64 .. + Ny - 1        horizontal band headers (curve count, list offset from H)
//   .. + Nx - 1               vertical band headers
//   then the lists            (curve column, curve row) of each listed curve's first texel
// The header block never wraps a row, so the shader reads it without wrap arithmetic; the lists
// may wrap.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <sys/mman.h>

#include "slughorn.h"

namespace slughorn {

namespace {

constexpr uint64_t HEADER_TABLES = 64;  // two 32-slot indirection tables

bool samePoint(const Atlas::Point& a, const Atlas::Point& b) { return a.x == b.x && a.y == b.y; }

uint64_t curveTexels(const std::vector<Atlas::Curve>& curves) {
    uint64_t n = 0;
    for (size_t i = 0; i < curves.size(); ++i)
        n += (i > 0 && samePoint(curves[i].p0, curves[i - 1].p2)) ? 1 : 2;
    return n;
}

uint64_t blockSize(const Atlas::ShapeBuild& b) { return HEADER_TABLES + b.hBands.size() + b.vBands.size(); }

uint64_t rowsFor(uint64_t texels, uint64_t width) {
    return std::max<uint64_t>(1, (texels + width - 1) / width);
}

constexpr size_t BLOCK = 4096;

// Zeroed texture memory for `bytes` bytes of texels.
TextureMemory textureMemory(size_t bytes) {
    TextureMemory t;
    t.bytes = (bytes + BLOCK - 1) / BLOCK * BLOCK;
    t.data.reset((uint8_t*)bigAlloc(t.bytes));
    if (!t.data) throw std::bad_alloc();
    std::memset(t.data.get(), 0, t.bytes);
    return t;
}

}  // namespace

void TextureMemory::Free::operator()(void* p) const { std::free(p); }

void* bigAlloc(size_t bytes) {
    const size_t huge = size_t(2) << 20;
    const size_t align = bytes >= BIG_ALLOC_HUGE ? huge : BLOCK;
    if (bytes > SIZE_MAX - align) return nullptr;
    const size_t rounded = (bytes + align - 1) / align * align;
    void* p = std::aligned_alloc(align, rounded);
    if (p && align == huge) madvise(p, rounded, MADV_HUGEPAGE);  // advice: without it, small pages
    return p;
}

uint16_t halfFromFloat(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t mag = bits & 0x7FFFFFFF;
    if (mag > 0x7F800000) return sign | 0x7E00;  // NaN stays NaN
    const int exp = int(mag >> 23) - 127;
    // No subnormals: the shader never needs coordinates that small.
    if (exp < -14) return sign;
    uint32_t h = (uint32_t(exp + 15) << 10) | ((mag & 0x7FFFFF) >> 13);
    const uint32_t rest = mag & 0x1FFF;
    if (rest > 0x1000 || (rest == 0x1000 && (h & 1))) ++h;  // a carry rolls into the exponent
    return sign | uint16_t(std::min<uint32_t>(h, 0x7C00));
}

void Atlas::build() {
    if (m_built) return;
    packTextures();
    m_built = true;
}

void Atlas::packTextures() {
    const uint64_t W = m_width;

    // Parallel band jobs insert in any order; sorting by key makes the textures reproducible.
    std::vector<std::pair<const Key*, ShapeBuild*>> shapes;
    shapes.reserve(m_building.size());
    for (auto& [key, build] : m_building) shapes.push_back({&key, &build});
    std::sort(shapes.begin(), shapes.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });

    uint64_t curveCount = 0, bandCursor = 0, curvesInShapes = 0;
    for (const auto& [key, b] : shapes) {
        curveCount += curveTexels(b->curves);
        curvesInShapes += b->curves.size();
        if (b->hBands.empty()) continue;
        const uint64_t B = blockSize(*b);
        if (bandCursor % W + B > W) bandCursor = (bandCursor / W + 1) * W;
        bandCursor += B;
        for (const auto* bands : {&b->hBands, &b->vBands})
            for (const BandEntry& band : *bands) bandCursor += band.count;
    }
    const uint64_t curveRows = rowsFor(curveCount, W), bandRows = rowsFor(bandCursor, W);
    const uint64_t bandSize = bandCursor;

    // Built aside and published only when every shape has been packed. Written straight into
    // texture memory: a client takes it over instead of copying tens of megabytes.
    TextureMemory curveMem = textureMemory(curveRows * W * 4 * sizeof(float));
    TextureMemory bandMem = textureMemory(bandRows * W * 2 * sizeof(uint16_t));
    float* curves = (float*)curveMem.data.get();
    uint16_t* bandTex = (uint16_t*)bandMem.data.get();
    std::vector<std::pair<uint32_t, uint32_t>> locations(shapes.size());

    auto putBand = [&](uint64_t i, uint64_t x, uint64_t y) {
        if (i >= bandRows * W) return;
        bandTex[i * 2] = uint16_t(x);
        bandTex[i * 2 + 1] = uint16_t(y);
    };

    uint64_t curveCursor = 0;
    bandCursor = 0;
    std::vector<uint64_t> first;  // each curve's first texel T
    for (size_t s = 0; s < shapes.size(); ++s) {
        const Key& key = *shapes[s].first;
        const ShapeBuild& b = *shapes[s].second;

        first.resize(b.curves.size());
        for (size_t i = 0; i < b.curves.size(); ++i) {
            const Curve& c = b.curves[i];
            const bool connected = i > 0 && samePoint(c.p0, b.curves[i - 1].p2);
            // A connected curve's start point is already stored as the previous end point;
            // its control point fills that texel's free z and w.
            const uint64_t T = connected ? curveCursor - 1 : curveCursor;
            if (!connected) {
                curves[T * 4 + 0] = c.p0.x;
                curves[T * 4 + 1] = c.p0.y;
            }
            curves[T * 4 + 2] = c.p1.x;
            curves[T * 4 + 3] = c.p1.y;
            curves[(T + 1) * 4 + 0] = c.p2.x;
            curves[(T + 1) * 4 + 1] = c.p2.y;
            curveCursor = T + 2;
            first[i] = T;
        }

        if (b.hBands.empty()) continue;
        const uint64_t B = blockSize(b);
        if (B > W)
            throw std::runtime_error("Atlas::build: " + key.str() + "'s band header block (" +
                                     std::to_string(B) + " texels) does not fit in a texture row of width " +
                                     std::to_string(W));
        if (bandCursor % W + B > W) bandCursor = (bandCursor / W + 1) * W;
        const uint64_t H = bandCursor;
        for (uint64_t m = 0; m < 32; ++m) {
            putBand(H + m, b.yIndirection[m], 0);
            putBand(H + 32 + m, b.xIndirection[m], 0);
        }
        uint64_t L = H + B, header = H + HEADER_TABLES;
        for (const auto* bands : {&b.hBands, &b.vBands}) {
            for (const BandEntry& band : *bands) {
                if (band.count > 65535)
                    throw std::runtime_error("Atlas::build: " + key.str() + "'s band has " +
                                             std::to_string(band.count) +
                                             " curves, exceeding the uint16_t band-header "
                                             "capacity (65535)");
                if (L - H > 65535)
                    throw std::runtime_error("Atlas::build: " + key.str() + "'s band data spans " +
                                             std::to_string(L - H) +
                                             " texels, exceeding the uint16_t band-header offset "
                                             "capacity (65535)");
                putBand(header++, band.count, L - H);
                for (uint32_t i : band.curves) {
                    putBand(L++, first[i] % W, first[i] / W);
                }
            }
        }
        bandCursor = L;
        locations[s] = {uint32_t(H % W), uint32_t(H / W)};
    }

    for (size_t s = 0; s < shapes.size(); ++s) {
        ShapeBuild& b = *shapes[s].second;
        b.bandLocX = locations[s].first;
        b.bandLocY = locations[s].second;
        m_packed[*shapes[s].first] = std::move(b);
    }
    m_building.clear();

    m_curveHeight = uint32_t(curveRows);
    m_bandHeight = uint32_t(bandRows);
    m_curveTexelsUsed = curveCount;
    m_bandTexelsUsed = bandSize;
    m_packedCurves = curvesInShapes;
    m_bandTex = std::move(bandMem);
    m_bandBytes = bandRows * W * 2 * sizeof(uint16_t);
    const size_t floats = curveRows * W * 4;
    if (m_curveFormat == CurveTextureFormat::RGBA16F) {
        m_curveTex = textureMemory(floats * sizeof(uint16_t));
        std::transform(curves, curves + floats, (uint16_t*)m_curveTex.data.get(), halfFromFloat);
        m_curveBytes = floats * sizeof(uint16_t);
    } else {
        m_curveTex = std::move(curveMem);
        m_curveBytes = floats * sizeof(float);
    }
}

void Atlas::requestSDF() {
    throw std::runtime_error("Atlas::requestSDF: slughorn was built without SLUGHORN_SDF=ON");
}

void Atlas::setSDF(bool on) {
    if (m_built) throw std::runtime_error("Atlas::setSDF: must be called before build()");
    if (on) requestSDF();
}

}  // namespace slughorn
