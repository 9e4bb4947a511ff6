// Snap material of one path: corner points (move and line points, curve end points) for every
// path that is not a dash candidate; straight edges and dash candidates for stroked paths.
#include "build_scratch.h"
#include "snap.h"

static const size_t EDGES_MAX = 500000;
static const size_t CANDIDATES_MAX = 250000;
static const size_t CORNER_POINTS_MAX = 2000000;

static void push4(std::vector<float>& v, double a, double b, double c, double d) {
    v.push_back((float)a), v.push_back((float)b), v.push_back((float)c), v.push_back((float)d);
}

void snap_collect_path(BuildScratch& s, const std::vector<PathSeg>& segs, bool filled, bool stroked) {
    bool candidate = stroked && !filled && segs.size() == 2 && segs[0].type == FPDF_SEGMENT_MOVETO &&
                     segs[1].type == FPDF_SEGMENT_LINETO;
    bool full = (stroked && s.edges.size() / 4 >= EDGES_MAX) || s.corners.size() / 2 >= CORNER_POINTS_MAX ||
                (candidate && s.dashCands.size() / 4 >= CANDIDATES_MAX);
    if (full) s.left.overBudget++;  // snapping to this path is left out, wholly or in part
    if (stroked && s.edges.size() / 4 < EDGES_MAX) {
        bool started = false;
        double sx = 0, sy = 0, px = 0, py = 0;
        for (const PathSeg& g : segs) {
            if (g.type == FPDF_SEGMENT_MOVETO) {
                started = true;
                sx = px = g.x, sy = py = g.y;
            } else if (!started) {
                continue;  // points before the first move are ignored
            } else if (g.type == FPDF_SEGMENT_LINETO) {
                push4(s.edges, px, py, g.x, g.y);
                px = g.x, py = g.y;
            } else {
                px = g.x, py = g.y;  // curves add no edges
            }
            if (g.close) {
                if (g.x != sx || g.y != sy) push4(s.edges, g.x, g.y, sx, sy);
                px = sx, py = sy;
            }
        }
    }
    if (candidate) {
        if (s.dashCands.size() / 4 < CANDIDATES_MAX)
            push4(s.dashCands, segs[0].x, segs[0].y, segs[1].x, segs[1].y);
        return;  // dash candidates add no corner points of their own
    }
    if (s.corners.size() / 2 >= CORNER_POINTS_MAX) return;
    int nc = 0;
    for (const PathSeg& g : segs) {
        bool take = false;
        if (g.type == FPDF_SEGMENT_MOVETO || g.type == FPDF_SEGMENT_LINETO) {
            take = true;
            nc = 0;
        } else if (g.type == FPDF_SEGMENT_BEZIERTO) {
            take = ++nc == 3;  // the curve's end point, not its controls
            if (take) nc = 0;
        }
        if (!take) continue;
        float x = (float)g.x, y = (float)g.y;
        size_t n = s.corners.size();
        if (n >= 2 && s.corners[n - 2] == x && s.corners[n - 1] == y) continue;
        s.corners.push_back(x);
        s.corners.push_back(y);
    }
}
