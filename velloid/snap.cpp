// Snap material: corner points of paths; edges and dash candidates of strokes.
#include "lib_state.h"

void snap_collect_path(const std::vector<PathSeg>& segs, bool filled, bool stroked) {
    (void)segs;
    (void)filled;
    (void)stroked;
}
