// Declarations of the PDFium C functions Vemora calls. libpdfium.so ships without headers; these
// follow PDFium's public headers (fpdfview.h, fpdf_edit.h, fpdf_text.h, fpdf_transformpage.h).
// Handles are distinct incomplete struct pointers so they cannot be mixed up.
#ifndef VEMORA_PDFIUM_API_H
#define VEMORA_PDFIUM_API_H

#include <stddef.h>
#include <stdint.h>

extern "C" {

typedef struct fpdf_document_t__* FPDF_DOCUMENT;
typedef struct fpdf_page_t__* FPDF_PAGE;
typedef struct fpdf_pageobject_t__* FPDF_PAGEOBJECT;
typedef struct fpdf_pathsegment_t__* FPDF_PATHSEGMENT;
typedef struct fpdf_textpage_t__* FPDF_TEXTPAGE;
typedef struct fpdf_font_t__* FPDF_FONT;
typedef struct fpdf_glyphpath_t__* FPDF_GLYPHPATH;
typedef struct fpdf_bitmap_t__* FPDF_BITMAP;
typedef struct fpdf_clippath_t__* FPDF_CLIPPATH;

typedef int FPDF_BOOL;
typedef unsigned long FPDF_DWORD;  // 64-bit on this platform
typedef const char* FPDF_BYTESTRING;

typedef struct {
    float a, b, c, d, e, f;
} FS_MATRIX;
typedef struct {
    float width, height;
} FS_SIZEF;
typedef struct {
    float left, top, right, bottom;
} FS_RECTF;
enum { FPDF_COLORSPACE_UNKNOWN = 0, FPDF_COLORSPACE_PATTERN = 11 };
typedef struct {
    unsigned int width, height;
    float horizontal_dpi, vertical_dpi;
    unsigned int bits_per_pixel;
    int colorspace;
    int marked_content_id;
} FPDF_IMAGEOBJ_METADATA;

typedef struct {
    int version;  // 2
    const char** m_pUserFontPaths;
    void* m_pIsolate;
    unsigned int m_v8EmbedderSlot;
} FPDF_LIBRARY_CONFIG;

enum {
    FPDF_PAGEOBJ_TEXT = 1,
    FPDF_PAGEOBJ_PATH = 2,
    FPDF_PAGEOBJ_IMAGE = 3,
    FPDF_PAGEOBJ_SHADING = 4,
    FPDF_PAGEOBJ_FORM = 5,
};
enum { FPDF_SEGMENT_LINETO = 0, FPDF_SEGMENT_BEZIERTO = 1, FPDF_SEGMENT_MOVETO = 2 };
enum { FPDF_FILLMODE_NONE = 0, FPDF_FILLMODE_ALTERNATE = 1, FPDF_FILLMODE_WINDING = 2 };
enum { FPDF_TEXTRENDERMODE_INVISIBLE = 3, FPDF_TEXTRENDERMODE_CLIP = 7 };
enum {
    FPDFBitmap_Unknown = 0,
    FPDFBitmap_Gray = 1,
    FPDFBitmap_BGR = 2,
    FPDFBitmap_BGRx = 3,
    FPDFBitmap_BGRA = 4,
    FPDFBitmap_BGRA_Premul = 5,
};
enum { FPDF_ANNOT = 0x01, FPDF_LCD_TEXT = 0x02 };

// document and page
void FPDF_InitLibraryWithConfig(const FPDF_LIBRARY_CONFIG* config);
void FPDF_DestroyLibrary(void);
FPDF_DOCUMENT FPDF_LoadMemDocument(const void* data, int size, FPDF_BYTESTRING password);
FPDF_DWORD FPDF_GetLastError(void);
int FPDF_GetPageCount(FPDF_DOCUMENT doc);
FPDF_PAGE FPDF_LoadPage(FPDF_DOCUMENT doc, int index);
void FPDF_ClosePage(FPDF_PAGE page);
void FPDF_CloseDocument(FPDF_DOCUMENT doc);
float FPDF_GetPageWidthF(FPDF_PAGE page);
float FPDF_GetPageHeightF(FPDF_PAGE page);
FPDF_BOOL FPDF_GetPageSizeByIndexF(FPDF_DOCUMENT doc, int index, FS_SIZEF* size);
FPDF_BOOL FPDFPage_GetCropBox(FPDF_PAGE page, float* left, float* bottom, float* right, float* top);
FPDF_BOOL FPDFPage_GetMediaBox(FPDF_PAGE page, float* left, float* bottom, float* right, float* top);
int FPDFPage_GetRotation(FPDF_PAGE page);

// objects
int FPDFPage_CountObjects(FPDF_PAGE page);
FPDF_PAGEOBJECT FPDFPage_GetObject(FPDF_PAGE page, int index);
int FPDFPageObj_GetType(FPDF_PAGEOBJECT obj);
FPDF_BOOL FPDFPageObj_GetMatrix(FPDF_PAGEOBJECT obj, FS_MATRIX* matrix);
FPDF_BOOL FPDFPageObj_GetBounds(FPDF_PAGEOBJECT obj, float* left, float* bottom, float* right, float* top);
int FPDFFormObj_CountObjects(FPDF_PAGEOBJECT form);
FPDF_PAGEOBJECT FPDFFormObj_GetObject(FPDF_PAGEOBJECT form, unsigned long index);
FPDF_BOOL FPDFPageObj_SetMatrix(FPDF_PAGEOBJECT obj, const FS_MATRIX* matrix);
// An inactive object is skipped by PDFium's renderer as if it were not on the page.
FPDF_BOOL FPDFPageObj_SetIsActive(FPDF_PAGEOBJECT obj, FPDF_BOOL active);
FPDF_BOOL FPDFPageObj_HasTransparency(FPDF_PAGEOBJECT obj);

// clip paths (fpdf_transformpage.h). An object's clip path is in the space its parent's content
// draws in: page user space for objects of the page, the form's space (its /Matrix applied) for
// objects of a form. The handle belongs to the object; CountPaths is -1 when there is no clip.
FPDF_CLIPPATH FPDFPageObj_GetClipPath(FPDF_PAGEOBJECT obj);
int FPDFClipPath_CountPaths(FPDF_CLIPPATH clip);
int FPDFClipPath_CountPathSegments(FPDF_CLIPPATH clip, int path_index);
FPDF_PATHSEGMENT FPDFClipPath_GetPathSegment(FPDF_CLIPPATH clip, int path_index, int segment_index);

// paths
int FPDFPath_CountSegments(FPDF_PAGEOBJECT path);
FPDF_PATHSEGMENT FPDFPath_GetPathSegment(FPDF_PAGEOBJECT path, int index);
int FPDFPathSegment_GetType(FPDF_PATHSEGMENT seg);
FPDF_BOOL FPDFPathSegment_GetPoint(FPDF_PATHSEGMENT seg, float* x, float* y);
FPDF_BOOL FPDFPathSegment_GetClose(FPDF_PATHSEGMENT seg);
FPDF_BOOL FPDFPath_GetDrawMode(FPDF_PAGEOBJECT path, int* fillmode, FPDF_BOOL* stroke);
FPDF_BOOL FPDFPageObj_GetFillColor(FPDF_PAGEOBJECT obj, unsigned int* r, unsigned int* g, unsigned int* b,
                                   unsigned int* a);
FPDF_BOOL FPDFPageObj_GetStrokeColor(FPDF_PAGEOBJECT obj, unsigned int* r, unsigned int* g, unsigned int* b,
                                     unsigned int* a);
FPDF_BOOL FPDFPageObj_GetStrokeWidth(FPDF_PAGEOBJECT obj, float* width);
int FPDFPageObj_GetLineCap(FPDF_PAGEOBJECT obj);
int FPDFPageObj_GetLineJoin(FPDF_PAGEOBJECT obj);
int FPDFPageObj_GetDashCount(FPDF_PAGEOBJECT obj);
FPDF_BOOL FPDFPageObj_GetDashArray(FPDF_PAGEOBJECT obj, float* dashes, size_t count);
FPDF_BOOL FPDFPageObj_GetDashPhase(FPDF_PAGEOBJECT obj, float* phase);

// text
FPDF_TEXTPAGE FPDFText_LoadPage(FPDF_PAGE page);
void FPDFText_ClosePage(FPDF_TEXTPAGE text);
int FPDFText_CountChars(FPDF_TEXTPAGE text);
int FPDFText_IsGenerated(FPDF_TEXTPAGE text, int index);
FPDF_PAGEOBJECT FPDFText_GetTextObject(FPDF_TEXTPAGE text, int index);
unsigned int FPDFText_GetUnicode(FPDF_TEXTPAGE text, int index);
double FPDFText_GetFontSize(FPDF_TEXTPAGE text, int index);
FPDF_BOOL FPDFText_GetCharOrigin(FPDF_TEXTPAGE text, int index, double* x, double* y);
FPDF_BOOL FPDFText_GetMatrix(FPDF_TEXTPAGE text, int index, FS_MATRIX* matrix);
FPDF_BOOL FPDFText_GetFillColor(FPDF_TEXTPAGE text, int index, unsigned int* r, unsigned int* g,
                                unsigned int* b, unsigned int* a);
FPDF_BOOL FPDFText_GetCharBox(FPDF_TEXTPAGE text, int index, double* left, double* right, double* bottom,
                              double* top);
// 1 when the character's Unicode value is its char code, for want of a mapping.
int FPDFText_HasUnicodeMapError(FPDF_TEXTPAGE text, int index);
FPDF_BOOL FPDFText_GetLooseCharBox(FPDF_TEXTPAGE text, int index, FS_RECTF* rect);
int FPDFTextObj_GetTextRenderMode(FPDF_PAGEOBJECT text);
FPDF_FONT FPDFTextObj_GetFont(FPDF_PAGEOBJECT text);
int FPDFFont_GetIsEmbedded(FPDF_FONT font);  // 1, 0, or -1 on failure
FPDF_GLYPHPATH FPDFFont_GetGlyphPath(FPDF_FONT font, uint32_t glyph, float font_size);
int FPDFGlyphPath_CountGlyphSegments(FPDF_GLYPHPATH glyphpath);
FPDF_PATHSEGMENT FPDFGlyphPath_GetGlyphPathSegment(FPDF_GLYPHPATH glyphpath, int index);

// images and bitmaps
FPDF_BITMAP FPDFImageObj_GetRenderedBitmap(FPDF_DOCUMENT doc, FPDF_PAGE page, FPDF_PAGEOBJECT image);
FPDF_BITMAP FPDFImageObj_GetBitmap(FPDF_PAGEOBJECT image);
FPDF_BOOL FPDFImageObj_GetImagePixelSize(FPDF_PAGEOBJECT image, unsigned int* width, unsigned int* height);
FPDF_BOOL FPDFImageObj_GetImageMetadata(FPDF_PAGEOBJECT image, FPDF_PAGE page,
                                        FPDF_IMAGEOBJ_METADATA* metadata);
// The stream's bytes as stored (before its filters); the length, copied only when buflen holds it.
unsigned long FPDFImageObj_GetImageDataRaw(FPDF_PAGEOBJECT image, void* buffer, unsigned long buflen);
FPDF_BITMAP FPDFBitmap_Create(int width, int height, int alpha);
FPDF_BITMAP FPDFBitmap_CreateEx(int width, int height, int format, void* first_scan, int stride);
int FPDFBitmap_GetWidth(FPDF_BITMAP bitmap);
int FPDFBitmap_GetHeight(FPDF_BITMAP bitmap);
int FPDFBitmap_GetStride(FPDF_BITMAP bitmap);
int FPDFBitmap_GetFormat(FPDF_BITMAP bitmap);
void* FPDFBitmap_GetBuffer(FPDF_BITMAP bitmap);
FPDF_BOOL FPDFBitmap_FillRect(FPDF_BITMAP bitmap, int left, int top, int width, int height, FPDF_DWORD color);
void FPDFBitmap_Destroy(FPDF_BITMAP bitmap);
void FPDF_RenderPageBitmap(FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x, int start_y, int size_x,
                           int size_y, int rotate, int flags);
// matrix maps the displayed page at one pixel a point, y down, to the bitmap; clipping is in
// bitmap pixels.
void FPDF_RenderPageBitmapWithMatrix(FPDF_BITMAP bitmap, FPDF_PAGE page, const FS_MATRIX* matrix,
                                     const FS_RECTF* clipping, int flags);
FPDF_BOOL FPDF_PageToDevice(FPDF_PAGE page, int start_x, int start_y, int size_x, int size_y, int rotate,
                            double page_x, double page_y, int* device_x, int* device_y);
}

#endif
