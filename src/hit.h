// Hit geometry of the measuring tools in screen pixels: distance to a segment, segment clipping
// against a box, and the inside test of a closed outline. Intermediate products are 64-bit, so
// far off-screen points at a high zoom cannot overflow.
#ifndef VEMORA_HIT_H
#define VEMORA_HIT_H

// The segment left by the last successful cs_clip.
extern int g_cl_x0, g_cl_y0, g_cl_x1, g_cl_y1;

// Squared distance from (mx, my) to the nearest point of the segment, clamped to 2^31 - 1.
int seg_dist2(int x0, int y0, int x1, int y1, int mx, int my);
// Out-codes: 1 left, 2 right, 4 above, 8 below.
int cs_code(int x, int y, int xmin, int ymin, int xmax, int ymax);
// Cohen-Sutherland: 1 and the clipped segment in g_cl_*, or 0 when it misses the box.
int cs_clip(int x0, int y0, int x1, int y1, int xmin, int ymin, int xmax, int ymax);
// Even-odd inside test of the outline through n points (closed), half-open crossings.
int pts_inside(const int* xs, const int* ys, int n, int mx, int my);

#endif
