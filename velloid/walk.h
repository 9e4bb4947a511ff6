// The page walk and the seam through which it hands page objects to whoever consumes them, so
// the walk knows nothing of what is built from them (walk.cpp).
#ifndef VELLOID_WALK_H
#define VELLOID_WALK_H

#include "clip.h"
#include "matrix.h"
#include "pdfium_api.h"

// Every callback receives ctx, the consumer's own record (the page build passes its scratch).
// m maps the object's own coordinates to displayed page space; clip is what may show of the
// object, in displayed page space (no areas: all of it).
struct WalkDevice {
    void* ctx;
    void (*path)(void* ctx, FPDF_PAGEOBJECT obj, const Mat& m, const Clip& clip);
    void (*image)(void* ctx, FPDF_PAGEOBJECT obj, const Mat& m, const Clip& clip);
    void (*text)(void* ctx, FPDF_PAGEOBJECT obj, const Clip& clip);
    void (*shading)(void* ctx, FPDF_PAGEOBJECT obj);
    // Where the clip paths met are kept (each decomposed once); null: clip paths are not read.
    ClipCache* clips;
    // Counts objects skipped because their matrix or clip path holds a non-finite or absurd
    // number (budget.h); null: not counted.
    int* insane;
};

// Walks obj (and, for a form, its objects up to a nesting depth of 12) in content order. outer
// is the clip of the forms around obj; obj's own clip paths narrow it. An object nothing of
// which can show is not handed on, nor is one (a form: with all it holds) whose matrix or clip
// goes beyond numbers.
void walk_object(const WalkDevice& dev, FPDF_PAGEOBJECT obj, const Mat& parent, const Clip& outer, int depth);

#endif
