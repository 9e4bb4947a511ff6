// Path objects: a filled path becomes one filled outline; a stroked path is outlined into
// polygons. Opaque strokes of one colour gather in a stroke batch emitted as one shape;
// translucent strokes are emitted alone so their overlaps are not darkened. In line mode, straight
// opaque strokes become line records, and so do thin opaque curves, dashes and dots, flattened
// (LINES_THIN_MAX), so they never fade below one device pixel.
#include <cmath>
#include <cstdio>
#include <stdexcept>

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

static std::vector<SubPath> stroke_subpaths(const std::vector<PathSeg>& segs) {
    std::vector<SubPath> out;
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
                flatten_cubic(cur.pts, p0, c[0], c[1], c[2]);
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
    int fillMode = 0;
    FPDF_BOOL stroked = 0;
    FPDFPath_GetDrawMode(obj, &fillMode, &stroked);
    int n = FPDFPath_CountSegments(obj);
    if (n <= 0) return;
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
        segs.push_back(g);
    }
    SnapMark mark = clip_stage_mark(s);
    snap_collect_path(s, segs, fillMode != 0, stroked != 0);
    if (s.clip) clip_stage_snap(s, *s.clip, mark);

    unsigned fr = 0, fg = 0, fb = 0, fa = 0, sr = 0, sgc = 0, sb = 0, sa = 0;
    bool doFill = fillMode != 0 && FPDFPageObj_GetFillColor(obj, &fr, &fg, &fb, &fa) && fa != 0;
    bool doStroke = stroked && FPDFPageObj_GetStrokeColor(obj, &sr, &sgc, &sb, &sa) && sa != 0;
    if (!doFill && !doStroke) return;

    // Geometry first: a non-finite value anywhere drops the whole object, fill and stroke.
    Curves fillC, strokeC;
    StrokeStyle st;
    bool strokeAsLines = false, thinAsLines = false;
    std::vector<SubPath> thinPolys;
    try {
        if (doFill) outline_from_segments(segs, FILL_TOLERANCE, fillC);
        if (doFill && s.clip) clip_curves(*s.clip, fillC);
        if (doStroke) {
            double det = std::sqrt(std::fabs(M.a * M.d - M.b * M.c));
            float w = 1;
            if (!FPDFPageObj_GetStrokeWidth(obj, &w)) w = 1;
            st.width = std::fmax(w * det, 0.3);
            int cap = FPDFPageObj_GetLineCap(obj), join = FPDFPageObj_GetLineJoin(obj);
            st.cap = cap >= 0 && cap <= 2 ? cap : 0;
            st.join = join >= 0 && join <= 2 ? join : 0;
            std::vector<double> dashes;
            double phase = 0;
            int nd = FPDFPageObj_GetDashCount(obj);
            if (nd > 0) {
                std::vector<float> da(nd);
                float ph = 0;
                if (FPDFPageObj_GetDashArray(obj, da.data(), (size_t)nd)) {
                    for (float v : da) dashes.push_back(v * det);
                    if (FPDFPageObj_GetDashPhase(obj, &ph)) phase = ph * det;
                    if (dashes.size() % 2) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
                }
            }
            strokeAsLines = s.lineMode && sa == 255 && dashes.empty() && lines_stroke_fits(segs);
            thinAsLines = s.lineMode && sa == 255 && !strokeAsLines && st.width <= LINES_THIN_MAX;
            if (!strokeAsLines) {
                for (SubPath& sp : stroke_subpaths(segs)) {
                    // A lone move draws nothing (the outline would put a round cap's disc there).
                    if (thinAsLines && sp.pts.size() < 2) continue;
                    if (dashes.empty()) {
                        if (thinAsLines)
                            thinPolys.push_back(std::move(sp));
                        else
                            strokePolyline(strokeC, sp.pts, sp.closed, st);
                    } else {
                        for (auto& piece : dash_pieces(sp.pts, sp.closed, dashes, phase, &s.dashBudget)) {
                            if (thinAsLines)
                                thinPolys.push_back(SubPath{std::move(piece), false});
                            else
                                strokePolyline(strokeC, std::move(piece), false, st);
                        }
                    }
                }
                if (s.clip) clip_curves(*s.clip, strokeC);
            }
        }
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
        if (strokeAsLines) {
            lines_from_stroke(s, segs, st.width, st.cap, st.join, pack_color(sr, sgc, sb, 0));
            return;
        }
        if (thinAsLines) {
            lines_from_polylines(s, thinPolys, st.width, st.cap, st.join, pack_color(sr, sgc, sb, 0));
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
