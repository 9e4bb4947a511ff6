// The one scaled-product helper of the page view and the measurements.
#include "zemui.h"

long long zemui_pdf_muldiv64(long long a, long long b, long long c) {
    if (c == 0) return 0;
    __int128 v = (__int128)a * b / c;
    const long long lim = 9223372036854775807LL;
    if (v > lim) return lim;
    if (v < -lim) return -lim;
    return (long long)v;
}

int zemui_pdf_muldiv(int a, int b, int c) {
    long long v = zemui_pdf_muldiv64(a, b, c);
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483647LL) return -2147483647;
    return (int)v;
}
