// The page walk and the seam through which it hands page objects to whoever consumes them, so
// the walk knows nothing of what is built from them (walk.cpp).
#ifndef VELLOID_WALK_H
#define VELLOID_WALK_H

#include "matrix.h"
#include "pdfium_api.h"

// Every callback receives ctx, the consumer's own record (the page build passes its scratch).
// m maps the object's own coordinates to displayed page space.
struct WalkDevice {
    void* ctx;
    void (*path)(void* ctx, FPDF_PAGEOBJECT obj, const Mat& m);
    void (*image)(void* ctx, FPDF_PAGEOBJECT obj, const Mat& m);
    void (*text)(void* ctx, FPDF_PAGEOBJECT obj);
    void (*shading)(void* ctx, FPDF_PAGEOBJECT obj);
};

// Walks obj (and, for a form, its objects up to a nesting depth of 12) in content order.
void walk_object(const WalkDevice& dev, FPDF_PAGEOBJECT obj, const Mat& parent, int depth);

#endif
