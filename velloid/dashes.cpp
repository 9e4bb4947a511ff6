// Dashed lines drawn as many short strokes: merged so their ends and crossings become corners.
#include "lib_state.h"

void dashes_merge(BuildScratch& s, std::vector<float>& corners) {
    (void)s;
    (void)corners;
}
