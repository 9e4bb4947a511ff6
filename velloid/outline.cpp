// Filled outlines of paths and glyphs: one decomposition for both.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "budget.h"
#include "outline.h"
#include "pdfium_api.h"

// Closes the open sub-path with a line back to its start when it is not already there.
static void close_subpath(slughorn::CurveDecomposer& dec, float sx, float sy) {
    if (std::fabs(dec.curX - sx) > 1e-6f || std::fabs(dec.curY - sy) > 1e-6f) dec.lineTo(sx, sy);
}

void outline_from_segments(const std::vector<PathSeg>& segs, float tolerance, size_t maxCurves,
                           std::vector<slughorn::Atlas::Curve>& out) {
    // A long path gets room for its curves at once: grown a doubling at a time, a million
    // segments are copied over and over. A line makes one curve, a sub-path's close at most one
    // more, a cubic at least one (more grow the list); a short path just grows.
    if (segs.size() >= 256) {
        size_t n = 0;
        for (const PathSeg& g : segs) n += g.type == FPDF_SEGMENT_LINETO || g.type == FPDF_SEGMENT_MOVETO;
        n += (segs.size() - n) / 3;  // the cubics
        out.reserve(out.size() + std::min(n + 1, maxCurves));
    }
    slughorn::CurveDecomposer dec(out, tolerance);
    bool open = false;
    float sx = 0, sy = 0;
    float cx[3], cy[3];
    int nc = 0;
    for (const PathSeg& g : segs) {
        float x = (float)g.x, y = (float)g.y;
        if (g.type == FPDF_SEGMENT_MOVETO || (g.type == FPDF_SEGMENT_LINETO && !open)) {
            if (open) close_subpath(dec, sx, sy);
            if (!std::isfinite(x) || !std::isfinite(y))
                throw std::runtime_error("CurveDecomposer: non-finite coordinate in path data");
            dec.curX = sx = x;
            dec.curY = sy = y;
            open = true;
            nc = 0;
        } else if (g.type == FPDF_SEGMENT_LINETO) {
            dec.lineTo(x, y);
            nc = 0;
        } else if (g.type == FPDF_SEGMENT_BEZIERTO) {
            cx[nc] = x, cy[nc] = y;
            if (++nc == 3) {
                dec.cubicTo(cx[0], cy[0], cx[1], cy[1], cx[2], cy[2]);
                nc = 0;
            }
        }
        if (g.close && open) {
            close_subpath(dec, sx, sy);
            open = false;
        }
        // Checked a segment at a time: one cubic adds at most 512 quadratics past the limit.
        if (out.size() > maxCurves) throw BudgetExceeded();
    }
    if (open) close_subpath(dec, sx, sy);
    if (out.size() > maxCurves) throw BudgetExceeded();
}
