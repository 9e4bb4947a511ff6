// shader_build.h: compiling the interface program from its embedded GLSL sources.
#pragma once

struct ZemShaderSources {
    const char* vs;     // vertex stage
    const char* icons;  // icon distance functions, compiled ahead of the pixel stage
    const char* fs;     // pixel stage
};

// Modes a program variant may leave out (see zemui_shader_fs); rounded boxes are always in.
enum {
    ZEM_FEATURE_ELLIPSE = 1,
    ZEM_FEATURE_LINE = 2,  // also every unlisted mode
    ZEM_FEATURE_GLYPH = 4,
    ZEM_FEATURE_IMAGE = 8,
    ZEM_FEATURE_ICON = 16,
    ZEM_FEATURE_GRID = 32,
    ZEM_FEATURE_GLOW = 64,
    ZEM_FEATURE_ALL = 127,
    ZEM_FEATURE_SETS = 128,
};

// The start-up build with every mode: compiles and links the program, first with the grid mode
// and then, when the pixel stage fails, without it (ZEMUI_NO_GRID). Prints the compile-error
// lines. Returns 0 with *program and *grid (1 = the grid mode is in), or -1.
int zem_shader_build(const ZemShaderSources* src, int srgb_linear, unsigned* program, int* grid);

// A variant holding only the modes in `features`; silent, 0 when it cannot be built.
unsigned zem_shader_variant(const ZemShaderSources* src, int srgb_linear, int features);
