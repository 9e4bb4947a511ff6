// The GL helpers every drawing file shares: the one flip from top-left rectangles to GL's
// bottom-left origin, and the one way a 2D texture is made.
#include <string.h>
#include "zem.h"

#include <epoxy/gl.h>

ZemRect zem_gl_rect_from_top_left(int x, int y, int w, int h, int fb_h) { return {x, fb_h - y - h, w, h}; }

unsigned zem_gl_texture(unsigned internal, int w, int h, unsigned format, unsigned type, const void* pixels,
                        int flags) {
    while (glGetError() != GL_NO_ERROR) {}
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    if (flags & (ZEM_TEX_NEAREST | ZEM_TEX_LINEAR)) {
        GLint mag = flags & ZEM_TEX_LINEAR ? GL_LINEAR : GL_NEAREST;
        GLint min = flags & ZEM_TEX_MIPMAPS ? GL_LINEAR_MIPMAP_LINEAR : mag;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    }
    if (flags & ZEM_TEX_CLAMP) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // One level unless mipmaps are asked for: a single-level texture is complete whatever the
    // sampler's minification filter.
    if (!(flags & ZEM_TEX_MIPMAPS)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)internal, w, h, 0, format, type, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // GL's default, which other uploads expect
    if (flags & ZEM_TEX_MIPMAPS) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &tex);
        return 0;
    }
    return tex;
}

int zem_gl_software(void) {
    const char* r = (const char*)glGetString(GL_RENDERER);
    if (!r) return 0;
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (strstr(r, name)) return 1;
    return 0;
}
