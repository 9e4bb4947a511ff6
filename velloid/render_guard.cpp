// The render guard (render_guard.h) over the library's own PDFium calls.
#include "render_guard.h"

namespace {
// Holds no state, so render_guard can pass a temporary.
struct Direct {
    int count(FPDF_PAGE p) const { return FPDFPage_CountObjects(p); }
    FPDF_PAGEOBJECT object(FPDF_PAGE p, int i) const { return FPDFPage_GetObject(p, i); }
    int type(FPDF_PAGEOBJECT o) const { return FPDFPageObj_GetType(o); }
    bool matrix(FPDF_PAGEOBJECT o, FS_MATRIX* m) const { return FPDFPageObj_GetMatrix(o, m) != 0; }
    int form_count(FPDF_PAGEOBJECT o) const { return FPDFFormObj_CountObjects(o); }
    FPDF_PAGEOBJECT form_object(FPDF_PAGEOBJECT o, int i) const {
        // The guard's loop counts i up from 0, so the cast never wraps a negative index.
        return FPDFFormObj_GetObject(o, (unsigned long)i);
    }
    bool bounds(FPDF_PAGEOBJECT o, float b[4]) const {
        // Filled as left, bottom, right, top: render_guard_object takes a corner's x from b[0] or
        // b[2], its y from b[1] or b[3].
        return FPDFPageObj_GetBounds(o, &b[0], &b[1], &b[2], &b[3]) != 0;
    }
    bool deactivate(FPDF_PAGEOBJECT o) const { return FPDFPageObj_SetIsActive(o, 0) != 0; }
};
}  // namespace

// A null page gives 0, as does a page with nothing switched off.
int render_guard(FPDF_PAGE page) { return page ? render_guard_page(Direct(), page) : 0; }
