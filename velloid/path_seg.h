// The segment list every path consumer reads (outline, stroke, snap and line builders), so that
// PDFium's path segments are fetched and transformed once per object.
#ifndef VELLOID_PATH_SEG_H
#define VELLOID_PATH_SEG_H

struct PathSeg {
    int type;  // FPDF_SEGMENT_*
    bool close;
    double x, y;  // page space for paths, em units for glyph outlines
};

#endif
