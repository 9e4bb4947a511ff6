#include "shape_queue.h"

#include <algorithm>
#include <cmath>

static const size_t BATCH_MAX_CURVES = 600;
static const double BATCH_MAX_EXTENT = 150;  // points

void shape_queue_clear(ShapeQueue& q) {
    q.pending.clear();
    q.jobs.clear();
    q.batch.clear();
    q.batchColor = 0;
    q.batchBox[0] = q.batchBox[1] = 1e30;
    q.batchBox[2] = q.batchBox[3] = -1e30;
    q.shapeNames = 0;
}

std::string shape_name(ShapeQueue& q, char prefix) { return prefix + std::to_string(q.shapeNames++); }

// Stored around its own centre: float curves near the origin keep their precision on a large page.
void shape_add(ShapeQueue& q, const std::string& name, Curves&& curves, const Mat& M, uint32_t color) {
    if (curves.empty()) return;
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
    if (curves.size() > 64)
        job.info.bandsX = job.info.bandsY = (uint32_t)std::min<size_t>(curves.size() / 12, 32);
    job.info.curves = std::move(curves);
    Pending pd;
    pd.key = job.key;
    pd.m = M;
    pd.m.e = M.e + M.a * cx + M.c * cy;
    pd.m.f = M.f + M.b * cx + M.d * cy;
    pd.color = color;
    q.jobs.push_back(std::move(job));
    q.pending.push_back(std::move(pd));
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
