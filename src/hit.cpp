// Hit geometry of the measuring tools in screen pixels.
#include "hit.h"

// Whole-number geometry whose divisions drop fractions. cs_clip is the one function with a lasting
// effect: it leaves its segment here, so read it before the next successful call; a miss leaves
// the earlier values in place.
int g_cl_x0, g_cl_y0, g_cl_x1, g_cl_y1;

static int clamp_int(long long v) {
    return v > 2147483647LL ? 2147483647 : v < -2147483647LL ? -2147483647 : (int)v;
}

int seg_dist2(int x0, int y0, int x1, int y1, int mx, int my) {
    long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
    long long len2 = dx * dx + dy * dy;
    long long nx = x0, ny = y0;
    if (len2 > 0) {
        long long t = ((long long)mx - x0) * dx + ((long long)my - y0) * dy;
        // t is the projection scaled by len2, so clamping it to 0..len2 keeps the nearest point on
        // the segment. For (0,0)-(10,0) and the point (4,3), t is 40 of 100, nx is 4 and the
        // result is 9.
        t = t < 0 ? 0 : t > len2 ? len2 : t;
        nx = x0 + (long long)((__int128)dx * t / len2);
        ny = y0 + (long long)((__int128)dy * t / len2);
    }
    __int128 ex = mx - nx, ey = my - ny;
    __int128 d = ex * ex + ey * ey;
    return d > 2147483647 ? 2147483647 : (int)d;
}

// Points exactly on an edge count as inside.
int cs_code(int x, int y, int xmin, int ymin, int xmax, int ymax) {
    return (x < xmin ? 1 : x > xmax ? 2 : 0) | (y < ymin ? 4 : y > ymax ? 8 : 0);
}

int cs_clip(int x0, int y0, int x1, int y1, int xmin, int ymin, int xmax, int ymax) {
    for (int round = 0; round < 12; round++) {
        int c0 = cs_code(x0, y0, xmin, ymin, xmax, ymax), c1 = cs_code(x1, y1, xmin, ymin, xmax, ymax);
        if (!(c0 | c1)) {
            g_cl_x0 = x0, g_cl_y0 = y0, g_cl_x1 = x1, g_cl_y1 = y1;
            return 1;
        }
        // Both ends lie beyond the same edge, so nothing can cross the box. Past this test the
        // ends differ in the chosen bit, which keeps the divisors below from being zero.
        if (c0 & c1) return 0;
        int c = c0 ? c0 : c1;
        long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
        long long x, y;
        // The bottom edge first, then the top, then the right or left.
        if (c & 8) {
            y = ymax, x = x0 + dx * (ymax - (long long)y0) / dy;
        } else if (c & 4) {
            y = ymin, x = x0 + dx * (ymin - (long long)y0) / dy;
        } else if (c & 2) {
            // Clipping (0,0)-(20,10) to a box from 0 to 10 moves the far end to (10,5).
            x = xmax, y = y0 + dy * (xmax - (long long)x0) / dx;
        } else {
            x = xmin, y = y0 + dy * (xmin - (long long)x0) / dx;
        }
        if (c == c0)
            x0 = clamp_int(x), y0 = clamp_int(y);
        else
            x1 = clamp_int(x), y1 = clamp_int(y);
    }
    return 0;
}

int pts_inside(const int* xs, const int* ys, int n, int mx, int my) {
    int inside = 0;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        // Counting a point at height my as not below it makes a corner shared by two edges count
        // once, and skips level edges, which would divide by zero.
        if ((ys[i] > my) == (ys[j] > my)) continue;
        long long cx =
            xs[i] + ((long long)xs[j] - xs[i]) * ((long long)my - ys[i]) / ((long long)ys[j] - ys[i]);
        if (mx < cx) inside = !inside;
    }
    return inside;
}
