// The object's clip applied to the records the build stages made of it.
#include "clip_stage.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "build_scratch.h"
#include "shape_queue.h"

using Intervals = std::vector<std::pair<double, double>>;

// A parameter this close to a segment's end counts as that end.
static const double END_EPS = 1e-9;

// Bounding box of the rectangle's four corners after m, as min x, min y, max x, max y. The two low
// bits of c pick the corner. Under a rotation the box is larger than the placed rectangle, so a
// crossing verdict may fall on something that lies wholly inside; that costs work, not
// correctness.
static void corners_box(const Mat& m, double x0, double y0, double x1, double y1, double box[4]) {
    box[0] = box[1] = 1e300;
    box[2] = box[3] = -1e300;
    for (int c = 0; c < 4; c++) {
        double x, y;
        mat_apply(m, c & 1 ? x1 : x0, c & 2 ? y1 : y0, &x, &y);
        box[0] = std::fmin(box[0], x), box[1] = std::fmin(box[1], y);
        box[2] = std::fmax(box[2], x), box[3] = std::fmax(box[3], y);
    }
}

void clip_stage_placements(BuildScratch& s, const Clip& clip, size_t from) {
    std::vector<Pending>& pend = s.queue.pending;
    if (from >= pend.size()) return;
    // The tail is moved out and queued again entry by entry, because shape_add below is handed
    // this same queue. Paint order holds, as results go back in the order they were taken.
    std::vector<Pending> tail(std::make_move_iterator(pend.begin() + from),
                              std::make_move_iterator(pend.end()));
    pend.resize(from);
    for (Pending& pd : tail) {
        const slughorn::Atlas::ShapeBuild* sh = s.atlas ? s.atlas->findShape(pd.key) : nullptr;
        if (!sh && s.atlas) {  // its outline may still be on its way to the atlas
            // Draining waits for outlines that glyphs.cpp put on the band feed, so it is done
            // after a lookup has missed and not for every placement.
            band_feed_drain(s.bandFeed);
            sh = s.atlas->findShape(pd.key);
        }
        if (!sh || sh->curves.empty()) {
            pend.push_back(std::move(pd));  // no outline to test: drawn as it is
            continue;
        }
        const slughorn::Atlas::Metrics& mt = sh->metrics;
        double box[4];
        // The metrics give the top and the height, so the lower edge is derived: maxY 0.7 and
        // height 0.9 put it at -0.2.
        corners_box(pd.m, mt.minX, mt.maxY - mt.height, mt.minX + mt.width, mt.maxY, box);
        ClipSide side = clip_box_side(clip, box);
        if (side == ClipSide::Inside) {
            pend.push_back(std::move(pd));
            continue;
        }
        if (side == ClipSide::Outside) continue;
        // Other placements may draw from the same atlas outline, so the clip works on a copy.
        Curves c = sh->curves;
        for (auto& q : c)
            for (auto* p : {&q.p0, &q.p1, &q.p2}) {
                double x, y;
                mat_apply(pd.m, p->x, p->y, &x, &y);
                p->x = (float)x, p->y = (float)y;
            }
        clip_curves(clip, c);
        // The points are in page space by now, hence the identity matrix; passing pd.m would place
        // them twice.
        shape_add(s.queue, shape_name(s.queue, 'c'), std::move(c), Mat(), pd.color);
    }
}

// Compacts the list in place: k reads, keep writes and does not overtake it. From must not exceed
// the image count, or the closing resize would add blank records.
void clip_stage_images(BuildScratch& s, const Clip& clip, size_t from) {
    size_t keep = from;
    Intervals iv;
    for (size_t k = from; k < s.images.size(); k++) {
        ImgData& im = s.images[k];
        VelloidImage& r = im.rec;
        // A copy of the placement, so the cropping below can overwrite r's fields one after
        // another and still compute from the old values.
        Mat m{r.m0, r.m1, r.m2, r.m3, r.m4, r.m5};
        double box[4];
        corners_box(m, 0, 0, 1, 1, box);
        ClipSide side = clip_box_side(clip, box);
        if (side == ClipSide::Outside) continue;
        if (side == ClipSide::Crosses) {
            // Placements of one image share its pixels: the clipped one gets a copy of its own.
            PixelBytes own(*im.px);
            // The kept range starts out empty (i0 past the end, i1 at -1), so the first run sets
            // it and i1 still negative means nothing was kept.
            int w = r.width, h = r.height, i0 = w, i1 = -1, j0 = h, j1 = -1;
            for (int j = 0; j < h; j++) {
                // Row j's centre line, from unit x 0 to 1 (row 0 lies at the top, unit y 1).
                double v = 1 - (j + 0.5) / h;
                P a, b;
                mat_apply(m, 0, v, &a.x, &a.y);
                mat_apply(m, 1, v, &b.x, &b.y);
                clip_segment(clip, a, b, iv);
                uint8_t* row = own.data() + (size_t)j * w * 4;
                // Texels left of i are settled. Gaps between runs are cleared as the next run is
                // met, and the rest of the row after the last one.
                int i = 0;
                for (const auto& [t0, t1] : iv) {
                    // Texels whose centres (i + 0.5) / w lie in [t0, t1] stay.
                    int first = std::max(0, (int)std::ceil(t0 * w - 0.5)),
                        last = std::min(w - 1, (int)std::floor(t1 * w - 0.5));
                    // With w = 10, a run from 0.23 to 0.58 gives first = ceil(1.8) = 2 and last =
                    // floor(5.3) = 5. A run from 0.26 to 0.34 gives 3 and 2: it holds no centre
                    // and is skipped.
                    if (first > last || first < i) continue;
                    std::fill(row + (size_t)i * 4, row + (size_t)first * 4, 0);
                    i = last + 1;
                    i0 = std::min(i0, first), i1 = std::max(i1, last);
                    j0 = std::min(j0, j), j1 = std::max(j1, j);
                }
                std::fill(row + (size_t)i * 4, row + (size_t)w * 4, 0);
            }
            if (i1 < 0) continue;  // no texel centre inside
            if (i0 > 0 || j0 > 0 || i1 < w - 1 || j1 < h - 1) {
                int cw = i1 - i0 + 1, ch = j1 - j0 + 1;
                PixelBytes px((size_t)cw * ch * 4);
                for (int j = 0; j < ch; j++)
                    std::copy_n(own.data() + ((size_t)(j0 + j) * w + i0) * 4, (size_t)cw * 4,
                                px.data() + (size_t)j * cw * 4);
                own.swap(px);
                // The new unit square is the old one's [i0, i1 + 1] / w by [h - 1 - j1, h - j0] / h.
                double u0 = (double)i0 / w, v0 = (double)(h - 1 - j1) / h, su = (double)cw / w,
                       sv = (double)ch / h;
                // With w = 10 and columns 2 to 5 kept, u0 = 0.2 and su = 0.4. With h = 8 and rows
                // 1 to 4 kept, v0 = 3 / 8 and sv = 4 / 8, as rows count down while unit y goes up.
                // The origin moves by that offset and the axes shrink, so the remaining texels
                // stay where they were on the page.
                r.m4 = (float)(m.e + m.a * u0 + m.c * v0);
                r.m5 = (float)(m.f + m.b * u0 + m.d * v0);
                r.m0 = (float)(m.a * su), r.m1 = (float)(m.b * su);
                r.m2 = (float)(m.c * sv), r.m3 = (float)(m.d * sv);
                r.width = cw, r.height = ch;
            }
            // Replaces this record's pointer; placements still holding the old pixels are
            // unaffected.
            im.px = std::make_shared<const PixelBytes>(std::move(own));
        }
        // The test avoids moving a record onto itself, which could empty its pixel pointer.
        if (keep != k) s.images[keep] = std::move(im);
        keep++;
    }
    s.images.resize(keep);
}

void clip_stage_lines(const Clip& clip, std::vector<VelloidLine>& lines, size_t from) {
    if (from >= lines.size()) return;
    // One record can yield no run or several, so the results cannot be written over the input
    // while it is read.
    std::vector<VelloidLine> in(lines.begin() + from, lines.end());
    lines.resize(from);
    Intervals iv;
    for (const VelloidLine& l : in) {
        P a{l.x0, l.y0}, b{l.x1, l.y1};
        clip_segment(clip, a, b, iv);
        // The colour's low 24 bits are RGB, the next two the start cap and the two after those the
        // end cap.
        uint32_t rgb = l.color & 0xFFFFFFu, startCap = l.color >> 24 & 3, endCap = l.color >> 26 & 3;
        for (const auto& [t0, t1] : iv) {
            bool keepsStart = t0 <= END_EPS, keepsEnd = t1 >= 1 - END_EPS;
            // Starting from a copy keeps an uncut end bit for bit, without a round trip through
            // the interpolation.
            VelloidLine r = l;
            if (!keepsStart) r.x0 = (float)(a.x + t0 * (b.x - a.x)), r.y0 = (float)(a.y + t0 * (b.y - a.y));
            if (!keepsEnd) r.x1 = (float)(a.x + t1 * (b.x - a.x)), r.y1 = (float)(a.y + t1 * (b.y - a.y));
            // A record 0x05123456 has both caps at 1; its run from 0 to 0.4 becomes 0x01123456,
            // the end cap cleared.
            r.color = rgb | (keepsStart ? startCap : 0) << 24 | (keepsEnd ? endCap : 0) << 26;
            lines.push_back(r);
        }
    }
}

// Take the mark before an object adds its snap material; clip_stage_snap then treats what lies
// beyond it as that object's, so nothing may be removed from these lists in between.
SnapMark clip_stage_mark(const BuildScratch& s) {
    return {s.corners.size(), s.edges.size(), s.dashCands.size()};
}

// Cuts the segments (x0, y0, x1, y1 each) from `from` on to their visible runs.
static void clip_segments(const Clip& clip, std::vector<float>& v, size_t from) {
    std::vector<float> in(v.begin() + from, v.end());
    v.resize(from);
    Intervals iv;
    for (size_t i = 0; i + 3 < in.size(); i += 4) {
        P a{in[i], in[i + 1]}, b{in[i + 2], in[i + 3]};
        clip_segment(clip, a, b, iv);
        for (const auto& [t0, t1] : iv) {
            // An uncut segment is copied as it was, so its ends stay exactly equal to those of
            // neighbours that share them.
            if (t0 <= END_EPS && t1 >= 1 - END_EPS) {
                v.insert(v.end(), in.begin() + i, in.begin() + i + 4);
                continue;
            }
            v.push_back((float)(a.x + t0 * (b.x - a.x)));
            v.push_back((float)(a.y + t0 * (b.y - a.y)));
            v.push_back((float)(a.x + t1 * (b.x - a.x)));
            v.push_back((float)(a.y + t1 * (b.y - a.y)));
        }
    }
}

void clip_stage_snap(BuildScratch& s, const Clip& clip, const SnapMark& from) {
    // k is the write position and trails i, so kept pairs slide down over dropped ones.
    size_t k = from.corners;
    for (size_t i = from.corners; i + 1 < s.corners.size(); i += 2) {
        if (!clip_contains(clip, {s.corners[i], s.corners[i + 1]})) continue;
        s.corners[k++] = s.corners[i];
        s.corners[k++] = s.corners[i + 1];
    }
    s.corners.resize(k);
    clip_segments(clip, s.edges, from.edges);
    clip_segments(clip, s.dashCands, from.cands);
}
