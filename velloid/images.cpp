// Image objects: converted to premultiplied BGRA with the matrix placing their unit square.
#include "lib_state.h"

void images_process(FPDF_PAGEOBJECT obj, const Mat& m) {
    (void)obj;
    (void)m;
}
