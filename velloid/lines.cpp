// Line records in paint order: the groups that place runs of lines between instances, and the
// optional merged list that interleaves both in one buffer.
#include <cmath>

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
    uint32_t lineCap = (uint32_t)cap, joinCap = join == 1 ? 1u : 2u;
    for (SubPath& sp : subs) {
        std::vector<P> pts;
        for (const P& p : sp.pts)
            if (pts.empty() || std::fabs(p.x - pts.back().x) > 1e-6 || std::fabs(p.y - pts.back().y) > 1e-6)
                pts.push_back(p);
        if (sp.closed && pts.size() > 2 && std::fabs(pts.back().x - pts[0].x) <= 1e-6 &&
            std::fabs(pts.back().y - pts[0].y) <= 1e-6)
            pts.pop_back();
        size_t n = pts.size();
        if (n < 2) continue;
        size_t nseg = !sp.closed ? n - 1 : n == 2 ? 1 : n;
        for (size_t i = 0; i < nseg; i++) {
            uint32_t startCap = i == 0 ? (sp.closed ? joinCap : lineCap) : joinCap;
            uint32_t endCap = nseg == 1 ? startCap : (!sp.closed && i == nseg - 1) ? lineCap : joinCap;
            const P& a = pts[i];
            const P& b = pts[(i + 1) % n];
            VelloidLine ln;
            ln.x0 = (float)a.x, ln.y0 = (float)a.y, ln.x1 = (float)b.x, ln.y1 = (float)b.y;
            ln.w = (float)std::fmax(width, 0.3);
            ln.color = (rgb & 0xFFFFFFu) | startCap << 24 | endCap << 26;
            out.push_back(ln);
        }
    }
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

void lines_from_stroke(BuildScratch& s, const std::vector<PathSeg>& segs, double width, int cap, int join,
                       uint32_t rgb) {
    size_t before = s.lines.size();
    line_records(segs, width, cap, join, rgb, s.lines);
    if (s.clip) clip_stage_lines(*s.clip, s.lines, before);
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
