#include "page_ref.h"

#include <algorithm>
#include <cmath>
#include <vector>

using slughorn::CoverageView;

static float sat(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }
static float unorm8(float v) { return std::nearbyint(sat(v) * 255.0f) / 255.0f; }

// Page point (y up) of a pixel centre.
static void page_of_pixel(const CoverageView& v, int px, int py, float* x, float* y) {
    *x = (px + 0.5f - v.left) / v.scale;
    *y = v.pageHeight - (py + 0.5f - v.top) / v.scale;
}

// The line stage's reach of an end past its end point (sl_reach in slug_common.glsl): round and
// square caps the half-width; butt and continuing ends none.
static float reach(unsigned cap, float hw) { return cap == 1 || cap == 2 ? hw : 0; }

static float across(float b, float hh) { return sat(std::fmin(b + 0.5f, hh) - std::fmax(b - 0.5f, -hh)); }

static float cap_height(float h, float d) { return std::sqrt(std::fmax(h * h - d * d, 0.0f)); }

// The drawn half-width in points: the record's width, at least view.leastLinePx pixels.
static float drawn_half_width(const VelloidLine& l, const CoverageView& v) {
    return std::fmax(l.w * v.scale, v.leastLinePx) / (2 * v.scale);
}

struct V2 {
    float x, y;
};

static V2 point(const VelloidLine& l, int which) { return which ? V2{l.x1, l.y1} : V2{l.x0, l.y0}; }

// LineVS's sl_dir: the unit direction of a record, 0 for a dot.
static V2 dir_of(const VelloidLine& l) {
    float dx = l.x1 - l.x0, dy = l.y1 - l.y0, len = std::hypot(dx, dy);
    return len > 1e-6f ? V2{dx / len, dy / len} : V2{0, 0};
}

// LineVS's sl_next_dir: the direction of the adjacent record at one end when it has the same
// point there and turns by less than 120 degrees; dir itself when there is none.
static V2 next_dir(const VelloidLine* lines, int count, int i, bool end, V2 dir) {
    int other = end ? i + 1 : i - 1;
    if (other < 0 || other >= count) return dir;
    V2 p = point(lines[other], end ? 0 : 1), at = point(lines[i], end ? 1 : 0);
    if (p.x != at.x || p.y != at.y) return dir;
    V2 d = dir_of(lines[other]);
    return d.x * dir.x + d.y * dir.y > -0.5f ? d : dir;
}

// Target pixel of a page point, as sl_target_px.
static V2 target_px(const CoverageView& v, V2 p) {
    return {v.left + p.x * v.scale, v.top + (v.pageHeight - p.y) * v.scale};
}

// LinePS's sl_side: >= 0 when the pixel centre lies ahead of the cut through `at` (target
// pixels) with normal m (page axes) along the run.
static float side(int px, int py, V2 at, V2 m) {
    return (px + 0.5f - at.x) * m.x + (py + 0.5f - at.y) * -m.y;
}

float page_ref_line_coverage(const VelloidLine* lines, int count, int i, const CoverageView& view, int px,
                             int py) {
    const VelloidLine& l = lines[i];
    float len = std::hypot(l.x1 - l.x0, l.y1 - l.y0);
    V2 u = dir_of(l);
    // A dot (a zero-length record) lies along x.
    if (len <= 1e-6f) u = {1, 0};
    float nx = -u.y, ny = u.x;
    unsigned cs = (l.color >> 24) & 3, ce = (l.color >> 26) & 3;
    float hw = drawn_half_width(l, view), m = 1.0f / view.scale;
    // Continuing ends: the bisector normals and how far each cut leans past its end point.
    V2 d0 = cs == 3 ? next_dir(lines, count, i, false, u) : u;
    V2 d1 = ce == 3 ? next_dir(lines, count, i, true, u) : u;
    V2 m0 = {d0.x + u.x, d0.y + u.y}, m1 = {u.x + d1.x, u.y + d1.y};
    float k0 = std::fabs(d0.x * nx + d0.y * ny) / (1 + d0.x * u.x + d0.y * u.y);
    float k1 = std::fabs(d1.x * nx + d1.y * ny) / (1 + d1.x * u.x + d1.y * u.y);
    // The quad: half-lengths towards each end over the cap plus one pixel of fringe, or over a
    // continuing end's cut at the quad's side plus a twentieth of a pixel.
    float lb = hw + m;
    float laEnd = len / 2 + (ce == 3 ? k1 * lb + 0.05f * m : reach(ce, hw) + m);
    float laStart = len / 2 + (cs == 3 ? k0 * lb + 0.05f * m : reach(cs, hw) + m);
    float x, y;
    page_of_pixel(view, px, py, &x, &y);
    float mx = (l.x0 + l.x1) / 2, my = (l.y0 + l.y1) / 2;
    float along = (x - mx) * u.x + (y - my) * u.y, across_pt = (x - mx) * nx + (y - my) * ny;
    if (along > laEnd || along < -laStart || std::fabs(across_pt) > lb) return 0;
    // LinePS: the pixel's extent along the line, split into body and round-cap parts.
    float a = along * view.scale, b = across_pt * view.scale;
    float L = len / 2 * view.scale, h = hw * view.scale;
    float lo = -L - reach(cs, h), hi = L + reach(ce, h);
    // A continuing end cuts hard along the bisector: the pixel is the record's when its centre
    // lies on the record's side.
    float top = ce == 3 ? (side(px, py, target_px(view, point(l, 1)), m1) < 0 ? a + 0.5f : a - 0.5f)
                        : std::fmin(a + 0.5f, hi);
    float bottom = cs == 3 ? (side(px, py, target_px(view, point(l, 0)), m0) >= 0 ? a - 0.5f : a + 0.5f)
                           : std::fmax(a - 0.5f, lo);
    float inside = std::fmax(top - bottom, 0.0f);
    float capS = cs == 1 ? std::fmax(std::fmin(top, -L) - bottom, 0.0f) : 0;
    float capE = ce == 1 ? std::fmax(top - std::fmax(bottom, L), 0.0f) : 0;
    float cov = std::fmax(inside - capS - capE, 0.0f) * across(b, h);
    // A round cap narrows the stroke to the half circle's height at the middle of its part.
    if (capS > 0) cov += capS * across(b, cap_height(h, -L - (bottom + std::fmin(top, -L)) * 0.5f));
    if (capE > 0) cov += capE * across(b, cap_height(h, (std::fmax(bottom, L) + top) * 0.5f - L));
    cov = std::fmin(cov, 1.0f);
    return cov < 0.002f ? 0 : cov;
}

static void draw_lines(const VelloidLine* lines, int nlines, int first, int count, const CoverageView& v,
                       float* layer, int w, int h) {
    for (int i = first; i < first + count; i++) {
        const VelloidLine& l = lines[i];
        // Pixel bounds of the line's quad: a square cap reaches hw * sqrt(2) diagonally, a
        // continuing end's cut (turns up to 20 degrees) less.
        float ext = drawn_half_width(l, v) * 1.4144f + 2.0f / v.scale;
        float x0 = std::fmin(l.x0, l.x1) - ext, x1 = std::fmax(l.x0, l.x1) + ext;
        float y0 = std::fmin(l.y0, l.y1) - ext, y1 = std::fmax(l.y0, l.y1) + ext;
        int px0 = std::max(0, (int)std::floor(v.left + x0 * v.scale) - 1);
        int px1 = std::min(w, (int)std::ceil(v.left + x1 * v.scale) + 1);
        int py0 = std::max(0, (int)std::floor(v.top + (v.pageHeight - y1) * v.scale) - 1);
        int py1 = std::min(h, (int)std::ceil(v.top + (v.pageHeight - y0) * v.scale) + 1);
        float r = (l.color & 255) / 255.0f, g = ((l.color >> 8) & 255) / 255.0f,
              b = ((l.color >> 16) & 255) / 255.0f;
        for (int py = py0; py < py1; py++)
            for (int px = px0; px < px1; px++) {
                float a = page_ref_line_coverage(lines, nlines, i, v, px, py);
                if (a <= 0) continue;
                float* d = layer + ((size_t)py * w + px) * 4;
                d[0] = unorm8(r * a + d[0] * (1 - a));
                d[1] = unorm8(g * a + d[1] * (1 - a));
                d[2] = unorm8(b * a + d[2] * (1 - a));
                d[3] = unorm8(a + d[3] * (1 - a));
            }
    }
}

// Images: premultiplied texels averaged over the pixel's footprint (what a mip chain with
// trilinear filtering approximates), composited with one / inverse source alpha.
static void draw_images(const VelloidImage* imgs, int n, const CoverageView& v, float* layer, int w, int h) {
    for (int k = 0; k < n; k++) {
        const VelloidImage& im = imgs[k];
        double det = (double)im.m0 * im.m3 - (double)im.m1 * im.m2;
        if (std::fabs(det) < 1e-12 || !im.pixels) continue;
        // Unit square corners in pixels for the bounding box.
        double cx[4], cy[4];
        for (int c = 0; c < 4; c++) {
            double u = c & 1, t = c >> 1;
            double x = im.m0 * u + im.m2 * t + im.m4, y = im.m1 * u + im.m3 * t + im.m5;
            cx[c] = v.left + x * v.scale;
            cy[c] = v.top + (v.pageHeight - y) * v.scale;
        }
        int px0 = std::max(0, (int)std::floor(*std::min_element(cx, cx + 4)));
        int px1 = std::min(w, (int)std::ceil(*std::max_element(cx, cx + 4)));
        int py0 = std::max(0, (int)std::floor(*std::min_element(cy, cy + 4)));
        int py1 = std::min(h, (int)std::ceil(*std::max_element(cy, cy + 4)));
        // Texels per pixel along each image axis.
        double fu = im.width / (std::hypot(im.m0, im.m1) * v.scale);
        double fv = im.height / (std::hypot(im.m2, im.m3) * v.scale);
        int su = std::clamp((int)std::ceil(fu), 1, 8), sv = std::clamp((int)std::ceil(fv), 1, 8);
        for (int py = py0; py < py1; py++)
            for (int px = px0; px < px1; px++) {
                float acc[4] = {0, 0, 0, 0};
                int hits = 0;
                for (int j = 0; j < sv; j++)
                    for (int i = 0; i < su; i++) {
                        double sx = px + (i + 0.5) / su, sy = py + (j + 0.5) / sv;
                        double x = (sx - v.left) / v.scale, y = v.pageHeight - (sy - v.top) / v.scale;
                        x -= im.m4, y -= im.m5;
                        double u = (im.m3 * x - im.m2 * y) / det, t = (-im.m1 * x + im.m0 * y) / det;
                        if (u < 0 || u >= 1 || t < 0 || t >= 1) continue;
                        int tx = std::min(im.width - 1, (int)(u * im.width));
                        int ty = std::min(im.height - 1, (int)((1 - t) * im.height));
                        const uint8_t* p = im.pixels + ((size_t)ty * im.width + tx) * 4;
                        acc[0] += p[2], acc[1] += p[1], acc[2] += p[0], acc[3] += p[3];
                        hits++;
                    }
                if (!hits) continue;
                float* d = layer + ((size_t)py * w + px) * 4;
                float n = (float)(su * sv) * 255.0f;  // samples outside the image count as empty
                float sa = acc[3] / n;
                for (int c = 0; c < 3; c++) d[c] = unorm8(acc[c] / n + d[c] * (1 - sa));
                d[3] = unorm8(sa + d[3] * (1 - sa));
            }
    }
}

int page_ref_render(const PageRefInput& in, const CoverageView& view, uint8_t* out, int width, int height,
                    int channels, slughorn::CoverageStats* stats) {
    if (!out || width < 1 || height < 1 || (channels != 3 && channels != 4)) return -1;
    std::vector<float> layer((size_t)width * height * 4, 0.0f);
    draw_images(in.images, in.nimages, view, layer.data(), width, height);
    int e = 0;
    for (int g = 0; g <= in.ngroups; g++) {
        int upto = g < in.ngroups ? (int)in.groups[g].inst : in.ninsts;
        upto = std::min(upto, in.ninsts);
        if (upto > e)
            slughorn::coverage_draw(in.tex, in.insts + e, upto - e, view, layer.data(), width, height, stats);
        if (g < in.ngroups) {
            draw_lines(in.lines, in.nlines, (int)in.groups[g].first, (int)in.groups[g].count, view,
                       layer.data(), width, height);
            e = std::max(e, upto);
        }
    }
    for (size_t k = 0; k < (size_t)width * height; k++) {
        const float* s = &layer[k * 4];
        uint8_t* o = out + k * channels;
        for (int c = 0; c < 3; c++) o[c] = (uint8_t)std::nearbyint(sat(s[c] + (1 - s[3])) * 255);
        if (channels == 4) o[3] = 255;
    }
    return 0;
}

PageRefInput page_ref_from(const PageRefSource& src) {
    PageRefInput in;
    int cw = 0, ch = 0, bw = 0, bh = 0;
    in.tex.curves = (const float*)src.curve_texture(&cw, &ch);
    in.tex.curveHeight = (uint32_t)ch;
    in.tex.bands = (const uint16_t*)src.band_texture(&bw, &bh);
    in.tex.bandHeight = (uint32_t)bh;
    in.tex.log2Width = (uint32_t)src.texture_log2_width();
    in.insts = src.instances(&in.ninsts);
    if (src.lines && src.line_groups) {
        in.lines = src.lines(&in.nlines);
        in.groups = src.line_groups(&in.ngroups);
    }
    static std::vector<VelloidImage> imgs;
    imgs.assign(src.image_count && src.image ? src.image_count() : 0, VelloidImage{});
    for (size_t i = 0; i < imgs.size(); i++) src.image((int)i, &imgs[i]);
    in.images = imgs.data();
    in.nimages = (int)imgs.size();
    return in;
}
