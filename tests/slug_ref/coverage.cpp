// CPU reference of the coverage shader (shape pass): SlugVS places the dilated instance quad,
// SlugPS computes the coverage at each pixel centre. Both follow one written algorithm, whose
// step numbers the comments below carry; a change to either must be made to both.
#include "coverage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace slughorn {

namespace {

constexpr int SLOTS = 32;  // indirection size, shared with the band build

struct V2 {
    float x, y;
};

// GPU min/max return the other operand when one is NaN; fmin/fmax do the same, so a NaN from a
// degenerate root clamps to 0 exactly as on the GPU.
float sat(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

struct Texels {
    const CoverageTextures& t;
    uint32_t W, log2;

    // Out-of-range loads read zero, as a GPU texel load does.
    void curve(uint32_t x, uint32_t y, float out[4]) const {
        if (x >= W || y >= t.curveHeight || !t.curves) {
            out[0] = out[1] = out[2] = out[3] = 0;
            return;
        }
        const float* p = t.curves + (size_t(y) * W + x) * 4;
        for (int i = 0; i < 4; ++i) out[i] = p[i];
    }
    void band(uint32_t x, uint32_t y, uint32_t& a, uint32_t& b) const {
        if (x >= W || y >= t.bandHeight || !t.bands) {
            a = b = 0;
            return;
        }
        const uint16_t* p = t.bands + (size_t(y) * W + x) * 2;
        a = p[0];
        b = p[1];
    }
    // wrap(x, y) = (x mod W, y + x div W): band lists and curve pairs may run past a row end.
    void wrap(uint32_t& x, uint32_t& y) const {
        y += x >> log2;
        x &= W - 1;
    }
};

// Crossing solver for the horizontal ray (y = 0): the x positions where the curve
// P1 (start), P2 (control), P3 (end) crosses it, for the roots t1 and t2. The vertical ray uses
// the same solver with x and y exchanged.
void solveCrossings(V2 P1, V2 P2, V2 P3, float& x1, float& x2) {
    V2 a{P1.x - 2 * P2.x + P3.x, P1.y - 2 * P2.y + P3.y};
    V2 b{P1.x - P2.x, P1.y - P2.y};
    float t1, t2;
    if (std::fabs(a.y) < 1.0f / 65536) {
        t1 = t2 = P1.y * 0.5f / b.y;
    } else {
        // Roots of a.y t^2 - 2 b.y t + P1.y = 0 without cancellation: the far root from the
        // quotient, the near one from the product of the roots.
        float disc = b.y * b.y - a.y * P1.y;
        float d = std::sqrt(std::fmax(disc, 0.0f));
        float u = b.y >= 0 ? b.y + d : b.y - d;
        float tFar = u / a.y;
        float tNear = disc > 0 ? P1.y / u : tFar;
        t1 = b.y >= 0 ? tNear : tFar;
        t2 = b.y >= 0 ? tFar : tNear;
    }
    x1 = (a.x * t1 - 2 * b.x) * t1 + P1.x;
    x2 = (a.x * t2 - 2 * b.x) * t2 + P1.x;
}

// Which roots cross the ray, from the sign bits of the three end and control values (so -0
// counts as negative, as the shader's sign-bit extraction does): bit 0 for t1, bit 8 for t2.
uint32_t rootCode(float v1, float v2, float v3) {
    uint32_t s = (std::signbit(v1) ? 1u : 0u) | (std::signbit(v2) ? 2u : 0u) | (std::signbit(v3) ? 4u : 0u);
    return (0x2E74u >> s) & 0x0101u;
}

V2 swapXY(V2 p) { return {p.y, p.x}; }

struct Inst {
    float bsx, bsy, box, boy;
    uint32_t tx, ty, mx, my;
};

// SlugPS coverage at point r (shape units) with q = 1 / fwidth(r), pixels per unit per axis.
float coverageAtPoint(const Texels& tex, const Inst& in, V2 r, V2 q, uint32_t& curves) {
    // Step 2: slots and the band of each axis. Clamping before the conversion gives the same
    // slot as the shader's truncation followed by a clamp.
    int sy = int(std::fmin(std::fmax(r.y * in.bsy + in.boy, 0.0f), float(SLOTS - 1)));
    int sx = int(std::fmin(std::fmax(r.x * in.bsx + in.box, 0.0f), float(SLOTS - 1)));
    uint32_t hIndex, vIndex, unused;
    tex.band(in.tx + sy, in.ty, hIndex, unused);
    tex.band(in.tx + 32 + sx, in.ty, vIndex, unused);

    // One band loop; `vertical` exchanges the axes (step 4 mirrors step 3).
    auto walk = [&](uint32_t header, bool vertical, float qa, float& cov, float& wgt) {
        uint32_t n, o;
        tex.band(in.tx + 64 + header, in.ty, n, o);
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t lx = in.tx + o + k, ly = in.ty;
            tex.wrap(lx, ly);
            uint32_t cx, cy;
            tex.band(lx, ly, cx, cy);
            float t12[4], t3[4];
            tex.curve(cx, cy, t12);
            uint32_t nx = cx + 1, ny = cy;
            tex.wrap(nx, ny);
            tex.curve(nx, ny, t3);
            ++curves;
            V2 P1{t12[0] - r.x, t12[1] - r.y}, P2{t12[2] - r.x, t12[3] - r.y};
            V2 P3{t3[0] - r.x, t3[1] - r.y};
            if (vertical) {
                P1 = swapXY(P1);
                P2 = swapXY(P2);
                P3 = swapXY(P3);
            }
            // The list is sorted by the far end of each curve: once one lies wholly behind the
            // pixel, so do all the rest.
            if (std::fmax(std::fmax(P1.x, P2.x), P3.x) * qa < -0.5f) break;
            uint32_t code = rootCode(P1.y, P2.y, P3.y);
            if (code == 0) continue;
            float c1, c2;
            solveCrossings(P1, P2, P3, c1, c2);
            c1 *= qa;
            c2 *= qa;
            // The vertical ray counts windings with the opposite sign.
            float sign = vertical ? -1.0f : 1.0f;
            if (code & 1) {
                cov += sign * sat(c1 + 0.5f);
                wgt = std::fmax(wgt, sat(1 - 2 * std::fabs(c1)));
            }
            if (code & 0x100) {
                cov -= sign * sat(c2 + 0.5f);
                wgt = std::fmax(wgt, sat(1 - 2 * std::fabs(c2)));
            }
        }
    };

    // Step 3: horizontal band, ray towards +x.
    float xcov = 0, xwgt = 0;
    walk(hIndex, false, q.x, xcov, xwgt);
    // Step 4: vertical band, whose headers follow the my + 1 horizontal ones; ray towards +y.
    float ycov = 0, ywgt = 0;
    walk(in.my + 1 + vIndex, true, q.y, ycov, ywgt);

    // Step 5: blend the two rays by how close their nearest crossings are; far from any edge
    // the winding count alone decides.
    float blended = std::fabs(xcov * xwgt + ycov * ywgt) / std::fmax(xwgt + ywgt, 1.0f / 65536);
    return sat(std::fmax(blended, std::fmin(std::fabs(xcov), std::fabs(ycov))));
}

// What SlugVS and the interpolator give one instance: the pixel -> shape mapping (the inverse
// of shape -> page -> pixels, which is affine, so interpolated em equals it exactly), fwidth
// and the dilated box.
struct Placement {
    bool ok = false;
    double inv[4], cx, cy;   // em = inv * (pixel - c)
    V2 q;                    // 1 / fwidth(em)
    float lo[2], hi[2];      // dilated box in shape units
    int px0, py0, px1, py1;  // pixel bounds of the quad (px1, py1 exclusive)
};

Placement place(const VelloidInst& i, const CoverageView& v) {
    Placement p;
    const double s = v.scale;
    // pixel = J * em + c
    const double J00 = s * i.m0, J01 = s * i.m2, J10 = -s * i.m1, J11 = -s * i.m3;
    p.cx = v.left + s * i.m4;
    p.cy = v.top + s * (double(v.pageHeight) - i.m5);
    const double det = J00 * J11 - J01 * J10;
    if (!(std::fabs(det) > 0) || !std::isfinite(det)) return p;  // a zero-area quad draws nothing
    p.inv[0] = J11 / det;
    p.inv[1] = -J01 / det;
    p.inv[2] = -J10 / det;
    p.inv[3] = J00 / det;
    // fwidth(em) = |d em/d x| + |d em/d y|.
    p.q = {float(1 / (std::fabs(p.inv[0]) + std::fabs(p.inv[1]))),
           float(1 / (std::fabs(p.inv[2]) + std::fabs(p.inv[3])))};

    // SlugVS steps 1 and 2: 1.5 pixels of dilation, measured in shape units.
    float k = std::sqrt(std::fabs(i.m0 * i.m3 - i.m1 * i.m2));
    float pad = 1.5f / (v.scale * std::fmax(k, 1e-6f));
    p.lo[0] = i.x0 - pad;
    p.lo[1] = i.y0 - pad;
    p.hi[0] = i.x1 + pad;
    p.hi[1] = i.y1 + pad;

    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int c = 0; c < 4; ++c) {
        double ex = (c & 1) ? p.hi[0] : p.lo[0], ey = (c & 2) ? p.hi[1] : p.lo[1];
        double x = J00 * ex + J01 * ey + p.cx, y = J10 * ex + J11 * ey + p.cy;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (!std::isfinite(minX + maxX + minY + maxY)) return p;
    auto clampPx = [](double x) { return int(std::fmin(std::fmax(x, -1e9), 1e9)); };
    p.px0 = clampPx(std::floor(minX));
    p.py0 = clampPx(std::floor(minY));
    p.px1 = clampPx(std::ceil(maxX)) + 1;
    p.py1 = clampPx(std::ceil(maxY)) + 1;
    p.ok = true;
    return p;
}

// em at the pixel centre, or false when the centre lies outside the quad (no fragment). Centres
// exactly on a quad edge count as inside; the GPU's tie rule may differ there, which only the
// 1.5-pixel fringe (coverage 0) can reach.
bool emAt(const Placement& p, int px, int py, V2& em) {
    const double dx = px + 0.5 - p.cx, dy = py + 0.5 - p.cy;
    em = {float(p.inv[0] * dx + p.inv[1] * dy), float(p.inv[2] * dx + p.inv[3] * dy)};
    return em.x >= p.lo[0] && em.x <= p.hi[0] && em.y >= p.lo[1] && em.y <= p.hi[1];
}

Inst instFields(const VelloidInst& i) { return {i.bsx, i.bsy, i.box, i.boy, i.tx, i.ty, i.mx, i.my}; }

Texels texels(const CoverageTextures& t) {
    uint32_t log2 = std::min<uint32_t>(t.log2Width, 31);
    return {t, 1u << log2, log2};
}

// Float -> 8-bit unorm as a render target stores it.
float unorm8(float v) { return std::nearbyint(sat(v) * 255.0f) / 255.0f; }

}  // namespace

float coverage_at(const CoverageTextures& tex, const VelloidInst& inst, const CoverageView& view, int px,
                  int py, uint32_t* curves) {
    if (curves) *curves = 0;
    Placement p = place(inst, view);
    V2 em;
    if (!p.ok || !emAt(p, px, py, em)) return 0;
    uint32_t n = 0;
    float a = coverageAtPoint(texels(tex), instFields(inst), em, p.q, n);
    if (curves) *curves = n;
    return a;
}

int coverage_draw(const CoverageTextures& tex, const VelloidInst* insts, int count, const CoverageView& view,
                  float* layer, int width, int height, CoverageStats* stats) {
    if (!layer || width < 1 || height < 1 || count < 0 || (count > 0 && !insts)) return -1;
    const Texels t = texels(tex);
    for (int n = 0; n < count; ++n) {
        const VelloidInst& i = insts[n];
        Placement p = place(i, view);
        if (!p.ok) continue;
        const Inst fields = instFields(i);
        // SlugVS step 3: straight colour from the colour word.
        const float r = float(i.color & 0xFF) / 255, g = float((i.color >> 8) & 0xFF) / 255,
                    b = float((i.color >> 16) & 0xFF) / 255, alpha = float(i.color >> 24) / 255;
        for (int py = std::max(p.py0, 0); py < std::min(p.py1, height); ++py) {
            for (int px = std::max(p.px0, 0); px < std::min(p.px1, width); ++px) {
                V2 em;
                if (!emAt(p, px, py, em)) continue;
                uint32_t curves = 0;
                float a = coverageAtPoint(t, fields, em, p.q, curves);
                if (stats) {
                    stats->fragments++;
                    stats->curves += curves;
                }
                // SlugPS: discard below 0.001, else (colour, coverage x alpha) unpremultiplied.
                if (a < 0.001f) continue;
                if (stats) {
                    stats->covered++;
                    stats->coveredCurves += curves;
                }
                const float sa = a * alpha;
                // Shape pass blend: colour src alpha / inverse src alpha, alpha one / inverse
                // src alpha; the target stores 8 bits a channel.
                float* d = &layer[(size_t(py) * width + px) * 4];
                d[0] = unorm8(r * sa + d[0] * (1 - sa));
                d[1] = unorm8(g * sa + d[1] * (1 - sa));
                d[2] = unorm8(b * sa + d[2] * (1 - sa));
                d[3] = unorm8(sa + d[3] * (1 - sa));
            }
        }
    }
    return 0;
}

int coverage_render(const CoverageTextures& tex, const VelloidInst* insts, int count,
                    const CoverageView& view, uint8_t* out, int width, int height, int channels,
                    CoverageStats* stats) {
    if (!out || width < 1 || height < 1 || (channels != 3 && channels != 4) || count < 0 ||
        (count > 0 && !insts))
        return -1;
    // The retained page image: premultiplied RGBA, cleared to transparent black.
    std::vector<float> layer(size_t(width) * height * 4, 0.0f);
    coverage_draw(tex, insts, count, view, layer.data(), width, height, stats);
    // Composite (premultiplied: one / inverse src alpha) over a white window.
    for (size_t k = 0; k < size_t(width) * height; ++k) {
        const float* s = &layer[k * 4];
        uint8_t* o = out + k * channels;
        for (int c = 0; c < 3; ++c) o[c] = uint8_t(std::nearbyint(sat(s[c] + (1 - s[3])) * 255));
        if (channels == 4) o[3] = 255;
    }
    return 0;
}

}  // namespace slughorn
