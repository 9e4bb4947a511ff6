// The page walk: every page object once, in content order, with the matrix that maps its own
// coordinates to displayed page space and the clip that applies to it. Forms are descended into
// up to depth 12.
#include "walk.h"

#include "budget.h"

static const int FORM_MAX_DEPTH = 12;

// One clip path's sub-paths in page space; curves flattened as strokes flatten them. A path
// (the parent's content space) goes to page space through the parent's matrix. False when a point
// goes beyond numbers.
static bool clip_subpaths(FPDF_CLIPPATH cp, int index, const Mat& parent, std::vector<std::vector<P>>& out) {
    out.clear();
    int n = FPDFClipPath_CountPathSegments(cp, index);
    P c[3];
    int nc = 0;
    for (int i = 0; i < n; i++) {
        FPDF_PATHSEGMENT sg = FPDFClipPath_GetPathSegment(cp, index, i);
        if (!sg) continue;
        float x = 0, y = 0;
        FPDFPathSegment_GetPoint(sg, &x, &y);
        P p;
        mat_apply(parent, x, y, &p.x, &p.y);
        if (!budget_sane(p.x) || !budget_sane(p.y)) return false;
        int type = FPDFPathSegment_GetType(sg);
        if (type == FPDF_SEGMENT_MOVETO || out.empty()) {
            out.emplace_back();
            out.back().push_back(p);
            nc = 0;
        } else if (type == FPDF_SEGMENT_LINETO) {
            out.back().push_back(p);
            nc = 0;
        } else if (type == FPDF_SEGMENT_BEZIERTO) {
            c[nc] = p;
            if (++nc == 3) {
                flatten_cubic(out.back(), out.back().back(), c[0], c[1], c[2]);
                nc = 0;
            }
        }
    }
    return true;
}

// The clip of obj: outer narrowed by obj's own clip paths. 0 when obj has none, 1 when it has,
// -1 when a clip point goes beyond numbers. PDFium hands out only the path part of a clip: glyphs
// that clip (text render modes 4 to 7) do not narrow it, so what they would hide is drawn.
static int read_clip(ClipCache& cache, FPDF_PAGEOBJECT obj, const Mat& parent, const Clip& outer, Clip& out) {
    FPDF_CLIPPATH cp = FPDFPageObj_GetClipPath(obj);
    int n = cp ? FPDFClipPath_CountPaths(cp) : -1;
    if (n <= 0) return 0;
    out = outer;
    std::vector<std::vector<P>> subs;
    for (int i = 0; i < n; i++) {
        if (!clip_subpaths(cp, i, parent, subs)) return -1;
        clip_add(out, clip_cache_area(cache, subs));
    }
    return 1;
}

void walk_object(const WalkDevice& dev, FPDF_PAGEOBJECT obj, const Mat& parent, const Clip& outer,
                 int depth) {
    FS_MATRIX fm;
    Mat M;
    if (FPDFPageObj_GetMatrix(obj, &fm)) M = mat_from_fs(fm);
    Mat PM = mat_concat(parent, M);
    // Text places its characters from the text page: its own matrix is checked glyph by glyph.
    int type = FPDFPageObj_GetType(obj);
    if (type != FPDF_PAGEOBJ_TEXT && !budget_sane_matrix(PM)) {
        if (dev.insane) ++*dev.insane;
        return;
    }
    Clip own;
    const Clip* clip = &outer;
    int clipped = dev.clips ? read_clip(*dev.clips, obj, parent, outer, own) : 0;
    if (clipped < 0) {
        if (dev.insane) ++*dev.insane;
        return;
    }
    if (clipped) clip = &own;
    if (clip_is_empty(*clip)) return;
    switch (type) {
    case FPDF_PAGEOBJ_TEXT:
        dev.text(dev.ctx, obj, *clip);  // character positions come from the text page, already in page space
        break;
    case FPDF_PAGEOBJ_PATH: dev.path(dev.ctx, obj, PM, *clip); break;
    case FPDF_PAGEOBJ_IMAGE: dev.image(dev.ctx, obj, PM, *clip); break;
    case FPDF_PAGEOBJ_SHADING: dev.shading(dev.ctx, obj); break;
    case FPDF_PAGEOBJ_FORM:
        if (depth <= FORM_MAX_DEPTH) {
            int n = FPDFFormObj_CountObjects(obj);
            for (int i = 0; i < n; i++) {
                FPDF_PAGEOBJECT child = FPDFFormObj_GetObject(obj, (unsigned long)i);
                if (child) walk_object(dev, child, PM, *clip, depth + 1);
            }
        }
        break;
    default: break;
    }
}
