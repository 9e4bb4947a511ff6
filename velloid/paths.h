// Path objects of the page build (paths.cpp).
#ifndef VELLOID_PATHS_H
#define VELLOID_PATHS_H

#include "matrix.h"
#include "pdfium_api.h"

struct BuildScratch;

// Queues the path's fill and stroke shapes (or, in line mode, its line records) and collects its
// snap material into s. M maps the path's coordinates to page space.
void paths_process(BuildScratch& s, FPDF_PAGEOBJECT obj, const Mat& M);

#endif
