// The one scaled-product helper of the page view and the measurements.
#include "zemui.h"

int zemui_pdf_muldiv(int a, int b, int c) {
    if (c == 0) return 0;
    long long v = (long long)a * b / c;
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483647LL) return -2147483647;
    return (int)v;
}
