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

float page_ref_line_coverage(const VelloidLine& l, const CoverageView& view, int px, int py) {
    float dx = l.x1 - l.x0, dy = l.y1 - l.y0;
    float len = std::fmax(std::hypot(dx, dy), 1e-6f);
    float ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    unsigned cs = (l.color >> 24) & 3, ce = (l.color >> 26) & 3;
    float hw = l.w / 2, m = 1.0f / view.scale;
    // The quad: half-lengths towards each end (caps extend it) plus one pixel of fringe.
    float laEnd = len / 2 + (ce > 0 ? hw : 0) + m, laStart = len / 2 + (cs > 0 ? hw : 0) + m;
    float lb = hw + m;
    float x, y;
    page_of_pixel(view, px, py, &x, &y);
    float mx = (l.x0 + l.x1) / 2, my = (l.y0 + l.y1) / 2;
    float along = (x - mx) * ux + (y - my) * uy, across = (x - mx) * nx + (y - my) * ny;
    if (along > laEnd || along < -laStart || std::fabs(across) > lb) return 0;
    float a = along * view.scale, b = across * view.scale;
    float L = len / 2 * view.scale, h = hw * view.scale;
    float lo = -L - (cs > 0 ? h : 0), hi = L + (ce > 0 ? h : 0);
    float hh = h;
    if (a > L && ce == 1) hh = std::sqrt(std::fmax(h * h - (a - L) * (a - L), 0.0f));
    if (a < -L && cs == 1) hh = std::sqrt(std::fmax(h * h - (-L - a) * (-L - a), 0.0f));
    float cov = sat(std::fmin(a + 0.5f, hi) - std::fmax(a - 0.5f, lo)) *
                sat(std::fmin(b + 0.5f, hh) - std::fmax(b - 0.5f, -hh));
    return cov < 0.002f ? 0 : cov;
}

static void draw_lines(const VelloidLine* lines, int first, int count, const CoverageView& v, float* layer,
                       int w, int h) {
    for (int i = first; i < first + count; i++) {
        const VelloidLine& l = lines[i];
        // Pixel bounds of the line's quad.
        float ext = l.w * 0.7072f + 2.0f / v.scale;  // a square cap reaches hw * sqrt(2) diagonally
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
                float a = page_ref_line_coverage(l, v, px, py);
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
            draw_lines(in.lines, (int)in.groups[g].first, (int)in.groups[g].count, view, layer.data(), width,
                       height);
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
