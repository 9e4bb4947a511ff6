// Line records in paint order: the groups that place runs of lines between instances, and the
// optional merged list that interleaves both in one buffer.
#include <algorithm>
#include <cmath>

#include "budget.h"
#include "build_scratch.h"
#include "clip_stage.h"
#include "lines.h"
#include "shape_queue.h"
#include "state.h"
#include "strokes.h"

void lines_build_groups(const std::vector<uint32_t>& paintPos, const std::vector<uint32_t>& precedes,
                        uint32_t instCount, std::vector<VelloidLineGroup>& out) {
    out.clear();
    for (size_t i = 0; i < paintPos.size(); i++) {
        // A paint position beyond the last placement sits after every instance.
        uint32_t inst = paintPos[i] < precedes.size() ? precedes[paintPos[i]] : instCount;
        if (out.empty() || out.back().inst != inst)
            out.push_back(VelloidLineGroup{inst, (uint32_t)i, 1});
        else
            out.back().count++;
    }
}

void lines_build_merged(Built& b) {
    std::vector<VelloidInst>& m = b.merged;
    m.clear();
    m.reserve(b.insts.size() + b.lines.size());
    size_t pos = 0;
    auto copy_insts = [&](size_t upto) {
        for (; pos < upto && pos < b.insts.size(); pos++) {
            m.push_back(b.insts[pos]);
            m.back().pad = 0;
        }
    };
    for (const VelloidLineGroup& g : b.groups) {
        copy_insts(g.inst);
        for (uint32_t k = 0; k < g.count; k++) {
            const VelloidLine& ln = b.lines[g.first + k];
            VelloidInst r{};
            r.m0 = ln.x0, r.m1 = ln.y0, r.m2 = ln.x1, r.m3 = ln.y1, r.m4 = ln.w;
            r.color = ln.color;
            r.pad = 1;
            m.push_back(r);
        }
    }
    copy_insts(b.insts.size());
    std::vector<VelloidInst>().swap(b.insts);
    std::vector<VelloidLine>().swap(b.lines);
    std::vector<VelloidLineGroup>().swap(b.groups);
}

// A vertex where the stroke turns by at most 20 degrees continues it: both records meeting there
// get the continuing end (3), which the line stage cuts along the bisector of the two, so the
// records of a curve tile it. The records of one polyline are consecutive, which is how the line
// stage finds a continuing end's neighbour. Sharper turns keep the join's own caps.
static const double CONTINUE_COS = 0.93969262;  // cos(20 degrees)

static const uint32_t CAP_CONTINUE = 3;

// Records of one polyline. Consecutive points closer than 1e-6 count once; a closed polyline's
// repeated start is dropped. A polyline of one point is a dot (dot true): round and square caps
// draw it as a zero-length record, butt caps not at all.
static void polyline_records(const std::vector<P>& in, bool closed, bool dot, double width, int cap, int join,
                             uint32_t rgb, std::vector<VelloidLine>& out) {
    std::vector<P> pts;
    for (const P& p : in)
        if (pts.empty() || std::fabs(p.x - pts.back().x) > 1e-6 || std::fabs(p.y - pts.back().y) > 1e-6)
            pts.push_back(p);
    if (closed && pts.size() > 2 && std::fabs(pts.back().x - pts[0].x) <= 1e-6 &&
        std::fabs(pts.back().y - pts[0].y) <= 1e-6)
        pts.pop_back();
    size_t n = pts.size();
    uint32_t lineCap = (uint32_t)cap, joinCap = join == 1 ? 1u : 2u;
    float w = (float)std::fmax(width, 0.3);
    auto record = [&](const P& a, const P& b, uint32_t startCap, uint32_t endCap) {
        VelloidLine ln;
        ln.x0 = (float)a.x, ln.y0 = (float)a.y, ln.x1 = (float)b.x, ln.y1 = (float)b.y;
        ln.w = w;
        ln.color = (rgb & 0xFFFFFFu) | startCap << 24 | endCap << 26;
        out.push_back(ln);
    };
    if (n == 1 && dot && cap > 0) {
        record(pts[0], pts[0], lineCap, lineCap);
        return;
    }
    if (n < 2) return;
    // The cap at vertex v of the polyline (an interior one, or any vertex of a closed one).
    auto join_cap = [&](size_t v) {
        const P& prev = pts[(v + n - 1) % n];
        const P& at = pts[v];
        const P& next = pts[(v + 1) % n];
        double ax = at.x - prev.x, ay = at.y - prev.y, bx = next.x - at.x, by = next.y - at.y;
        double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        return (ax * bx + ay * by) >= CONTINUE_COS * la * lb ? CAP_CONTINUE : joinCap;
    };
    if (closed && n > 2 && join_cap(0) == CAP_CONTINUE) {
        // A smooth loop has no record before its first one: it starts and ends in the middle of
        // its first segment, where the run goes straight on.
        P mid = {(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2};
        record(mid, pts[1], CAP_CONTINUE, join_cap(1));
        for (size_t i = 1; i < n; i++) record(pts[i], pts[(i + 1) % n], join_cap(i), join_cap((i + 1) % n));
        record(pts[0], mid, CAP_CONTINUE, CAP_CONTINUE);
        return;
    }
    size_t nseg = !closed ? n - 1 : n == 2 ? 1 : n;
    for (size_t i = 0; i < nseg; i++) {
        uint32_t startCap, endCap;
        if (nseg == 1) {
            startCap = endCap = closed ? joinCap : lineCap;
        } else {
            startCap = i > 0 || closed ? join_cap(i) : lineCap;
            endCap = i < nseg - 1 || closed ? join_cap((i + 1) % n) : lineCap;
        }
        record(pts[i], pts[(i + 1) % n], startCap, endCap);
    }
}

// Line records of a stroke made only of moves and lines; false when a curve, an unknown
// segment or a line before any move rules the line path out.
static bool line_records(const std::vector<PathSeg>& segs, double width, int cap, int join, uint32_t rgb,
                         std::vector<VelloidLine>& out) {
    std::vector<SubPath> subs;
    for (const PathSeg& g : segs) {
        if (g.type == FPDF_SEGMENT_MOVETO) {
            subs.emplace_back();
            subs.back().pts.push_back({g.x, g.y});
        } else if (g.type == FPDF_SEGMENT_LINETO && !subs.empty()) {
            subs.back().pts.push_back({g.x, g.y});
        } else {
            return false;
        }
        if (g.close) subs.back().closed = true;
    }
    for (SubPath& sp : subs) polyline_records(sp.pts, sp.closed, false, width, cap, join, rgb, out);
    return true;
}

// Follows line_records' rules: its de-duplication keeps a second point in a sub-path exactly when
// some point lies apart from the sub-path's start, and then at least one record comes out.
bool lines_stroke_fits(const std::vector<PathSeg>& segs) {
    bool open = false, apart = false;
    double sx = 0, sy = 0;
    for (const PathSeg& g : segs) {
        if (g.type == FPDF_SEGMENT_MOVETO) {
            open = true;
            sx = g.x, sy = g.y;
        } else if (g.type == FPDF_SEGMENT_LINETO && open) {
            if (std::fabs(g.x - sx) > 1e-6 || std::fabs(g.y - sy) > 1e-6) apart = true;
        } else {
            return false;
        }
    }
    return apart;
}

// Paint positions and statistics of the records a stroke appended after `before`.
static void count_stroke(BuildScratch& s, size_t before) {
    if (s.lines.size() > BUDGET_LINES) {  // the page draws the records that fit
        s.lines.resize(std::max(before, BUDGET_LINES));
        s.left.overBudget++;
    }
    size_t added = s.lines.size() - before;
    if (!added) return;
    // Opaque strokes painted before these lines may still wait in the stroke batch, which would
    // then be placed above them: flush it when the two can overlap.
    const double* bb = s.queue.batchBox;
    for (size_t i = before; i < s.lines.size() && !s.queue.batch.empty(); i++) {
        const VelloidLine& l = s.lines[i];
        double r = l.w;  // half the width, and square caps reach further along the diagonal
        if (std::fmin(l.x0, l.x1) - r <= bb[2] && std::fmax(l.x0, l.x1) + r >= bb[0] &&
            std::fmin(l.y0, l.y1) - r <= bb[3] && std::fmax(l.y0, l.y1) + r >= bb[1])
            strokes_flush(s.queue);
    }
    s.linePaintPos.insert(s.linePaintPos.end(), added, (uint32_t)s.queue.pending.size());
    s.nStrokes++;
    s.nLines += (int)added;
}

void lines_from_stroke(BuildScratch& s, const std::vector<PathSeg>& segs, double width, int cap, int join,
                       uint32_t rgb) {
    size_t before = s.lines.size();
    line_records(segs, width, cap, join, rgb, s.lines);
    if (s.clip) clip_stage_lines(*s.clip, s.lines, before);
    count_stroke(s, before);
}

void lines_from_polylines(BuildScratch& s, const std::vector<SubPath>& polys, double width, int cap, int join,
                          uint32_t rgb) {
    size_t before = s.lines.size();
    for (const SubPath& sp : polys) polyline_records(sp.pts, sp.closed, true, width, cap, join, rgb, s.lines);
    if (s.clip) clip_stage_lines(*s.clip, s.lines, before);
    count_stroke(s, before);
}
