// shader_build.cpp: compiles the interface shader from memory at start-up. Each stage gets the
// version line and the macros ahead of its embedded source, so the .glsl files carry neither.
#include <stdio.h>

#include <epoxy/gl.h>

#include "shader_build.h"

enum { ZEM_LOG_CAP = 4096 };

// Compiles one stage from its parts; returns the shader, or 0 with the compiler's message in log.
static GLuint zem_compile_stage(GLenum kind, const char* const* parts, int count, char* log) {
    log[0] = 0;
    GLuint sh = glCreateShader(kind);
    glShaderSource(sh, count, parts, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (ok) return sh;
    glGetShaderInfoLog(sh, ZEM_LOG_CAP, nullptr, log);
    glDeleteShader(sh);
    return 0;
}

// Links vs with a pixel stage; returns the program, or 0 with the linker's message in log.
static GLuint zem_link(GLuint vs, GLuint fs, char* log) {
    log[0] = 0;
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    glDetachShader(prog, vs);
    glDetachShader(prog, fs);
    if (ok) return prog;
    glGetProgramInfoLog(prog, ZEM_LOG_CAP, nullptr, log);
    glDeleteProgram(prog);
    return 0;
}

// Pixel stage with the given modes (the grid also needs grid set) linked with vs; 0 on failure,
// message in log.
static GLuint zem_pixel_program(const ZemShaderSources* src, const char* srgb, int grid, int features,
                                GLuint vs, char* log) {
    static const struct {
        int bit;
        const char* name;
    } switches[] = {{ZEM_FEATURE_ELLIPSE, "ELLIPSE"}, {ZEM_FEATURE_LINE, "LINE"},
                    {ZEM_FEATURE_GLYPH, "GLYPH"},     {ZEM_FEATURE_IMAGE, "IMAGE"},
                    {ZEM_FEATURE_ICON, "ICON"},       {ZEM_FEATURE_GRID, "GRID"},
                    {ZEM_FEATURE_GLOW, "GLOW"}};
    char macros[320];
    int at = 0;
    for (const auto& sw : switches)
        at += snprintf(macros + at, sizeof(macros) - at, "#define ZEM_WITH_%s %d\n", sw.name,
                       (features & sw.bit) ? 1 : 0);
    const char* parts[6] = {
        "#version 330 core\n", srgb, grid ? "" : "#define ZEMUI_NO_GRID 1\n", macros, src->icons, src->fs};
    GLuint fs = zem_compile_stage(GL_FRAGMENT_SHADER, parts, 6, log);
    if (!fs) return 0;
    GLuint prog = zem_link(vs, fs, log);
    glDeleteShader(fs);
    return prog;
}

static void zem_bind_slots(GLuint prog, int grid) {
    GLuint block = glGetUniformBlockIndex(prog, "ZemFrame");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(prog, block, 0);
    glUseProgram(prog);
    glUniform1i(glGetUniformLocation(prog, "atlasTex"), 0);
    glUniform1i(glGetUniformLocation(prog, "imageTex"), 2);
    if (grid) glUniform1i(glGetUniformLocation(prog, "gridCells"), 1);
    glUseProgram(0);
}

static const char* zem_srgb_macro(int srgb_linear) {
    return srgb_linear ? "#define ZEMUI_SRGB_LINEAR 1\n" : "#define ZEMUI_SRGB_LINEAR 0\n";
}

static GLuint zem_vertex_stage(const ZemShaderSources* src, const char* srgb, char* log) {
    const char* parts[3] = {"#version 330 core\n", srgb, src->vs};
    return zem_compile_stage(GL_VERTEX_SHADER, parts, 3, log);
}

int zem_shader_build(const ZemShaderSources* src, int srgb_linear, unsigned* program, int* grid) {
    static char log[ZEM_LOG_CAP];
    const char* srgb = zem_srgb_macro(srgb_linear);
    GLuint vs = zem_vertex_stage(src, srgb, log);
    if (!vs) {
        fprintf(stderr, "[zemui] VS compile error: %s\n", log);
        return -1;
    }
    *grid = 1;
    GLuint prog = zem_pixel_program(src, srgb, 1, ZEM_FEATURE_ALL, vs, log);
    if (!prog) {
        if (log[0]) fprintf(stderr, "[zemui] PS compile error: %s\n", log);
        *grid = 0;
        prog = zem_pixel_program(src, srgb, 0, ZEM_FEATURE_ALL, vs, log);
        if (!prog) fprintf(stderr, "[zemui] PS compile error (no grid): %s\n", log);
    }
    glDeleteShader(vs);
    if (!prog) return -1;
    zem_bind_slots(prog, *grid);
    *program = prog;
    return 0;
}

unsigned zem_shader_variant(const ZemShaderSources* src, int srgb_linear, int features) {
    static char log[ZEM_LOG_CAP];
    const char* srgb = zem_srgb_macro(srgb_linear);
    GLuint vs = zem_vertex_stage(src, srgb, log);
    if (!vs) return 0;
    int grid = (features & ZEM_FEATURE_GRID) != 0;
    GLuint prog = zem_pixel_program(src, srgb, grid, features, vs, log);
    glDeleteShader(vs);
    if (prog) zem_bind_slots(prog, grid);
    return prog;
}
