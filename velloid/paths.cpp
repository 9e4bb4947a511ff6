// Path objects: a filled path becomes one filled outline; a stroked path is outlined into
// polygons. Opaque strokes of one colour gather in a stroke batch emitted as one shape;
// translucent strokes are emitted alone so their overlaps are not darkened.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "lib_state.h"
#include "strokes.h"

static const float FILL_TOLERANCE = 0.001f;  // page points
static const size_t BATCH_MAX_CURVES = 600;
static const double BATCH_MAX_EXTENT = 150;  // points

static uint32_t pack_color(unsigned r, unsigned g, unsigned b, unsigned a) {
    return (r & 255) | (g & 255) << 8 | (b & 255) << 16 | (a & 255) << 24;
}

static std::string next_name(char prefix) {
    return prefix + std::to_string(lib().scratch.shapeNames++);
}

// Queues a shape: stored around its own centre (precision), band job, placement in paint order.
void shape_add(const std::string& name, Curves&& curves, const Mat& M, uint32_t color) {
    if (curves.empty()) return;
    BuildScratch& s = lib().scratch;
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
    if (curves.size() > 64) job.info.bandsX = job.info.bandsY = (uint32_t)std::min<size_t>(curves.size() / 12, 32);
    job.info.curves = std::move(curves);
    Pending pd;
    pd.key = job.key;
    pd.m = M;
    pd.m.e = M.e + M.a * cx + M.c * cy;
    pd.m.f = M.f + M.b * cx + M.d * cy;
    pd.color = color;
    s.jobs.push_back(std::move(job));
    s.pending.push_back(std::move(pd));
}

void strokes_flush() {
    BuildScratch& s = lib().scratch;
    if (s.batch.empty()) return;
    Curves c;
    c.swap(s.batch);
    shape_add(next_name('s'), std::move(c), Mat(), s.batchColor);
    s.batchBox[0] = s.batchBox[1] = 1e30;
    s.batchBox[2] = s.batchBox[3] = -1e30;
}

static void batch_add(Curves&& curves, uint32_t color) {
    BuildScratch& s = lib().scratch;
    double b[4] = {1e30, 1e30, -1e30, -1e30};
    for (const auto& c : curves)
        for (const auto& p : {c.p0, c.p1, c.p2}) {
            b[0] = std::fmin(b[0], p.x), b[1] = std::fmin(b[1], p.y);
            b[2] = std::fmax(b[2], p.x), b[3] = std::fmax(b[3], p.y);
        }
    if (!s.batch.empty()) {
        double ux0 = std::fmin(s.batchBox[0], b[0]), uy0 = std::fmin(s.batchBox[1], b[1]);
        double ux1 = std::fmax(s.batchBox[2], b[2]), uy1 = std::fmax(s.batchBox[3], b[3]);
        if (color != s.batchColor || s.batch.size() + curves.size() > BATCH_MAX_CURVES ||
            ux1 - ux0 > BATCH_MAX_EXTENT || uy1 - uy0 > BATCH_MAX_EXTENT)
            strokes_flush();
    }
    s.batchColor = color;
    s.batchBox[0] = std::fmin(s.batchBox[0], b[0]), s.batchBox[1] = std::fmin(s.batchBox[1], b[1]);
    s.batchBox[2] = std::fmax(s.batchBox[2], b[2]), s.batchBox[3] = std::fmax(s.batchBox[3], b[3]);
    s.batch.insert(s.batch.end(), curves.begin(), curves.end());
}


// An opaque stroke outlined into more curves than a batch holds (a long curved path with round
// joins reaches tens of thousands) is fed to the batch in pieces cut between its polygons: one
// shape that large overflows the band texture's 16-bit offsets and would be lost whole. Pieces
// of one opaque colour draw exactly as the single shape would.
static void batch_add_split(Curves&& curves, uint32_t color) {
    if (curves.size() <= BATCH_MAX_CURVES) {
        batch_add(std::move(curves), color);
        return;
    }
    size_t chunk = 0, poly = 0;  // starts of the current piece and of the current polygon
    for (size_t i = 1; i <= curves.size(); i++) {
        bool polyEnds = i == curves.size() || curves[i].p0.x != curves[i - 1].p2.x ||
                        curves[i].p0.y != curves[i - 1].p2.y;
        if (!polyEnds) continue;
        if (i - chunk > BATCH_MAX_CURVES && poly > chunk) {  // this polygon would overfill it
            batch_add(Curves(curves.begin() + chunk, curves.begin() + poly), color);
            chunk = poly;
        }
        poly = i;
    }
    batch_add(Curves(curves.begin() + chunk, curves.end()), color);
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

void paths_process(FPDF_PAGEOBJECT obj, const Mat& M) {
    BuildScratch& s = lib().scratch;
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
    snap_collect_path(segs, fillMode != 0, stroked != 0);

    unsigned fr = 0, fg = 0, fb = 0, fa = 0, sr = 0, sgc = 0, sb = 0, sa = 0;
    bool doFill = fillMode != 0 && FPDFPageObj_GetFillColor(obj, &fr, &fg, &fb, &fa) && fa != 0;
    bool doStroke = stroked && FPDFPageObj_GetStrokeColor(obj, &sr, &sgc, &sb, &sa) && sa != 0;
    if (!doFill && !doStroke) return;

    // Geometry first: a non-finite value anywhere drops the whole object, fill and stroke.
    Curves fillC, strokeC;
    StrokeStyle st;
    bool strokeAsLines = false;
    try {
        if (doFill) outline_from_segments(segs, FILL_TOLERANCE, fillC);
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
            strokeAsLines = lib().lineMode && sa == 255 && dashes.empty() && lines_stroke_fits(segs);
            if (!strokeAsLines) {
                for (SubPath& sp : stroke_subpaths(segs)) {
                    if (dashes.empty()) {
                        strokePolyline(strokeC, sp.pts, sp.closed, st);
                    } else {
                        for (auto& piece : dash_pieces(sp.pts, sp.closed, dashes, phase))
                            strokePolyline(strokeC, std::move(piece), false, st);
                    }
                }
            }
        }
    } catch (const std::exception&) {
        return;
    }

    if (doFill) {
        if (fillMode == FPDF_FILLMODE_ALTERNATE) s.nEvenOdd++;
        s.nFills++;
        strokes_flush();
        shape_add(next_name('f'), std::move(fillC), Mat(), pack_color(fr, fg, fb, fa));
    }
    if (doStroke) {
        if (strokeAsLines) {
            lines_from_stroke(segs, st.width, st.cap, st.join, pack_color(sr, sgc, sb, 0));
            return;
        }
        s.nStrokes++;
        if (strokeC.empty()) return;
        if (sa == 255) {
            batch_add_split(std::move(strokeC), pack_color(sr, sgc, sb, 255));
        } else {
            strokes_flush();
            shape_add(next_name('s'), std::move(strokeC), Mat(), pack_color(sr, sgc, sb, sa));
        }
    }
}
