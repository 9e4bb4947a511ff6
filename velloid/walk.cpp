// The page walk: every page object once, in content order, with the matrix that maps its own
// coordinates to displayed page space. Forms are descended into up to depth 12.
#include "lib_state.h"

static const int FORM_MAX_DEPTH = 12;

Mat mat_concat(const Mat& P, const Mat& M) {
    Mat r;
    r.a = M.a * P.a + M.b * P.c;
    r.b = M.a * P.b + M.b * P.d;
    r.c = M.c * P.a + M.d * P.c;
    r.d = M.c * P.b + M.d * P.d;
    r.e = P.e + M.e * P.a + M.f * P.c;
    r.f = P.f + M.e * P.b + M.f * P.d;
    return r;
}

Mat mat_from_fs(const FS_MATRIX& m) { return Mat{m.a, m.b, m.c, m.d, m.e, m.f}; }

void mat_apply(const Mat& m, double x, double y, double* ox, double* oy) {
    *ox = m.a * x + m.c * y + m.e;
    *oy = m.b * x + m.d * y + m.f;
}

const WalkDevice g_build_device = {paths_process, images_process, glyphs_process};

void walk_object(const WalkDevice& dev, FPDF_PAGEOBJECT obj, const Mat& parent, int depth) {
    FS_MATRIX fm;
    Mat M;
    if (FPDFPageObj_GetMatrix(obj, &fm)) M = mat_from_fs(fm);
    Mat PM = mat_concat(parent, M);
    switch (FPDFPageObj_GetType(obj)) {
    case FPDF_PAGEOBJ_TEXT:
        dev.text(obj);  // character positions come from the text page, already in page space
        break;
    case FPDF_PAGEOBJ_PATH:
        dev.path(obj, PM);
        break;
    case FPDF_PAGEOBJ_IMAGE:
        dev.image(obj, PM);
        break;
    case FPDF_PAGEOBJ_SHADING:
        lib().scratch.nShadings++;
        break;
    case FPDF_PAGEOBJ_FORM:
        if (depth <= FORM_MAX_DEPTH) {
            int n = FPDFFormObj_CountObjects(obj);
            for (int i = 0; i < n; i++) {
                FPDF_PAGEOBJECT child = FPDFFormObj_GetObject(obj, (unsigned long)i);
                if (child) walk_object(dev, child, PM, depth + 1);
            }
        }
        break;
    default:
        break;
    }
}
