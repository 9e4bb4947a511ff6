#include "state.h"

#include <cstdlib>
#include <unordered_set>

LibState& lib() {
    static LibState* s = new LibState;  // never freed: the worker may outlive static destructors
    return *s;
}

PageCache& cache() {
    static PageCache* c = new PageCache;
    return *c;
}

void AlignedFree::operator()(void* p) const { free(p); }

size_t Built::bytes() const {
    size_t n = curveBytes + bandBytes;
    n += insts.capacity() * sizeof(VelloidInst) + lines.capacity() * sizeof(VelloidLine) +
         groups.capacity() * sizeof(VelloidLineGroup) + merged.capacity() * sizeof(VelloidInst) +
         corners.capacity() * sizeof(float);
    // Placements of one image share its pixels: each buffer counts once.
    std::unordered_set<const void*> seen;
    for (const ImgData& im : images)
        if (seen.insert(im.px.get()).second) n += im.px->capacity();
    return n;
}
