// What PDFium's own renderer must not be handed. A form or `cm` matrix with an infinite entry
// around a dashed line stops the whole process inside PDFium's renderer (a trap, nothing that can
// be caught), and the renderer runs for the library's text rasters and thumbnails and for the
// client's bitmap tiles. So before PDFium renders a page, every object whose matrix (its own, or
// composed down from the page) or bounds go beyond numbers (budget.h) is switched off: PDFium
// could draw nothing sensible of it anyway, and the page build leaves it out for the same reason.
//
// Header only: the library calls PDFium directly, the client through the table it bound at run
// time; both hand their calls in as Api, a record with
//   int count(FPDF_PAGE), FPDF_PAGEOBJECT object(FPDF_PAGE, int), int type(FPDF_PAGEOBJECT),
//   bool matrix(FPDF_PAGEOBJECT, FS_MATRIX*), int form_count(FPDF_PAGEOBJECT),
//   FPDF_PAGEOBJECT form_object(FPDF_PAGEOBJECT, int), bool bounds(FPDF_PAGEOBJECT, float[4]),
//   bool deactivate(FPDF_PAGEOBJECT).
#ifndef VELLOID_RENDER_GUARD_H
#define VELLOID_RENDER_GUARD_H

#include "budget.h"
#include "pdfium_api.h"

// Forms nest no deeper than this for the guard; anything deeper is switched off with its form.
const int RENDER_GUARD_DEPTH = 64;

template <class Api>
static int render_guard_object(const Api& f, FPDF_PAGEOBJECT obj, const Mat& parent, int depth) {
    FS_MATRIX fm;
    Mat M;
    if (f.matrix(obj, &fm)) M = mat_from_fs(fm);
    Mat PM = mat_concat(parent, M);
    bool sane = budget_sane(PM.a) && budget_sane(PM.b) && budget_sane(PM.c) && budget_sane(PM.d) &&
                budget_sane(PM.e) && budget_sane(PM.f);
    float b[4];  // in the space of the form around obj (the page's at the top)
    if (sane && f.bounds(obj, b)) {
        for (int k = 0; k < 4 && sane; k++) {
            double x, y;
            mat_apply(parent, b[k & 1 ? 2 : 0], b[k & 2 ? 3 : 1], &x, &y);
            sane = budget_sane(x) && budget_sane(y);
        }
    }
    bool isForm = f.type(obj) == FPDF_PAGEOBJ_FORM;
    if (!sane || (isForm && depth >= RENDER_GUARD_DEPTH)) return f.deactivate(obj) ? 1 : 0;
    int off = 0;
    if (isForm) {
        int n = f.form_count(obj);
        for (int i = 0; i < n; i++)
            if (FPDF_PAGEOBJECT child = f.form_object(obj, i))
                off += render_guard_object(f, child, PM, depth + 1);
    }
    return off;
}

// Switches off every object of page that PDFium's renderer must not meet; the number switched off.
template <class Api>
int render_guard_page(const Api& f, FPDF_PAGE page) {
    int n = f.count(page), off = 0;
    for (int i = 0; i < n; i++)
        if (FPDF_PAGEOBJECT obj = f.object(page, i)) off += render_guard_object(f, obj, Mat(), 0);
    return off;
}

// The library's own use: render_guard_page over its direct PDFium calls (render_guard.cpp).
int render_guard(FPDF_PAGE page);

#endif
