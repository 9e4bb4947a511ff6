// Accessors of the current page, the mode switches and retained handles. Called from the
// client's thread only; the current page is not locked.
#include <cmath>
#include <new>

#include "state.h"

// Null while no page is current, so callers test it first. The raw pointer does not keep the page
// alive, and neither do the lists and strings taken from it.
static const Built* cur() { return lib().cur.get(); }

// An empty list and a missing page look alike to the caller: null and a count of 0.
template <class T>
static const T* list_out(const std::vector<T>* v, int* count) {
    if (count) *count = v ? (int)v->size() : 0;
    return v && !v->empty() ? v->data() : nullptr;
}

VELLOID_API float velloid_page_width(void) { return cur() ? cur()->width : 0.0f; }
VELLOID_API float velloid_page_height(void) { return cur() ? cur()->height : 0.0f; }

VELLOID_API const void* velloid_curve_texture(int* width, int* height) {
    const Built* b = cur();
    bool has = b && b->curveTex;
    if (width) *width = has ? b->curveW : 0;
    if (height) *height = has ? b->curveH : 0;
    return has ? b->curveTex.get() : nullptr;
}

VELLOID_API const void* velloid_band_texture(int* width, int* height) {
    const Built* b = cur();
    bool has = b && b->bandTex;
    if (width) *width = has ? b->bandW : 0;
    if (height) *height = has ? b->bandH : 0;
    return has ? b->bandTex.get() : nullptr;
}

VELLOID_API int velloid_texture_log2_width(void) { return 13; }

VELLOID_API const VelloidInst* velloid_instances(int* count) {
    return list_out(cur() ? &cur()->insts : nullptr, count);
}

VELLOID_API const VelloidLine* velloid_lines(int* count) {
    return list_out(cur() ? &cur()->lines : nullptr, count);
}

VELLOID_API const VelloidLineGroup* velloid_line_groups(int* count) {
    return list_out(cur() ? &cur()->groups : nullptr, count);
}

VELLOID_API const VelloidInst* velloid_merged(int* count) {
    return list_out(cur() ? &cur()->merged : nullptr, count);
}

VELLOID_API int velloid_image_count(void) { return cur() ? (int)cur()->images.size() : 0; }

VELLOID_API int velloid_image(int index, VelloidImage* out) {
    const Built* b = cur();
    if (!b || !out || index < 0 || index >= (int)b->images.size()) return 0;
    *out = b->images[index].rec;
    // The copied record gets its pixel address here; it points into the page's buffer, not at a
    // copy.
    out->pixels = b->images[index].px->data();
    return 1;
}

VELLOID_API const float* velloid_corners(int* count) {
    return list_out(cur() ? &cur()->corners : nullptr, count);
}

// Scans the flat x, y pairs for the nearest corner within r; ox and oy stay untouched when the
// answer is 0.
VELLOID_API int velloid_snap(float x, float y, float r, float* ox, float* oy) {
    const Built* b = cur();
    if (!b || !std::isfinite(x) || !std::isfinite(y) || !(r >= 0 && std::isfinite(r))) return 0;
    const std::vector<float>& c = b->corners;
    // Starting at r * r with <= below puts the rim inside: for r = 5 a corner 3 and 4 away gives
    // 25 <= 25 and is taken.
    float best = r * r;
    int found = -1;
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
        float dx = c[i] - x;
        if (std::fabs(dx) > r) continue;
        float dy = c[i + 1] - y;
        float d = dx * dx + dy * dy;
        if (d <= best) {  // equal distance: the later corner wins
            best = d;
            found = (int)i;
        }
    }
    if (found < 0) return 0;
    if (ox) *ox = c[found];
    if (oy) *oy = c[found + 1];
    return 1;
}

VELLOID_API const char* velloid_stats(void) { return cur() ? cur()->stats.c_str() : ""; }

// Stores the flag and no more; no accessor here reads it, so the current page's lists stay as they
// are.
VELLOID_API void velloid_set_line_mode(int on) { lib().lineMode = on != 0; }
VELLOID_API void velloid_set_merged_mode(int on) { lib().mergedMode = on != 0; }

// The handle holds its own copy of lib().cur, so its page outlives a change of the current one.
// Null can also mean out of memory. Each handle needs one velloid_page_release.
VELLOID_API VelloidPage* velloid_page_retain(void) {
    if (!lib().cur) return nullptr;
    return new (std::nothrow) VelloidPage{lib().cur};
}

VELLOID_API void velloid_page_release(VelloidPage* page) { delete page; }
