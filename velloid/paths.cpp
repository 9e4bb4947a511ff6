// Path objects: filled outlines and stroked outlines. Filled and stroked paths are built here
// once the stroker lands; until then paths contribute nothing to the page.
#include "lib_state.h"

void paths_process(FPDF_PAGEOBJECT obj, const Mat& m) {
    (void)obj;
    (void)m;
}

void strokes_flush() {}
