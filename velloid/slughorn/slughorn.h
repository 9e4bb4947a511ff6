// slughorn — the curve atlas.
//
// Stores outlines as quadratic Bezier curves, cuts every shape into horizontal and vertical
// bands for the coverage shader, and packs all shapes of a page into a curve texture
// (RGBA32F, or RGBA16F on request) and a band texture (RG16UI).
//
// Errors are reported with std::runtime_error (the messages are part of the interface); they
// never leave the page geometry library. addShape may run on several threads at once; every
// other operation runs after those threads have joined.
#ifndef SLUGHORN_H
#define SLUGHORN_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace slughorn {

// Identifies a shape: a 32-bit number or a text, with its hash computed once.
struct Key {
    enum Kind : uint8_t { Number = 0, Text = 1 };
    Kind kind = Number;
    uint32_t number = 0;
    std::string text;
    size_t hash = 0;

    Key() = default;
    explicit Key(uint32_t n);
    explicit Key(std::string t);
    bool operator==(const Key& o) const { return kind == o.kind && number == o.number && text == o.text; }
    bool operator<(const Key& o) const;  // packing order: deterministic whatever the insertion order
    std::string str() const;             // Key(0x1f) or Key("f12")
};

struct KeyHash {
    size_t operator()(const Key& k) const { return k.hash; }
};

// Memory for large buffers (textures, image pixels), freed with free(): 4096-byte aligned, and
// from 512 KB on a whole number of 2 MB huge pages where the system lends them. A fresh 4 KB page
// costs a fault, and on a virtual machine a fault costs microseconds: a text page's 3 MB of
// textures took 5 to 12 ms to fault in and 1 ms to fill. Null when out of memory.
void* bigAlloc(size_t bytes);
constexpr size_t BIG_ALLOC_HUGE = size_t(512) << 10;  // from here on, huge pages

// Texture memory: 4096-byte aligned and a whole number of 4096-byte blocks, the tail past the
// texels zeroed, so a client can keep it and hand it to the GPU as it stands. Freed with free().
struct TextureMemory {
    struct Free {
        void operator()(void* p) const;
    };
    std::unique_ptr<uint8_t, Free> data;
    size_t bytes = 0;  // whole blocks
};

class Atlas {
public:
    struct Point {
        float x, y;
    };
    // A quadratic curve; a straight line from A to B is (A, B, B).
    struct Curve {
        Point p0, p1, p2;
    };
    struct Metrics {
        float minX = 0, maxY = 0, width = 0, height = 0;
    };
    // Default: the band frame is the curves' bounding box. BottomLeft: the frame also reaches
    // down to the shape's own origin (0, 0).
    enum class Origin { Default, BottomLeft };
    enum class CurveTextureFormat { RGBA32F, RGBA16F };

    struct ShapeInfo {
        std::vector<Curve> curves;
        uint32_t bandsX = 0, bandsY = 0;      // 0 = automatic
        std::vector<float> splitsX, splitsY;  // explicit split fractions, ascending
        bool hasMetrics = false;
        Metrics metrics;
        Origin origin = Origin::Default;
    };

    struct BandEntry {
        uint32_t count = 0;
        std::vector<uint32_t> curves;  // curve indices into the shape's curve list
    };

    struct ShapeBuild {
        uint32_t bandLocX = 0, bandLocY = 0;
        uint32_t bandMaxX = 0, bandMaxY = 0;
        float bandScaleX = 0, bandScaleY = 0, bandOffsetX = 0, bandOffsetY = 0;
        Metrics metrics;
        std::vector<Curve> curves;
        std::vector<BandEntry> hBands, vBands;
        uint8_t yIndirection[32] = {};
        uint8_t xIndirection[32] = {};
        std::vector<float> splitsX, splitsY;
    };

    // A packed shape: what an instance needs.
    struct Shape {
        bool packed = false;  // false for a shape still under construction (no texture location)
        uint32_t bandLocX = 0, bandLocY = 0;
        uint32_t bandMaxX = 0, bandMaxY = 0;
        float bandScaleX = 0, bandScaleY = 0, bandOffsetX = 0, bandOffsetY = 0;
        Metrics metrics;
        std::vector<Curve> curves;
    };

    explicit Atlas(uint32_t width);
    virtual ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // Both throw std::runtime_error, storing nothing, for a shape that cannot be banded or
    // packed (too many bands, a band header that would overflow its 16-bit fields, coordinates
    // a half-float atlas cannot hold); the caller drops that shape. addShape is ignored once
    // built. The second addShape takes the curves over instead of copying them. buildShapeBands
    // fills in build and moves it into the atlas under key.
    void addShape(const Key& key, const ShapeInfo& info);
    void addShape(const Key& key, ShapeInfo&& info);
    void buildShapeBands(const Key& key, ShapeBuild& build, uint32_t bandsX, uint32_t bandsY,
                         bool useGivenMetrics, Origin origin);
    // The band texels buildShapeBands would give these curves with the given band counts (0 =
    // automatic) and no explicit splits or metrics: the header block, the horizontal bands'
    // lists and the vertical bands' lists. Beyond 65535 in all the band headers' 16-bit offsets
    // overflow and addShape refuses the shape.
    struct BandTexels {
        uint64_t header = 0, horizontal = 0, vertical = 0;
        uint64_t total() const { return header + horizontal + vertical; }
    };
    static BandTexels bandTexels(const std::vector<Curve>& curves, uint32_t bandsX, uint32_t bandsY);
    // An upper bound of bandTexels(curves, x, y).total() for any band counts up to 32, from one
    // quick pass: a curve lies in at most 2 + its extent / (frame / 32) bands of an axis.
    static uint64_t bandTexelsBound(const std::vector<Curve>& curves);
    static std::pair<std::vector<float>, std::vector<float>> computeUniformSplits(
        const std::vector<Curve>& curves, uint32_t countX, uint32_t countY);

    void build();
    bool isBuilt() const { return m_built; }

    // The packed shape, or the band data of one under construction; nothing for an unknown key.
    std::optional<Shape> getShape(const Key& key) const;
    // The same without copying the curves: null for an unknown key. Valid until the atlas changes.
    const ShapeBuild* findShape(const Key& key) const;
    // True when the key is under construction, packed or composite.
    bool hasShape(const Key& key) const;
    size_t shapeCount() const;

    // Set before adding shapes: the band build's precision guard depends on it.
    void setCurveTextureFormat(CurveTextureFormat f) { m_curveFormat = f; }
    CurveTextureFormat curveTextureFormat() const { return m_curveFormat; }
    // Distance fields are not built into this atlas: requestSDF always throws, setSDF(true)
    // likewise, and setSDF after build() throws.
    void requestSDF();
    void setSDF(bool on);

    uint32_t width() const { return m_width; }
    // Curve texture: 4 floats (or 4 halves) per texel, width() texels a row; null before
    // build(). Its bytes are those of its texels.
    const void* curveTextureData() const { return m_curveTex.data.get(); }
    size_t curveTextureBytes() const { return m_curveBytes; }
    uint32_t curveTextureHeight() const { return m_curveHeight; }
    // Band texture: 2 x uint16 per texel.
    const uint16_t* bandTextureData() const { return (const uint16_t*)m_bandTex.data.get(); }
    size_t bandTextureBytes() const { return m_bandBytes; }
    uint32_t bandTextureHeight() const { return m_bandHeight; }
    // Hand the texture memory over instead of copying it; the atlas's data is null afterwards.
    TextureMemory takeCurveTexture() { return std::move(m_curveTex); }
    TextureMemory takeBandTexture() { return std::move(m_bandTex); }
    // What packing used (figures for the page tools): curves, curve texels, band texels.
    uint64_t packedCurveCount() const { return m_packedCurves; }
    uint64_t curveTexelsUsed() const { return m_curveTexelsUsed; }
    uint64_t bandTexelsUsed() const { return m_bandTexelsUsed; }

private:
    void packTextures();

    uint32_t m_width;
    bool m_built = false;
    CurveTextureFormat m_curveFormat = CurveTextureFormat::RGBA32F;
    mutable std::mutex m_mutex;
    std::unordered_map<Key, ShapeBuild, KeyHash> m_building;
    std::unordered_map<Key, ShapeBuild, KeyHash> m_packed;
    std::unordered_map<Key, int, KeyHash> m_composite;  // none are made here; lookups honour it
    TextureMemory m_curveTex, m_bandTex;
    size_t m_curveBytes = 0, m_bandBytes = 0;
    uint32_t m_curveHeight = 0, m_bandHeight = 0;
    uint64_t m_curveTexelsUsed = 0, m_bandTexelsUsed = 0, m_packedCurves = 0;
};

// Appends quadratics to a caller-owned list. The caller sets the current point when a sub-path
// starts and keeps the sub-path's start point itself.
class CurveDecomposer {
public:
    CurveDecomposer(std::vector<Atlas::Curve>& out, float tolerance) : m_out(out), m_tol(tolerance) {}
    void lineTo(float x, float y);
    void cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void _cubicAdaptive(Atlas::Point p0, Atlas::Point p1, Atlas::Point p2, Atlas::Point p3, int depth);
    void _emitTwoQuads(Atlas::Point p0, Atlas::Point p1, Atlas::Point p2, Atlas::Point p3);

    float curX = 0, curY = 0;

private:
    std::vector<Atlas::Curve>& m_out;
    float m_tol;
};

// Appends the pieces of q that are monotonic in x and y; a horizontal curve yields nothing.
void toMonotonicCurves(const Atlas::Curve& q, std::vector<Atlas::Curve>& out);

// binary16 conversion used by the RGBA16F curve texture.
uint16_t halfFromFloat(float f);

}  // namespace slughorn

#endif
