// Lengths and areas of the stored measurements: integer lengths, gross areas, the area cutouts
// take out of an area shape (exact for straight edges, by horizontal slabs), net areas and the
// overlap test behind the subtract prompt.
//
// Lengths are page units; areas are milli square units of the document's unit, or milli square
// paper inches without a scale (see measure.h). Products and sums are formed in 64 bits and
// clamped to 2147483647 only at the end, so a large sheet at a coarse scale never wraps.
#ifndef VEMORA_AREA_H
#define VEMORA_AREA_H

#include <vector>

// One directed edge of an area shape's outline, with the shape it belongs to in the current
// computation (0 = the subject).
struct ShEdge {
    int x0, y0, x1, y1, owner;
};

// Whether the last shape_cut_milli found any slab of positive overlap width, even when the area
// it found rounds to 0.
extern int g_cut_hit;

// Integer distance: both extents halved until at most 20000, a Newton square root, shifted back.
int line_len(int x0, int y0, int x1, int y1);
// The same summed over a run of points, with the closing segment when `closed`.
int path_len(const int* xs, const int* ys, int n, int closed);
int poly_len(int polyline);

int rect_area_dims(int w, int h);
int rect_area_milli(int rectangle);
int poly_area_milli(int polyline);
int sh_area(int area_index);

// Whether the area index is a rectangle or a closed polyline, and whether it is a cutout.
int sh_is_area(int area_index);
int sh_is_cutout(int area_index);
int sh_page(int area_index);
// xmin, xmax, ymin, ymax over the corners or vertices; boxes overlap only with positive extent on
// both axes (touching boxes do not).
void sh_bbox(int area_index, int* xmin, int* xmax, int* ymin, int* ymax);
int sh_bbox_hit(int a, int b);

// Height where two segments P-Q and R-S cross, end points included; 0 when they do not (parallel,
// degenerate or apart), else 1 with the height in *y.
int edge_cross_at(const ShEdge* e1, const ShEdge* e2, int* y);
// The same with -1 for "no crossing".
int edge_cross_y(const ShEdge* e1, const ShEdge* e2);

// Area of the subject covered by the union of the others (area indexes); sets g_cut_hit.
int shape_cut_milli(int subject, const int* others, int n);
// Gross area less what the cutouts on its page cover, never below 0; a cutout's own gross area.
int shape_net_milli(int area_index);
// The cutouts (area indexes, in order), collected once so that netting many areas does not scan
// every shape for each of them; shape_net_among gives the same value as shape_net_milli.
std::vector<int> sh_cutouts(void);
int shape_net_among(int area_index, const std::vector<int>& cutouts);
// Whether another non-cutout area shape on the same page really overlaps (touching does not).
int shape_overlaps_any(int area_index);

#endif
