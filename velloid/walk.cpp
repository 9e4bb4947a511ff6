// The page walk: every page object once, in content order, with the matrix that maps its own
// coordinates to displayed page space. Forms are descended into up to depth 12.
#include "walk.h"

static const int FORM_MAX_DEPTH = 12;

void walk_object(const WalkDevice& dev, FPDF_PAGEOBJECT obj, const Mat& parent, int depth) {
    FS_MATRIX fm;
    Mat M;
    if (FPDFPageObj_GetMatrix(obj, &fm)) M = mat_from_fs(fm);
    Mat PM = mat_concat(parent, M);
    switch (FPDFPageObj_GetType(obj)) {
    case FPDF_PAGEOBJ_TEXT:
        dev.text(dev.ctx, obj);  // character positions come from the text page, already in page space
        break;
    case FPDF_PAGEOBJ_PATH: dev.path(dev.ctx, obj, PM); break;
    case FPDF_PAGEOBJ_IMAGE: dev.image(dev.ctx, obj, PM); break;
    case FPDF_PAGEOBJ_SHADING: dev.shading(dev.ctx, obj); break;
    case FPDF_PAGEOBJ_FORM:
        if (depth <= FORM_MAX_DEPTH) {
            int n = FPDFFormObj_CountObjects(obj);
            for (int i = 0; i < n; i++) {
                FPDF_PAGEOBJECT child = FPDFFormObj_GetObject(obj, (unsigned long)i);
                if (child) walk_object(dev, child, PM, depth + 1);
            }
        }
        break;
    default: break;
    }
}
