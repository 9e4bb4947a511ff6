// The vector page's GL programs and passes: the four programs compiled once from the embedded
// slug_*.glsl sources, the shape pass (images, then shapes and lines in paint order) into any
// framebuffer, and the composite of the retained page image onto the window.
//
// Texture units carry the slot numbers the shaders were designed around: 0 instances, 1 lines,
// 4 curves, 5 bands, 6 the retained image, 7 the current image. Constants P sit at uniform
// binding 1 and I at 2; the quad renderer keeps binding 0 and units 0-2 for itself and sets
// them again on every flush.
#include "pdf_vector.h"
#include "render_internal.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stdio.h>
#include <string.h>

extern "C" const unsigned char glsl_slug_common[];
extern "C" const unsigned char glsl_slug_coverage_vs[], glsl_slug_coverage_ps[];
extern "C" const unsigned char glsl_slug_line_vs[], glsl_slug_line_ps[];
extern "C" const unsigned char glsl_slug_image_vs[], glsl_slug_image_ps[];
extern "C" const unsigned char glsl_slug_composite_vs[], glsl_slug_composite_ps[];

enum {
    SL_T_INST = 0,
    SL_T_LINE = 1,
    SL_T_CURVE = 4,
    SL_T_BAND = 5,
    SL_T_CACHE = 6,
    SL_T_IMAGE = 7,
    SL_T_OVERLAY = 3,
    SL_B_P = 1,
    SL_B_I = 2,
    SL_LOG_CAP = 4096,
};

enum { SL_PROG_SLUG, SL_PROG_LINE, SL_PROG_IMG, SL_PROG_COMP, SL_PROG_COUNT };

struct SlEntry {
    const char* name;
    const unsigned char* source;
};

static const SlEntry SL_ENTRIES[] = {
    {"SlugVS", glsl_slug_coverage_vs},  {"SlugPS", glsl_slug_coverage_ps},  {"LineVS", glsl_slug_line_vs},
    {"LinePS", glsl_slug_line_ps},      {"ImgVS", glsl_slug_image_vs},      {"ImgPS", glsl_slug_image_ps},
    {"CompVS", glsl_slug_composite_vs}, {"CompPS", glsl_slug_composite_ps},
};

static int g_sl_ready = -1;  // -1 not tried, 0 failed for good, 1 ready
static unsigned g_sl_prog[SL_PROG_COUNT];
static unsigned g_sl_vao, g_sl_ubo_p, g_sl_ubo_i, g_sl_sampler;
static float g_sl_p[16];   // constants P as last written
static int g_sl_target_h;  // height of the framebuffer the shape pass is bound to

// [SECTION] Programs ----------------------------------------------------------------------------

int sl_compile(const char* entry, unsigned kind, unsigned* out) {
    const unsigned char* source = nullptr;
    for (const SlEntry& e : SL_ENTRIES)
        if (strcmp(e.name, entry) == 0) source = e.source;
    char log[SL_LOG_CAP];
    log[0] = 0;
    GLuint sh = 0;
    if (source) {
        char call[64];
        snprintf(call, sizeof call, "\nvoid main() { %s(); }\n", entry);
        const char* parts[5] = {
            "#version 330 core\n",
            zem_srgb_linear_enabled() ? "#define SRGB_LINEAR 1\n" : "#define SRGB_LINEAR 0\n",
            (const char*)glsl_slug_common, (const char*)source, call};
        sh = glCreateShader(kind);
        glShaderSource(sh, 5, parts, nullptr);
        glCompileShader(sh);
        GLint ok = 0;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (ok) {
            *out = sh;
            return 1;
        }
        glGetShaderInfoLog(sh, SL_LOG_CAP, nullptr, log);
        glDeleteShader(sh);
    }
    fprintf(stderr, "[pdf] slug %s compile error: %s\n", entry, log[0] ? log : "?");
    return 0;
}

// Links the pair and points its samplers and constant blocks at their slots; 0 on failure.
static unsigned sl_program(const char* vs_entry, const char* ps_entry) {
    GLuint vs = 0, ps = 0;
    if (!sl_compile(vs_entry, GL_VERTEX_SHADER, &vs)) return 0;
    if (!sl_compile(ps_entry, GL_FRAGMENT_SHADER, &ps)) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, ps);
    glBindFragDataLocation(prog, 0, "o_color");
    glLinkProgram(prog);
    glDetachShader(prog, vs);
    glDetachShader(prog, ps);
    glDeleteShader(vs);
    glDeleteShader(ps);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[SL_LOG_CAP];
        log[0] = 0;
        glGetProgramInfoLog(prog, SL_LOG_CAP, nullptr, log);
        fprintf(stderr, "[pdf] slug %s compile error: %s\n", ps_entry, log[0] ? log : "?");
        glDeleteProgram(prog);
        return 0;
    }
    static const struct {
        const char* name;
        int unit;
    } samplers[] = {{"slInstances", SL_T_INST}, {"slLines", SL_T_LINE},  {"slCurves", SL_T_CURVE},
                    {"slBands", SL_T_BAND},     {"slCache", SL_T_CACHE}, {"slImage", SL_T_IMAGE},
                    {"slOverlay", SL_T_OVERLAY}};
    glUseProgram(prog);
    for (const auto& s : samplers) {
        GLint at = glGetUniformLocation(prog, s.name);
        if (at >= 0) glUniform1i(at, s.unit);
    }
    glUseProgram(0);
    GLuint block = glGetUniformBlockIndex(prog, "SlugP");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(prog, block, SL_B_P);
    block = glGetUniformBlockIndex(prog, "SlugI");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(prog, block, SL_B_I);
    return prog;
}

static unsigned sl_constant_buffer(void) {
    GLuint ubo = 0;
    glGenBuffers(1, &ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, ubo);
    glBufferData(GL_UNIFORM_BUFFER, 64, nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return ubo;
}

int sl_init(void) {
    if (g_sl_ready >= 0) return g_sl_ready;
    g_sl_ready = 0;
    static const char* pairs[SL_PROG_COUNT][2] = {
        {"SlugVS", "SlugPS"}, {"LineVS", "LinePS"}, {"ImgVS", "ImgPS"}, {"CompVS", "CompPS"}};
    for (int i = 0; i < SL_PROG_COUNT; i++) {
        g_sl_prog[i] = sl_program(pairs[i][0], pairs[i][1]);
        if (!g_sl_prog[i]) return 0;
    }
    // Draws read no vertex attributes, but a core context draws only with a vertex array bound.
    glGenVertexArrays(1, &g_sl_vao);
    g_sl_ubo_p = sl_constant_buffer();
    g_sl_ubo_i = sl_constant_buffer();
    glGenSamplers(1, &g_sl_sampler);
    glSamplerParameteri(g_sl_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(g_sl_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(g_sl_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(g_sl_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameterf(g_sl_sampler, GL_TEXTURE_MAX_LOD, 3.402823466e38f);
    g_sl_ready = 1;
    return 1;
}

int sl_prepare(void) {
    if (!SDL_GL_GetCurrentContext()) return 0;
    return sl_init();
}

// [SECTION] State -------------------------------------------------------------------------------

void sl_set_params(const float p[16]) {
    memcpy(g_sl_p, p, sizeof g_sl_p);
    glBindBuffer(GL_UNIFORM_BUFFER, g_sl_ubo_p);
    // New storage each time, so a draw still reading the old constants never stalls this write.
    glBufferData(GL_UNIFORM_BUFFER, sizeof g_sl_p, g_sl_p, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

static void sl_set_first(float first) {
    float p[16];
    memcpy(p, g_sl_p, sizeof p);
    p[7] = first;
    sl_set_params(p);
}

static void sl_bind_texture(int unit, GLenum target, unsigned tex) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, tex);
}

// Colour: source alpha / inverse source alpha; alpha: one / inverse source alpha. Into a
// transparent target this leaves premultiplied colour.
static void sl_blend_straight(void) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

static void sl_blend_premultiplied(void) { glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }

// The framebuffer with the state every page draw expects: blending on, scissor on, no depth.
static void sl_bind_target(unsigned fbo, int w, int h) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    if (zem_srgb_linear_enabled())
        glEnable(GL_FRAMEBUFFER_SRGB);
    else
        glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    ZemRect vp = zem_gl_rect_from_top_left(0, 0, w, h, h);
    glViewport(vp.x, vp.y, vp.w, vp.h);
    glBindVertexArray(g_sl_vao);
    glBindBufferBase(GL_UNIFORM_BUFFER, SL_B_P, g_sl_ubo_p);
    glBindBufferBase(GL_UNIFORM_BUFFER, SL_B_I, g_sl_ubo_i);
}

static void sl_scissor(int x, int y, int w, int h, int fb_h) {
    ZemRect r = zem_gl_rect_from_top_left(x, y, w, h, fb_h);
    glScissor(r.x, r.y, r.w, r.h);
}

// [SECTION] Shape pass --------------------------------------------------------------------------

static void sl_use_shapes(void) {
    glUseProgram(g_sl_prog[SL_PROG_SLUG]);
    sl_bind_texture(SL_T_INST, GL_TEXTURE_BUFFER, g_sl_inst_tex);
}

float sl_least_line_px(void) {
    static int exact = -1;  // ZEMUI_PDF_EXACT_WIDTH, read once
    if (exact < 0) exact = pdfw_env_starts("ZEMUI_PDF_EXACT_WIDTH", '1');
    return exact ? 0.0f : 1.0f;
}

void sl_bind_slug(unsigned fbo, int w, int h, int left, int top, float s) {
    const float p[16] = {
        (float)w, (float)h, (float)left, (float)top, s, g_sl_ph, (float)g_sl_log2, 0, sl_least_line_px(), 0,
        0,        0,        0,           0,          0, 0};
    sl_set_params(p);
    sl_bind_target(fbo, w, h);
    g_sl_target_h = h;
    sl_blend_straight();
    sl_use_shapes();
    sl_bind_texture(SL_T_CURVE, GL_TEXTURE_2D, g_sl_curve_tex);
    glBindSampler(SL_T_CURVE, 0);
    sl_bind_texture(SL_T_BAND, GL_TEXTURE_2D, g_sl_band_tex);
    glBindSampler(SL_T_BAND, 0);
}

void sl_unbind_slug(void) {
    sl_bind_texture(SL_T_INST, GL_TEXTURE_BUFFER, 0);
    sl_bind_texture(SL_T_LINE, GL_TEXTURE_BUFFER, 0);
    sl_bind_texture(SL_T_CURVE, GL_TEXTURE_2D, 0);
    sl_bind_texture(SL_T_BAND, GL_TEXTURE_2D, 0);
}

// Images lie beneath all vector content; their texels are premultiplied.
static void sl_draw_images(void) {
    if (g_sl_nimg <= 0) return;
    sl_blend_premultiplied();
    glUseProgram(g_sl_prog[SL_PROG_IMG]);
    glBindSampler(SL_T_IMAGE, g_sl_sampler);
    for (int i = 0; i < g_sl_nimg; i++) {
        const float* m = g_sl_img[i].m;
        const float* uv = g_sl_img[i].uv;
        const float im[16] = {m[0], m[1], m[2], m[3], m[4], m[5], uv[0], uv[1]};
        glBindBuffer(GL_UNIFORM_BUFFER, g_sl_ubo_i);
        glBufferData(GL_UNIFORM_BUFFER, sizeof im, im, GL_STREAM_DRAW);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        sl_bind_texture(SL_T_IMAGE, GL_TEXTURE_2D, g_sl_img[i].tex);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    sl_bind_texture(SL_T_IMAGE, GL_TEXTURE_2D, 0);
    glBindSampler(SL_T_IMAGE, 0);
    sl_blend_straight();
    sl_use_shapes();
}

void sl_draw_scissored(int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    sl_scissor(x0, y0, x1 - x0, y1 - y0, g_sl_target_h);
    sl_draw_images();
    // Paint order: the instances below each line group's index, then its lines; the instances
    // after the last group last. Indices past the uploaded records are cut to them.
    int e = 0;
    for (int g = 0; g <= g_sl_ngroups; g++) {
        int real = g < g_sl_ngroups && g_sl_groups;
        int upto = real ? (int)(g_sl_groups[g].inst > (unsigned)g_sl_count ? (unsigned)g_sl_count
                                                                           : g_sl_groups[g].inst)
                        : g_sl_count;
        if (upto > e && g_sl_count > 0 && g_sl_inst_tex) {
            sl_use_shapes();
            sl_set_first((float)e);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, upto - e);
        }
        if (!real) continue;
        unsigned first = g_sl_groups[g].first, count = g_sl_groups[g].count;
        if (first < (unsigned)g_sl_nlines && g_sl_line_tex) {
            if (count > (unsigned)g_sl_nlines - first) count = (unsigned)g_sl_nlines - first;
            glUseProgram(g_sl_prog[SL_PROG_LINE]);
            sl_bind_texture(SL_T_LINE, GL_TEXTURE_BUFFER, g_sl_line_tex);
            sl_set_first((float)first);
            if (count > 0) glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, (GLsizei)count);
        }
        // A group out of order must not draw instances a second time.
        if (upto > e) e = upto;
    }
    sl_set_first(0);
    sl_use_shapes();
}

// [SECTION] Retained image ----------------------------------------------------------------------

void sl_copy(unsigned from, unsigned to, int fb_h, int sx, int sy, int dx, int dy, int w, int h) {
    if (w < 1 || h < 1) return;
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // The scissor test also cuts blits.
    glDisable(GL_SCISSOR_TEST);
    ZemRect s = zem_gl_rect_from_top_left(sx, sy, w, h, fb_h);
    ZemRect d = zem_gl_rect_from_top_left(dx, dy, w, h, fb_h);
    glBlitFramebuffer(s.x, s.y, s.x + s.w, s.y + s.h, d.x, d.y, d.x + d.w, d.y + d.h, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)read);
}

void sl_composite(unsigned tex, unsigned fbo, int win_w, int win_h, ZemRect place, int src_w, int src_h,
                  ZemRect clip, const SlOverlay* over) {
    // No overlay: an empty rectangle for it, which no pixel is inside.
    float p[16] = {0, 0, 1, 1, 0, 0, 0, 0};
    if (over && over->place.w > 0 && over->place.h > 0) {
        const ZemRect &o = over->place, &c = over->clip;
        const float head[8] = {(float)o.x, (float)o.y, (float)o.w,         (float)o.h,
                               (float)c.x, (float)c.y, (float)(c.x + c.w), (float)(c.y + c.h)};
        memcpy(p, head, sizeof head);
    }
    const float tail[8] = {(float)place.x, (float)place.y, (float)place.w, (float)place.h,
                           (float)win_w,   (float)win_h,   (float)src_w,   (float)src_h};
    memcpy(p + 8, tail, sizeof tail);
    sl_set_params(p);
    sl_bind_target(fbo, win_w, win_h);
    sl_blend_premultiplied();
    sl_scissor(clip.x, clip.y, clip.w, clip.h, win_h);
    glUseProgram(g_sl_prog[SL_PROG_COMP]);
    sl_bind_texture(SL_T_CACHE, GL_TEXTURE_2D, tex);
    int one_to_one = place.w == src_w && place.h == src_h;
    glBindSampler(SL_T_CACHE, one_to_one ? 0 : g_sl_sampler);
    sl_bind_texture(SL_T_OVERLAY, GL_TEXTURE_2D, over ? over->tex : 0);
    glBindSampler(SL_T_OVERLAY, g_sl_sampler);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindSampler(SL_T_OVERLAY, 0);
    glBindSampler(SL_T_CACHE, 0);
    sl_bind_texture(SL_T_OVERLAY, GL_TEXTURE_2D, 0);
    sl_bind_texture(SL_T_CACHE, GL_TEXTURE_2D, 0);
}

void sl_restore(void) {
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
}
