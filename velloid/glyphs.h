// Text objects of the page build (glyphs.cpp).
#ifndef VELLOID_GLYPHS_H
#define VELLOID_GLYPHS_H

#include "pdfium_api.h"

struct BuildScratch;

// Loads s.text for s.page and indexes its characters by text object, so each text object finds
// its characters (already in page space) when the walk reaches it.
void text_index_build(BuildScratch& s);
// Queues one placement per visible character of obj, adding each distinct outline to s.atlas once.
void glyphs_process(BuildScratch& s, FPDF_PAGEOBJECT obj);

#endif
