// The vector back end's GPU upload: one library page at a time becomes the curve and band
// textures, texture buffers over the instance and line records, a CPU copy of the line groups and
// up to 256 image textures. The drawer of the vector page reads the g_sl_ globals.
#include "pdf_vector.h"
#include "zem.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    INST_TEXELS = 5,  // 80-byte record = 5 RGBA32UI texels
    LINE_TEXELS = 3,  // 24-byte record = 3 RG32UI texels
};

unsigned g_sl_curve_tex, g_sl_band_tex;
unsigned g_sl_inst_buf, g_sl_inst_tex;
unsigned g_sl_line_buf, g_sl_line_tex;
int g_sl_count, g_sl_nlines, g_sl_ngroups, g_sl_nimg, g_sl_log2;
VelloidLineGroup* g_sl_groups;
ZemSlugImage g_sl_img[ZEM_SL_MAX_IMAGES];
float g_sl_pw, g_sl_ph;
unsigned g_sl_gen;

static void gl_clear_errors(void) {
    while (glGetError() != GL_NO_ERROR) {}
}

static int gl_max(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

// [SECTION] Release -----------------------------------------------------------------------------

static void delete_texture(unsigned* tex) {
    if (*tex) glDeleteTextures(1, tex);
    *tex = 0;
}

static void delete_buffer(unsigned* buf) {
    if (*buf) glDeleteBuffers(1, buf);
    *buf = 0;
}

static void page_changed(void) { g_sl_gen++; }

// Without a context there is nothing to delete (and no GL call may be made).
static void release_page(void) {
    if (SDL_GL_GetCurrentContext()) {
        delete_texture(&g_sl_curve_tex);
        delete_texture(&g_sl_band_tex);
        delete_texture(&g_sl_inst_tex);
        delete_buffer(&g_sl_inst_buf);
        delete_texture(&g_sl_line_tex);
        delete_buffer(&g_sl_line_buf);
        for (int i = 0; i < g_sl_nimg; i++)
            if (g_sl_img[i].owns) delete_texture(&g_sl_img[i].tex);
    }
    free(g_sl_groups);
    g_sl_groups = nullptr;
    g_sl_count = g_sl_nlines = g_sl_ngroups = g_sl_nimg = 0;
    page_changed();
}

void pdfw_gpu_clear(void) {
    release_page();
    g_sl_pw = g_sl_ph = 0;
}

// [SECTION] Resources ---------------------------------------------------------------------------

// A texture buffer over `bytes` of records read as `format` texels; 0 for the buffer on failure.
static int make_record_buffer(const void* records, size_t bytes, GLenum format, unsigned* buf,
                              unsigned* tex) {
    gl_clear_errors();
    glGenBuffers(1, buf);
    glBindBuffer(GL_TEXTURE_BUFFER, *buf);
    glBufferData(GL_TEXTURE_BUFFER, (GLsizeiptr)bytes, records, GL_STATIC_DRAW);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR) return 0;
    glGenTextures(1, tex);
    glBindTexture(GL_TEXTURE_BUFFER, *tex);
    glTexBuffer(GL_TEXTURE_BUFFER, format, *buf);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    return glGetError() == GL_NO_ERROR ? 1 : -1;
}

static int too_big(int side) { return side > ZEM_SL_MAX_SIDE; }

// [SECTION] Upload ------------------------------------------------------------------------------

int pdfw_gpu_upload(const void* curve, int cw, int ch, const void* band, int bw, int bh,
                    const VelloidInst* instances, int count, int log2, float page_w, float page_h) {
    int64_t t0 = zemui_now_us();
    release_page();
    g_sl_pw = page_w;
    g_sl_ph = page_h;
    g_sl_log2 = log2;
    int ready = sl_prepare();
    if (!curve || !band || !instances || count <= 0) return ready ? 0 : 1;
    if (!ready) return 2;
    if (too_big(cw) || too_big(ch) || too_big(bw) || too_big(bh)) return 3;
    if (!SDL_GL_GetCurrentContext() || cw < 1 || ch < 1 || bw < 1 || bh < 1) return 4;
    int max_side = gl_max(GL_MAX_TEXTURE_SIZE);
    if (cw > max_side || ch > max_side || bw > max_side || bh > max_side ||
        (long long)count * INST_TEXELS > gl_max(GL_MAX_TEXTURE_BUFFER_SIZE))
        return 4;

    // Integer textures cannot be filtered.
    g_sl_curve_tex = zem_gl_texture(GL_RGBA32F, cw, ch, GL_RGBA, GL_FLOAT, curve, ZEM_TEX_NEAREST);
    g_sl_band_tex =
        zem_gl_texture(GL_RG16UI, bw, bh, GL_RG_INTEGER, GL_UNSIGNED_SHORT, band, ZEM_TEX_NEAREST);
    int ok = g_sl_curve_tex && g_sl_band_tex &&
             make_record_buffer(instances, (size_t)count * sizeof(VelloidInst), GL_RGBA32UI, &g_sl_inst_buf,
                                &g_sl_inst_tex) == 1;
    if (!ok) {
        release_page();
        return 4;
    }
    g_sl_count = count;
    double ms = (double)(zemui_now_us() - t0) / 1000.0;
    fprintf(stderr, "[pdf] gpu upload %.0f ms (%u instances, curve %ux%u, band %ux%u)\n", ms, (unsigned)count,
            (unsigned)cw, (unsigned)ch, (unsigned)bw, (unsigned)bh);
    return 0;
}

int pdfw_gpu_add_lines(const VelloidLine* lines, int n, const VelloidLineGroup* groups, int m) {
    if (!lines || !groups || n <= 0 || m <= 0) return 0;
    if (!sl_prepare()) return 1;
    if (!SDL_GL_GetCurrentContext() || (long long)n * LINE_TEXELS > gl_max(GL_MAX_TEXTURE_BUFFER_SIZE))
        return 2;
    delete_texture(&g_sl_line_tex);
    delete_buffer(&g_sl_line_buf);
    int made =
        make_record_buffer(lines, (size_t)n * sizeof(VelloidLine), GL_RG32UI, &g_sl_line_buf, &g_sl_line_tex);
    if (made != 1) {
        delete_texture(&g_sl_line_tex);
        delete_buffer(&g_sl_line_buf);
        return made == 0 ? 2 : 3;
    }
    VelloidLineGroup* copy = (VelloidLineGroup*)malloc((size_t)m * sizeof(VelloidLineGroup));
    if (!copy) {
        delete_texture(&g_sl_line_tex);
        delete_buffer(&g_sl_line_buf);
        return 4;
    }
    memcpy(copy, groups, (size_t)m * sizeof(VelloidLineGroup));
    free(g_sl_groups);
    g_sl_groups = copy;
    g_sl_nlines = n;
    g_sl_ngroups = m;
    page_changed();
    return 0;
}

// The image's texels in a texture of whole mip blocks, with mipmaps.
static unsigned image_texture(int width, int height, const uint8_t* pixels, float uv[2]) {
    const int block = ZEM_SL_IMAGE_MIP_BLOCK;
    int tw = (width + block - 1) / block * block, th = (height + block - 1) / block * block;
    uv[0] = (float)width / (float)tw;
    uv[1] = (float)height / (float)th;
    return zem_gl_texture_padded(width, height, tw, th, pixels,
                                 ZEM_TEX_LINEAR | ZEM_TEX_MIPMAPS | ZEM_TEX_CLAMP);
}

int pdfw_gpu_add_image(const VelloidImage* record, int width, int height, const uint8_t* pixels) {
    if (g_sl_nimg >= ZEM_SL_MAX_IMAGES || width < 1 || height < 1 || too_big(width) || too_big(height) ||
        !record || !pixels || !sl_prepare())
        return 1;
    if (!SDL_GL_GetCurrentContext()) return 2;
    // An image placed a hundred times is uploaded once: a software renderer spent seconds on the
    // first frame making a texture and its mipmaps for each placement.
    unsigned tex = 0;
    float uv[2] = {1, 1};
    for (int i = 0; i < g_sl_nimg && !tex; i++) {
        const ZemSlugImage& o = g_sl_img[i];
        if (o.src == pixels && o.w == width && o.h == height) tex = o.tex, uv[0] = o.uv[0], uv[1] = o.uv[1];
    }
    int owns = !tex;
    if (!tex) tex = image_texture(width, height, pixels, uv);
    if (!tex) return 2;
    ZemSlugImage& img = g_sl_img[g_sl_nimg++];
    img.tex = tex;
    img.uv[0] = uv[0], img.uv[1] = uv[1];
    img.src = pixels;
    img.w = width, img.h = height;
    img.owns = owns;
    const float m[6] = {record->m0, record->m1, record->m2, record->m3, record->m4, record->m5};
    memcpy(img.m, m, sizeof m);
    page_changed();
    return 0;
}
