// velloid — the page geometry library.
//
// Opens one PDF at a time and turns a page into GPU-ready data: a curve texture and a band
// texture for the coverage shader, one instance per filled shape placement, straight-line
// records with their paint-order groups, images, snap corners, the page size and a one-line
// statistics text.
//
// Usage: velloid_open a file, velloid_load_page a page, then read that page through the
// accessors; velloid_prebuild asks the worker for a page ahead of time; velloid_close at the end.
// Texture and instance layouts are those of the page shaders.
//
// Units: page space is PDF points, y up, origin at the lower-left corner of the page as
// displayed (rotation applied). Colours are R | G<<8 | B<<16 | A<<24.
//
// Result rule: integer results are 0 on success and negative on failure unless a function says
// otherwise; accessors answer their empty value (null, 0) when there is no current page.
// Pointers returned by accessors stay valid until the next successful velloid_load_page or
// velloid_close, or while the page is retained. Call everything from one thread at a time (a
// program may open on a thread of its own and hand over once the open returns);
// velloid_thumbnail and velloid_pdfium_lock may be called from any thread.
//
// Waiting: PDFium can spend tens of seconds inside one page of a hostile drawing. Only
// velloid_open, velloid_load_page of a page not yet built, velloid_thumbnail and
// velloid_pdfium_lock(1) wait for a build in progress; velloid_close, velloid_prebuild and loads
// of built pages never do.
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
// Caps: 0 butt, 1 round, 2 square, 3 the stroke continues, turning by at most 20 degrees, into
// the adjacent record (the previous one at the start, the next at the end) when that one has the
// same point, else straight on. A record with both ends on one point is a dot (round or square).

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

// Closes any open document first, even when this open fails. The page count (0 or more), or -1
// when the path is null or the file cannot be read or parsed.
VELLOID_API int velloid_open(const char* path);
// Drops the document, its cached pages and the current page; harmless when nothing is open. Never
// waits: while a build holds PDFium the document is closed as soon as that build returns.
VELLOID_API void velloid_close(void);
// Makes page (0-based) the current page, building it unless cached. 0 on success; -1 without a
// document or for a page out of range; -2 when the page cannot be built (also when its size is
// not finite and positive, or beyond a million points a side). On failure the current page stays.
// A page is built within a fixed budget: past it, what is left out is counted at the end of the
// statistics line ("left out: N over budget, M beyond numbers"), and no record, page size or snap
// corner holds a number that is not finite.
VELLOID_API int velloid_load_page(int page);
// Asks the worker to build page in the background; poll it until it stops answering 1. 0 when
// the page is built, 1 while it is queued or building, -1 without a document, for a page out of
// range, or once after the worker failed to build it.
VELLOID_API int velloid_prebuild(int page);
// The current page's displayed width and height in points; 0 without a current page.
VELLOID_API float velloid_page_width(void);
VELLOID_API float velloid_page_height(void);
// The curve texture (RGBA32F texels, rows top first) and its size in texels; null with both
// sizes 0 when there is none (no current page, no shapes).
VELLOID_API const void* velloid_curve_texture(int* width, int* height);
// The band texture (RG16UI texels, rows top first), as velloid_curve_texture.
VELLOID_API const void* velloid_band_texture(int* width, int* height);
// Log2 of both textures' width in texels: always 13.
VELLOID_API int velloid_texture_log2_width(void);
// The current page's shape instances in paint order and their count; null with count 0 when
// there are none (also in merged mode, which moves them to velloid_merged).
VELLOID_API const VelloidInst* velloid_instances(int* count);
// The line records (line mode) and their count; null with count 0 when there are none.
VELLOID_API const VelloidLine* velloid_lines(int* count);
// The groups that place the line records between instances, and their count; null with count 0
// when there are no line records.
VELLOID_API const VelloidLineGroup* velloid_line_groups(int* count);
// Merged mode: instances and line records in one paint-order list (pad 0 shape, 1 line: m0..m4
// hold x0, y0, x1, y1, w), and its count; null with count 0 outside merged mode or when empty.
VELLOID_API const VelloidInst* velloid_merged(int* count);
// The current page's image count; 0 without a current page. Images are the page's images at
// their own resolution (placements of one image share its pixels), then text that PDFium draws
// for the library (Type 3 and bitmap glyphs, characters whose outline cannot be trusted).
VELLOID_API int velloid_image_count(void);
// Copies image index into out (its pixels point into the page): 1, or 0 without a current page,
// with out null or index out of range (out untouched).
VELLOID_API int velloid_image(int index, VelloidImage* out);
// Snap corners as x, y pairs in page space; count receives the number of floats (two a corner).
// Null with count 0 when there are none.
VELLOID_API const float* velloid_corners(int* count);
// The snap corner nearest (x, y) within radius points (on a tie the later corner): 1 with it in
// out_x, out_y (each may be null), or 0 when none is that near, there is no current page, or an
// argument is not finite (or the radius negative).
VELLOID_API int velloid_snap(float x, float y, float radius, float* out_x, float* out_y);
// The current page's one-line statistics text; "" without a current page, never null.
VELLOID_API const char* velloid_stats(void);
// Non-zero: strokes that are straight, opaque and undashed become line records instead of
// outlined shapes. Applies to pages built afterwards; cached pages keep how they were built.
VELLOID_API void velloid_set_line_mode(int on);
// Non-zero: pages built afterwards fill velloid_merged instead of the three separate lists.
VELLOID_API void velloid_set_merged_mode(int on);
// Keeps the current page's data (and every pointer read from it) alive until
// velloid_page_release, past later loads and close. Null without a current page.
VELLOID_API VelloidPage* velloid_page_retain(void);
// Releases a retained page; null is ignored.
VELLOID_API void velloid_page_release(VelloidPage* page);
// Renders the first page of any PDF file, the larger side max_dim pixels, into *pixels (BGRx,
// width*4 bytes a row, top row first; free it with velloid_free). Independent of the open
// document and safe from any thread (it takes the document lock). 0 on success; -1 for a null
// argument or max_dim below 8; -2 when the file cannot be read or parsed; -3 when its first page
// cannot be loaded or rendered. *pixels is null after a failure other than -1.
VELLOID_API int velloid_thumbnail(const char* path, int max_dim, uint8_t** pixels, int* width, int* height);
// Frees what velloid_thumbnail returned; null is ignored.
VELLOID_API void velloid_free(void* p);
// PDFium is not thread-safe: a program that calls it beside the library (the same PDFium in the
// process) holds this lock for every such call. mode 1 takes it, waiting for a build in progress;
// 2 takes it only when it is free; 0 releases one take (only after 1 or a successful 2). The lock
// is recursive, per thread. 1 when taken or released, 0 when mode 2 found it busy or the mode is
// unknown.
VELLOID_API int velloid_pdfium_lock(int mode);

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
