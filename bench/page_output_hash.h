// One number for everything a page build hands the client: both textures, instances, line
// records and groups, images with their pixels, snap corners and the statistics line up to its
// timings. Two builds give the same number exactly when they give the same bytes; a change meant
// to make the build faster is checked with it over the corpus (page_stats --hash).
#ifndef VEMORA_PAGE_OUTPUT_HASH_H
#define VEMORA_PAGE_OUTPUT_HASH_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "velloid.h"

inline uint64_t output_hash_bytes(uint64_t h, const void* p, size_t n) {
    const uint8_t* b = (const uint8_t*)p;
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 0x100000001b3ull;  // FNV-1a
    return h;
}

// Of the page velloid has current.
inline uint64_t page_output_hash() {
    uint64_t h = 0xcbf29ce484222325ull;
    int w = 0, rows = 0, n = 0;
    const void* t = velloid_curve_texture(&w, &rows);
    h = output_hash_bytes(output_hash_bytes(h, &rows, sizeof rows), t, (size_t)w * rows * 16);
    t = velloid_band_texture(&w, &rows);
    h = output_hash_bytes(output_hash_bytes(h, &rows, sizeof rows), t, (size_t)w * rows * 4);
    const VelloidInst* in = velloid_instances(&n);
    h = output_hash_bytes(output_hash_bytes(h, &n, sizeof n), in, sizeof(VelloidInst) * n);
    const VelloidLine* ln = velloid_lines(&n);
    h = output_hash_bytes(output_hash_bytes(h, &n, sizeof n), ln, sizeof(VelloidLine) * n);
    const VelloidLineGroup* g = velloid_line_groups(&n);
    h = output_hash_bytes(output_hash_bytes(h, &n, sizeof n), g, sizeof(VelloidLineGroup) * n);
    for (int i = 0; i < velloid_image_count(); i++) {
        VelloidImage im;
        if (!velloid_image(i, &im)) continue;
        h = output_hash_bytes(h, &im, offsetof(VelloidImage, pixels));
        h = output_hash_bytes(h, im.pixels, (size_t)im.width * im.height * 4);
    }
    const float* c = velloid_corners(&n);
    h = output_hash_bytes(output_hash_bytes(h, &n, sizeof n), c, sizeof(float) * n);
    std::string stats = velloid_stats();
    return output_hash_bytes(h, stats.data(), stats.find("ms:"));  // the timings follow "ms:"
}

#endif
