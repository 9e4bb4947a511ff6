// Affine matrices of the page build, in double precision: a placement goes to float only when it
// becomes a record, so nested forms do not pile up rounding.
#ifndef VELLOID_MATRIX_H
#define VELLOID_MATRIX_H

#include "pdfium_api.h"

// (x, y) -> (a x + c y + e, b x + d y + f).
struct Mat {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// P∘M: M (an object's own matrix) applied first, then its parent P.
Mat mat_concat(const Mat& P, const Mat& M);
Mat mat_from_fs(const FS_MATRIX& m);
void mat_apply(const Mat& m, double x, double y, double* ox, double* oy);

#endif
