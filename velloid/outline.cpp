// Filled outlines of paths and glyphs: one decomposition for both.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "budget.h"
#include "outline.h"
#include "pdfium_api.h"

// The decomposition's working list is given up after an outline of more curves than this, rather
// than held by the thread.
static const size_t OUTLINE_WORK_KEEP = 1 << 16;

// Closes the open sub-path with a line back to its start when it is not already there.
static void close_subpath(slughorn::CurveDecomposer& dec, float sx, float sy) {
    if (std::fabs(dec.curX - sx) > 1e-6f || std::fabs(dec.curY - sy) > 1e-6f) dec.lineTo(sx, sy);
}

void outline_from_segments(const std::vector<PathSeg>& segs, float tolerance, size_t maxCurves,
                           std::vector<slughorn::Atlas::Curve>& out) {
    // Decomposed into a list the thread keeps from outline to outline, then copied out at its
    // size: grown a doubling at a time into fresh memory, each glyph's few hundred curves were
    // copied ten times over, and a large fill's more often still.
    thread_local std::vector<slughorn::Atlas::Curve> t_work;
    std::vector<slughorn::Atlas::Curve>& work = t_work;
    work.clear();
    const size_t base = out.size();
    slughorn::CurveDecomposer dec(work, tolerance);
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
        if (base + work.size() > maxCurves) throw BudgetExceeded();
    }
    if (open) close_subpath(dec, sx, sy);
    if (base + work.size() > maxCurves) throw BudgetExceeded();
    out.insert(out.end(), work.begin(), work.end());
    if (work.capacity() > OUTLINE_WORK_KEEP) std::vector<slughorn::Atlas::Curve>().swap(work);
}
