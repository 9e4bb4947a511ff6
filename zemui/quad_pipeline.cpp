// quad_pipeline.cpp: the interface shader program, the OpenGL objects of the quad renderer, the
// flush that submits the batch, the clear and the sRGB-linear switch.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <epoxy/gl.h>

#include "render_internal.h"
#include "shader_build.h"

extern "C" const unsigned char glsl_zemui_shader_vs[];
extern "C" const unsigned char glsl_zemui_shader_fs[];
extern "C" const unsigned char glsl_zemui_icons[];

ZemRender g_render;

static int g_srgb_mode = -1;  // -1 = not read yet

// Byte-identical to the shader's ZemFrame block (std140).
struct ZemFrameBlock {
    float fb_size[2];
    float scale;
    uint32_t cell_count;
    float win_corner;
    float zero[3];
};
static_assert(sizeof(ZemFrameBlock) == 32, "the frame block is 32 bytes");

int zem_srgb_linear_enabled(void) {
    if (g_srgb_mode < 0) {
        const char* v = getenv("ZEMUI_SRGB_LINEAR");
        g_srgb_mode = v && strcmp(v, "1") == 0;
    }
    return g_srgb_mode;
}

float zem_srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : powf((c + 0.055f) / 1.055f, 2.4f); }

static void zem_vertex_layout(void) {
    struct Attr {
        int count;
        GLenum type;
        int offset;
        int integer;
    };
    static const Attr attrs[8] = {
        {2, GL_FLOAT, 0, 0},  {2, GL_FLOAT, 8, 0},         {2, GL_FLOAT, 16, 0}, {1, GL_FLOAT, 24, 0},
        {1, GL_FLOAT, 28, 0}, {1, GL_UNSIGNED_INT, 32, 1}, {4, GL_FLOAT, 36, 0}, {2, GL_FLOAT, 52, 0},
    };
    for (int i = 0; i < 8; i++) {
        glEnableVertexAttribArray(i);
        const void* at = (const void*)(uintptr_t)attrs[i].offset;
        if (attrs[i].integer)
            glVertexAttribIPointer(i, attrs[i].count, attrs[i].type, sizeof(ZemVertex), at);
        else
            glVertexAttribPointer(i, attrs[i].count, attrs[i].type, GL_FALSE, sizeof(ZemVertex), at);
    }
}

// The grid cells live in a texture buffer of 32-bit words; grids stay off when the driver's
// buffer textures are too small for them.
static void zem_grid_buffer_create(void) {
    GLint max_texels = 0;
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &max_texels);
    if (max_texels < ZEM_GRID_WORDS) return;
    while (glGetError() != GL_NO_ERROR) {}
    glGenBuffers(1, &g_render.grid_buf);
    glBindBuffer(GL_TEXTURE_BUFFER, g_render.grid_buf);
    glBufferData(GL_TEXTURE_BUFFER, ZEM_GRID_WORDS * 4, nullptr, GL_STREAM_DRAW);
    glGenTextures(1, &g_render.grid_tex);
    glBindTexture(GL_TEXTURE_BUFFER, g_render.grid_tex);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_R32UI, g_render.grid_buf);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &g_render.grid_tex);
        glDeleteBuffers(1, &g_render.grid_buf);
        g_render.grid_tex = g_render.grid_buf = 0;
    }
}

static const ZemShaderSources ZEM_SOURCES = {(const char*)glsl_zemui_shader_vs, (const char*)glsl_zemui_icons,
                                             (const char*)glsl_zemui_shader_fs};

int zem_render_init(void) {
    if (g_render.ready) return 0;
    if (zem_shader_build(&ZEM_SOURCES, zem_srgb_linear_enabled(), &g_render.program, &g_render.grid_shader))
        return -1;

    glGenVertexArrays(1, &g_render.vao);
    glBindVertexArray(g_render.vao);
    glGenBuffers(1, &g_render.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g_render.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(g_render.verts), nullptr, GL_STREAM_DRAW);
    zem_vertex_layout();

    // Two triangles a quad over the vertex order top-left, top-right, bottom-left, bottom-right.
    static uint32_t indices[ZEM_BATCH_QUADS * 6];
    for (uint32_t q = 0; q < ZEM_BATCH_QUADS; q++) {
        uint32_t v = q * 4;
        uint32_t* o = indices + q * 6;
        o[0] = v, o[1] = v + 1, o[2] = v + 2, o[3] = v + 2, o[4] = v + 1, o[5] = v + 3;
    }
    glGenBuffers(1, &g_render.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_render.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glBindVertexArray(0);

    glGenBuffers(1, &g_render.ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, g_render.ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(ZemFrameBlock), nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    glGenSamplers(1, &g_render.sampler);
    glSamplerParameteri(g_render.sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(g_render.sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(g_render.sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(g_render.sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(g_render.sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(g_render.sampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glSamplerParameterf(g_render.sampler, GL_TEXTURE_MAX_LOD, 3.402823466e38f);

    if (g_render.grid_shader) zem_grid_buffer_create();
    g_render.bound_atlas = -1;
    g_render.ready = 1;
    return 0;
}

int zem_renderer_init(void) { return zem_render_init(); }

void zem_render_shutdown(void) {
    if (g_render.ready) {
        zem_images_release();
        zem_layers_release();
        zem_atlas_textures_release();
        for (unsigned& v : g_render.variants)
            if (v && v != g_render.program) glDeleteProgram(v);
        glDeleteProgram(g_render.program);
        glDeleteVertexArrays(1, &g_render.vao);
        glDeleteBuffers(1, &g_render.vbo);
        glDeleteBuffers(1, &g_render.ibo);
        glDeleteBuffers(1, &g_render.ubo);
        glDeleteSamplers(1, &g_render.sampler);
        if (g_render.grid_tex) glDeleteTextures(1, &g_render.grid_tex);
        if (g_render.grid_buf) glDeleteBuffers(1, &g_render.grid_buf);
    }
    memset(&g_render, 0, sizeof(g_render));
    g_render.bound_atlas = -1;
    g_srgb_mode = -1;
}

void zem_render_set_target_framebuffer(unsigned int fbo) { g_render.target_fbo = fbo; }

void zem_pipeline_bind_image(unsigned texture) { g_render.bound_image = texture; }

// The smallest program that draws the queued modes. llvmpipe runs every branch of a shader for
// every pixel: with every mode in, a plain fill costs about eight times what it does alone.
static unsigned zem_batch_program(void) {
    int full = g_render.grid_shader ? ZEM_FEATURE_ALL : ZEM_FEATURE_ALL & ~ZEM_FEATURE_GRID;
    int features = g_render.batch_features;
    // Without the grid mode a grid quad is an unlisted mode, drawn as a line.
    if (!g_render.grid_shader && (features & ZEM_FEATURE_GRID))
        features = (features & ~ZEM_FEATURE_GRID) | ZEM_FEATURE_LINE;
    if (features == full) return g_render.program;
    unsigned& v = g_render.variants[features];
    if (!v) {
        v = zem_shader_variant(&ZEM_SOURCES, zem_srgb_linear_enabled(), features);
        if (!v) v = g_render.program;
    }
    return v;
}

// Binds the frame's target with the state every draw into it expects.
static void zem_bind_target(void) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_render.target_fbo);
    if (zem_srgb_linear_enabled())
        glEnable(GL_FRAMEBUFFER_SRGB);
    else
        glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void zem_flush(void) {
    if (g_render.vert_count == 0) return;
    if (!g_render.ready || g_render.view_w < 1 || g_render.view_h < 1) {
        g_render.vert_count = 0;
        g_render.batch_features = 0;
        return;
    }
    zem_sync_atlas_textures();
    int quads = g_render.vert_count / 4;

    glBindBuffer(GL_ARRAY_BUFFER, g_render.vbo);
    // New storage of just the batch's size, filled at once: the driver need not wait for the
    // previous draw from it, and a software driver does not clear a whole batch's worth of memory
    // for every small batch (clips and font changes flush often).
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)g_render.vert_count * sizeof(ZemVertex), g_render.verts,
                 GL_STREAM_DRAW);

    ZemFrameBlock block = {};
    block.fb_size[0] = (float)g_render.view_w;
    block.fb_size[1] = (float)g_render.view_h;
    block.scale = g_render.scale;
    block.cell_count = 0;
    // The shader cuts the window's rounded corners in alpha alone, which premultiplied colour
    // would not follow: a layer goes on uncut (layers lie inside the content, clear of corners).
    block.win_corner = g_render.premultiplied ? 0 : g_render.win_corner;
    glBindBuffer(GL_UNIFORM_BUFFER, g_render.ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(block), &block, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    zem_bind_target();
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(g_render.premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                        GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, g_render.view_w, g_render.view_h);
    int sc[4];
    zem_clip_scissor_px(sc);
    glEnable(GL_SCISSOR_TEST);
    ZemRect scissor = zem_gl_rect_from_top_left(sc[0], sc[1], sc[2], sc[3], g_render.view_h);
    glScissor(scissor.x, scissor.y, scissor.w, scissor.h);

    glUseProgram(zem_batch_program());
    glBindVertexArray(g_render.vao);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, g_render.ubo);
    if (g_render.grid_tex) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_BUFFER, g_render.grid_tex);
    }
    unsigned atlas_tex = g_render.bound_atlas >= 0 ? zem_atlas_texture(g_render.bound_atlas) : 0;
    if (atlas_tex) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas_tex);
        glBindSampler(0, g_render.sampler);
    }
    if (g_render.bound_image) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, g_render.bound_image);
        glBindSampler(2, g_render.sampler);
    }
    glActiveTexture(GL_TEXTURE0);

    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    // A bound sampler object overrides texture parameters: the page client's integer textures on
    // these units must keep their own nearest filtering.
    glBindSampler(0, 0);
    glBindSampler(2, 0);
    g_render.quads_frame += quads;
    g_render.draws_frame++;
    g_render.vert_count = 0;
    g_render.batch_features = 0;
}

void zemui_clear(int rgb) { zemui_clear_alpha(rgb, 255); }

void zemui_clear_alpha(int rgb, int a) {
    if (!g_render.ready || g_render.view_w < 1 || g_render.view_h < 1) return;
    float c[3] = {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f};
    if (zem_srgb_linear_enabled())
        for (float& v : c) v = zem_srgb_to_linear(v);
    a = a < 0 ? 0 : a > 255 ? 255 : a;
    zem_bind_target();
    // glClear obeys the scissor box; a clear is always of the whole target.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(c[0], c[1], c[2], a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void zemui_grid_emit(int id) { (void)id; }

int zemui_read_png(const char* path, unsigned char** pixels, int* w, int* h) {
    (void)path, (void)pixels, (void)w, (void)h;
    return 0;
}

int zem_render_draws_last(void) { return g_render.draws_last; }
