// Path objects: a filled path becomes one filled outline; a stroked path is outlined into
// polygons. Opaque strokes of one colour gather in a stroke batch emitted as one shape;
// translucent strokes are emitted alone so their overlaps are not darkened. In line mode, straight
// opaque strokes become line records, and so do thin opaque curves, dashes and dots, flattened
// (LINES_THIN_MAX), so they never fade below one device pixel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "budget.h"
#include "build_scratch.h"
#include "clip_stage.h"
#include "lines.h"
#include "outline.h"
#include "path_seg.h"
#include "paths.h"
#include "shape_queue.h"
#include "snap.h"
#include "strokes.h"

static const float FILL_TOLERANCE = 0.001f;  // page points

static uint32_t pack_color(unsigned r, unsigned g, unsigned b, unsigned a) {
    return (r & 255) | (g & 255) << 8 | (b & 255) << 16 | (a & 255) << 24;
}

// The stroke's sub-paths, curves flattened; throws BudgetExceeded once they hold more than
// maxPoints points (a curve flattens into up to 96).
static std::vector<SubPath> stroke_subpaths(const std::vector<PathSeg>& segs, size_t maxPoints) {
    std::vector<SubPath> out;
    size_t points = 0;
    SubPath cur;
    P c[3];
    int nc = 0;
    for (const PathSeg& g : segs) {
        if (g.type == FPDF_SEGMENT_MOVETO) {
            if (!cur.pts.empty()) out.push_back(std::move(cur));
            cur = SubPath();
            cur.pts.push_back({g.x, g.y});
            nc = 0;
        } else if (g.type == FPDF_SEGMENT_LINETO) {
            cur.pts.push_back({g.x, g.y});
            nc = 0;
        } else if (g.type == FPDF_SEGMENT_BEZIERTO) {
            c[nc] = {g.x, g.y};
            if (++nc == 3) {
                P p0 = cur.pts.empty() ? c[0] : cur.pts.back();
                size_t had = cur.pts.size();
                flatten_cubic(cur.pts, p0, c[0], c[1], c[2]);
                points += cur.pts.size() - had;
                if (points > maxPoints) throw BudgetExceeded();
                nc = 0;
            }
        }
        if (g.close) {
            cur.closed = true;
            out.push_back(std::move(cur));
            cur = SubPath();
        }
    }
    if (!cur.pts.empty()) out.push_back(std::move(cur));
    return out;
}

void paths_process(BuildScratch& s, FPDF_PAGEOBJECT obj, const Mat& M) {
    double tRead = build_now_ms();
    int fillMode = 0;
    FPDF_BOOL stroked = 0;
    FPDFPath_GetDrawMode(obj, &fillMode, &stroked);
    int n = FPDFPath_CountSegments(obj);
    if (n <= 0) return;
    if ((uint64_t)n > s.segmentsLeft) {
        s.segmentsLeft = 0;
        s.left.overBudget++;
        return;
    }
    s.segmentsLeft -= (uint64_t)n;
    std::vector<PathSeg> segs;
    segs.reserve(n);
    for (int i = 0; i < n; i++) {
        FPDF_PATHSEGMENT sg = FPDFPath_GetPathSegment(obj, i);
        if (!sg) continue;
        float x = 0, y = 0;
        FPDFPathSegment_GetPoint(sg, &x, &y);
        PathSeg g;
        g.type = FPDFPathSegment_GetType(sg);
        g.close = FPDFPathSegment_GetClose(sg) != 0;
        mat_apply(M, x, y, &g.x, &g.y);
        // A point beyond numbers (a 1e38 coordinate under a 1e10 matrix) would reach the records
        // and the snap corners: the whole object is left out, fill and stroke.
        if (!budget_sane(g.x) || !budget_sane(g.y)) {
            s.left.nonFinite++;
            return;
        }
        segs.push_back(g);
    }
    // The stroke's width and dashes in page space, checked before anything is collected.
    double det = std::sqrt(std::fabs(M.a * M.d - M.b * M.c));
    double width = 1, phase = 0;
    std::vector<double> dashes;
    if (stroked) {
        float w = 1;
        if (!FPDFPageObj_GetStrokeWidth(obj, &w)) w = 1;
        width = w * det;
        int nd = FPDFPageObj_GetDashCount(obj);
        std::vector<float> da(nd > 0 ? nd : 0);
        float ph = 0;
        if (nd > 0 && FPDFPageObj_GetDashArray(obj, da.data(), (size_t)nd)) {
            bool negative = false;
            for (float v : da) {
                dashes.push_back(v * det);
                negative |= v < 0;
            }
            if (FPDFPageObj_GetDashPhase(obj, &ph)) phase = ph * det;
            if (dashes.size() % 2) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
            if (negative) dashes.clear();  // not a dash pattern: drawn solid, as PDFium draws it
        }
        bool sane = budget_sane(width) && budget_sane(phase);
        for (double d : dashes) sane &= budget_sane(d);
        if (!sane) {
            s.left.nonFinite++;
            return;
        }
    }
    double tSnap = build_now_ms();
    s.times.pathRead += tSnap - tRead;
    SnapMark mark = clip_stage_mark(s);
    snap_collect_path(s, segs, fillMode != 0, stroked != 0);
    if (s.clip) clip_stage_snap(s, *s.clip, mark);
    s.times.snap += build_now_ms() - tSnap;

    unsigned fr = 0, fg = 0, fb = 0, fa = 0, sr = 0, sgc = 0, sb = 0, sa = 0;
    bool doFill = fillMode != 0 && FPDFPageObj_GetFillColor(obj, &fr, &fg, &fb, &fa) && fa != 0;
    bool doStroke = stroked && FPDFPageObj_GetStrokeColor(obj, &sr, &sgc, &sb, &sa) && sa != 0;
    if (!doFill && !doStroke) return;

    // Geometry first: a non-finite value anywhere drops the whole object, fill and stroke.
    Curves fillC, strokeC;
    StrokeStyle st;
    bool strokeAsLines = false, thinAsLines = false;
    std::vector<SubPath> thinPolys;
    ShapeQueue& q = s.queue;
    try {
        // A fill gets at least one curve a segment: one that cannot fit is not decomposed at all.
        if (doFill && segs.size() > q.curvesLeft) throw BudgetExceeded();
        if (doFill) outline_from_segments(segs, FILL_TOLERANCE, q.curvesLeft, fillC);
        if (doFill && s.clip) clip_curves(*s.clip, fillC);
        if (doStroke) {
            st.width = std::fmax(width, 0.3);
            int cap = FPDFPageObj_GetLineCap(obj), join = FPDFPageObj_GetLineJoin(obj);
            st.cap = cap >= 0 && cap <= 2 ? cap : 0;
            st.join = join >= 0 && join <= 2 ? join : 0;
            strokeAsLines = s.lineMode && sa == 255 && dashes.empty() && lines_stroke_fits(segs);
            thinAsLines = s.lineMode && sa == 255 && !strokeAsLines && st.width <= LINES_THIN_MAX;
            // A line record per segment (per flattened point of a thin curve): past the budget
            // only the path's beginning is drawn.
            size_t linesLeft = BUDGET_LINES - std::min(BUDGET_LINES, s.lines.size());
            if ((strokeAsLines || thinAsLines) && segs.size() > linesLeft) {
                if (linesLeft < 2) throw BudgetExceeded();
                segs.resize(linesLeft + 1);
                s.left.overBudget++;
            }
            size_t used = fillC.size() + q.batch.size();
            size_t maxCurves = used < q.curvesLeft ? q.curvesLeft - used : 0;
            bool dashesGaveUp = false;
            double dashSum = 0;
            for (double d : dashes) dashSum += d;
            if (!strokeAsLines) {
                // Each point makes a line record, or a segment outline of four curves at least.
                size_t maxPoints = thinAsLines ? linesLeft : maxCurves / 4;
                for (SubPath& sp : stroke_subpaths(segs, maxPoints)) {
                    // A lone move draws nothing (the outline would put a round cap's disc there).
                    if (thinAsLines && sp.pts.size() < 2) continue;
                    if (dashes.empty()) {
                        if (thinAsLines)
                            thinPolys.push_back(std::move(sp));
                        else
                            strokePolyline(strokeC, sp.pts, sp.closed, st, maxCurves);
                    } else {
                        size_t budgetBefore = s.dashBudget;
                        auto pieces = dash_pieces(sp.pts, sp.closed, dashes, phase, &s.dashBudget);
                        // Past the page's dashes the polyline comes back whole: drawn solid, counted.
                        dashesGaveUp |= pieces.size() == 1 && s.dashBudget == budgetBefore &&
                                        sp.pts.size() > 1 && dashSum > 1e-9;
                        for (auto& piece : pieces) {
                            if (thinAsLines)
                                thinPolys.push_back(SubPath{std::move(piece), false});
                            else
                                strokePolyline(strokeC, std::move(piece), false, st, maxCurves);
                        }
                    }
                }
                if (s.clip) clip_curves(*s.clip, strokeC);
            }
            if (dashesGaveUp) s.left.overBudget++;
        }
    } catch (const BudgetExceeded&) {
        s.left.overBudget++;
        return;
    } catch (const std::exception&) {
        return;
    }

    if (doFill) {
        if (fillMode == FPDF_FILLMODE_ALTERNATE) s.nEvenOdd++;
        s.nFills++;
        strokes_flush(s.queue);
        shape_add(s.queue, shape_name(s.queue, 'f'), std::move(fillC), Mat(), pack_color(fr, fg, fb, fa));
    }
    if (doStroke) {
        if (strokeAsLines || thinAsLines) {
            double tLines = build_now_ms();
            if (strokeAsLines)
                lines_from_stroke(s, segs, st.width, st.cap, st.join, pack_color(sr, sgc, sb, 0));
            else
                lines_from_polylines(s, thinPolys, st.width, st.cap, st.join, pack_color(sr, sgc, sb, 0));
            s.times.lines += build_now_ms() - tLines;
            return;
        }
        s.nStrokes++;
        if (strokeC.empty()) return;
        if (sa == 255) {
            strokes_batch_add(s.queue, std::move(strokeC), pack_color(sr, sgc, sb, 255));
        } else {
            strokes_flush(s.queue);
            shape_add(s.queue, shape_name(s.queue, 's'), std::move(strokeC), Mat(),
                      pack_color(sr, sgc, sb, sa));
        }
    }
}
