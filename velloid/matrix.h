// Affine matrices of the page build (header only: the client's render guard uses them too), in
// double precision: a placement goes to float only when it
// becomes a record, so nested forms do not pile up rounding.
#ifndef VELLOID_MATRIX_H
#define VELLOID_MATRIX_H

#include "pdfium_api.h"

// (x, y) -> (a x + c y + e, b x + d y + f).
struct Mat {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// P∘M: M (an object's own matrix) applied first, then its parent P.
inline Mat mat_concat(const Mat& P, const Mat& M) {
    Mat r;
    r.a = M.a * P.a + M.b * P.c;
    r.b = M.a * P.b + M.b * P.d;
    r.c = M.c * P.a + M.d * P.c;
    r.d = M.c * P.b + M.d * P.d;
    r.e = P.e + M.e * P.a + M.f * P.c;
    r.f = P.f + M.e * P.b + M.f * P.d;
    return r;
}

inline Mat mat_from_fs(const FS_MATRIX& m) { return Mat{m.a, m.b, m.c, m.d, m.e, m.f}; }

inline void mat_apply(const Mat& m, double x, double y, double* ox, double* oy) {
    *ox = m.a * x + m.c * y + m.e;
    *oy = m.b * x + m.d * y + m.f;
}

#endif
