// Scripted use of the page view: automation switches and the benchmark (pageview_script.cpp).
#ifndef VEMORA_PAGEVIEW_SCRIPT_H
#define VEMORA_PAGEVIEW_SCRIPT_H

#include "pageview.h"

// Once a frame before input: runs whatever the environment's switches ask for at this frame,
// polls a pending page and advances the frame counter.
void PdfView_script(PdfView* v, PdfArea a);
// The benchmark's part of the script ("B ..." lines on standard output while VEMORA_BENCH is set).
void PdfView_bench(PdfView* v, PdfArea a);

#endif
