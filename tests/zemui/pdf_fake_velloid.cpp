// A stand-in libvelloid.so for the binding tests, built once per case:
//   FAKE_MISSING_EXPORT  every export but velloid_snap
//   FAKE_OPEN_FAILS      velloid_open answers -1
//   FAKE_HUGE_CURVE      opens anything as one page whose curve texture is 20000 x 100 texels
#include <stdint.h>
#include <stdlib.h>

#define EXPORT extern "C" __attribute__((visibility("default")))

static float g_curve[4];
static uint32_t g_band[1];
static uint32_t g_inst[20];

EXPORT int velloid_open(const char*) {
#if defined(FAKE_OPEN_FAILS)
    return -1;
#else
    return 1;
#endif
}
EXPORT void velloid_close(void) {}
EXPORT int velloid_load_page(int page) { return page == 0 ? 0 : -1; }
EXPORT float velloid_page_width(void) { return 612; }
EXPORT float velloid_page_height(void) { return 792; }
EXPORT const void* velloid_curve_texture(int* w, int* h) {
    *w = 20000;
    *h = 100;
    return g_curve;
}
EXPORT const void* velloid_band_texture(int* w, int* h) {
    *w = 1;
    *h = 1;
    return g_band;
}
EXPORT const void* velloid_instances(int* count) {
    *count = 1;
    return g_inst;
}
EXPORT int velloid_texture_log2_width(void) { return 13; }
EXPORT const char* velloid_stats(void) { return "fake"; }
#if !defined(FAKE_MISSING_EXPORT)
EXPORT int velloid_snap(float, float, float, float*, float*) { return 0; }
#endif
EXPORT int velloid_thumbnail(const char*, int, uint8_t**, int*, int*) { return -2; }
EXPORT void velloid_free(void* p) { free(p); }
