// Line records in paint order: the groups that place runs of lines between instances, and the
// optional merged list that interleaves both in one buffer.
#include "lib_state.h"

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

bool lines_stroke_fits(const std::vector<PathSeg>& segs) {
    (void)segs;
    return false;
}

void lines_from_stroke(const std::vector<PathSeg>& segs, double width, int cap, int join,
                       uint32_t rgb) {
    (void)segs, (void)width, (void)cap, (void)join, (void)rgb;
}
