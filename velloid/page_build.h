// Building one page into a published record (page_build.cpp).
#ifndef VELLOID_PAGE_BUILD_H
#define VELLOID_PAGE_BUILD_H

#include "state.h"

// Builds page index of the open document with lib().scratch (document lock held). Null when no
// document is open or PDFium cannot load the page.
BuiltRef page_build(int index);

#endif
