// velloid — the page geometry library.
//
// Opens one PDF at a time and turns a page into GPU-ready data: a curve texture and a band
// texture for the coverage shader, one instance per filled shape placement, straight-line
// records with their paint-order groups, images, snap corners, the page size and a one-line
// statistics text.
//
// Units: page space is PDF points, y up, origin at the lower-left corner of the page as
// displayed (rotation applied). Colours are R | G<<8 | B<<16 | A<<24.
//
// Result rule: integer results are 0 on success and negative on failure unless a function says
// otherwise; accessors answer their empty value (null, 0) when there is no current page.
// Pointers returned by accessors stay valid until the next successful velloid_load_page or
// velloid_close, or while the page is retained. Call everything from one thread.
#ifndef VELLOID_H
#define VELLOID_H

#include <stddef.h>
#include <stdint.h>

#if defined(VELLOID_BUILD)
#define VELLOID_API extern "C" __attribute__((visibility("default")))
#elif defined(__cplusplus)
#define VELLOID_API extern "C"
#else
#define VELLOID_API
#endif

// One filled shape placement; also the coverage shader's instance buffer layout.
typedef struct VelloidInst {
    float m0, m1, m2, m3, m4, m5;  // shape space -> page space: x' = m0 x + m2 y + m4
    float x0, y0, x1, y1;          // shape bounding box in shape space
    float bsx, bsy, box, boy;      // band scale and offset
    uint32_t tx, ty;               // band header block column and row
    uint32_t mx, my;               // vertical / horizontal band count minus one
    uint32_t color;                // straight RGBA
    uint32_t pad;                  // 0 shape, 1 line record in the merged list
} VelloidInst;

// One straight stroked segment; also the line shader's buffer layout.
typedef struct VelloidLine {
    float x0, y0, x1, y1;
    float w;         // full width in points, at least 0.3
    uint32_t color;  // RGB in bits 0-23, start cap bits 24-25, end cap bits 26-27
} VelloidLine;

typedef struct VelloidLineGroup {
    uint32_t inst;   // draw instances below this index first
    uint32_t first;  // first line of the group
    uint32_t count;
} VelloidLineGroup;

typedef struct VelloidImage {
    float m0, m1, m2, m3, m4, m5;  // unit square -> page space; pixel row 0 at unit y = 1
    int32_t width, height;
    const uint8_t* pixels;  // premultiplied BGRA, width*4 bytes a row, top row first
} VelloidImage;

typedef struct VelloidPage VelloidPage;  // a retained page

VELLOID_API int velloid_open(const char* path);
VELLOID_API void velloid_close(void);
VELLOID_API int velloid_load_page(int page);
VELLOID_API int velloid_prebuild(int page);
VELLOID_API float velloid_page_width(void);
VELLOID_API float velloid_page_height(void);
VELLOID_API const void* velloid_curve_texture(int* width, int* height);
VELLOID_API const void* velloid_band_texture(int* width, int* height);
VELLOID_API int velloid_texture_log2_width(void);
VELLOID_API const VelloidInst* velloid_instances(int* count);
VELLOID_API const VelloidLine* velloid_lines(int* count);
VELLOID_API const VelloidLineGroup* velloid_line_groups(int* count);
VELLOID_API const VelloidInst* velloid_merged(int* count);
VELLOID_API int velloid_image_count(void);
VELLOID_API int velloid_image(int index, VelloidImage* out);
VELLOID_API const float* velloid_corners(int* count);
VELLOID_API int velloid_snap(float x, float y, float radius, float* out_x, float* out_y);
VELLOID_API const char* velloid_stats(void);
VELLOID_API void velloid_set_line_mode(int on);
VELLOID_API void velloid_set_merged_mode(int on);
VELLOID_API VelloidPage* velloid_page_retain(void);
VELLOID_API void velloid_page_release(VelloidPage* page);
VELLOID_API int velloid_thumbnail(const char* path, int max_dim, uint8_t** pixels, int* width,
                                  int* height);
VELLOID_API void velloid_free(void* p);

#ifdef __cplusplus
static_assert(sizeof(VelloidInst) == 80, "VelloidInst layout");
static_assert(offsetof(VelloidInst, x0) == 24 && offsetof(VelloidInst, bsx) == 40 &&
                  offsetof(VelloidInst, tx) == 56 && offsetof(VelloidInst, color) == 72 &&
                  offsetof(VelloidInst, pad) == 76,
              "VelloidInst offsets");
static_assert(sizeof(VelloidLine) == 24 && offsetof(VelloidLine, w) == 16 &&
                  offsetof(VelloidLine, color) == 20,
              "VelloidLine layout");
static_assert(sizeof(VelloidLineGroup) == 12, "VelloidLineGroup layout");
static_assert(sizeof(VelloidImage) == 40 && offsetof(VelloidImage, width) == 24 &&
                  offsetof(VelloidImage, pixels) == 32,
              "VelloidImage layout");
#endif

#endif
