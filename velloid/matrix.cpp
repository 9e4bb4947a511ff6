/*
 * Composes, converts and applies the affine maps that carry coordinates through nested parents.
 */
#include "matrix.h"

Mat mat_concat(const Mat& P, const Mat& M) {
    Mat r;
    r.a = M.a * P.a + M.b * P.c;
    r.b = M.a * P.b + M.b * P.d;
    r.c = M.c * P.a + M.d * P.c;
    r.d = M.c * P.b + M.d * P.d;
    // M's offset passes through P's linear part first: P.a = 2, P.c = 0, P.e = 10 and M.e = 3 give
    // 16.
    r.e = P.e + M.e * P.a + M.f * P.c;
    r.f = P.f + M.e * P.b + M.f * P.d;
    return r;
}

Mat mat_from_fs(const FS_MATRIX& m) { return Mat{m.a, m.b, m.c, m.d, m.e, m.f}; }

void mat_apply(const Mat& m, double x, double y, double* ox, double* oy) {
    *ox = m.a * x + m.c * y + m.e;
    *oy = m.b * x + m.d * y + m.f;
}
