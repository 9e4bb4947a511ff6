// The GL helpers every drawing file shares: the one flip from top-left rectangles to GL's
// bottom-left origin, and the one way a 2D texture is made.
#include <string.h>

#include <vector>

#include "zem.h"

#include <epoxy/gl.h>

ZemRect zem_gl_rect_from_top_left(int x, int y, int w, int h, int fb_h) { return {x, fb_h - y - h, w, h}; }

// A bound texture name with the flags' filtering, clamping and levels; 0 after a GL error.
static GLuint texture_begin(int flags) {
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
    return tex;
}

static unsigned texture_end(GLuint tex, int flags) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // GL's default, which other uploads expect
    if (flags & ZEM_TEX_MIPMAPS) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &tex);
        return 0;
    }
    return tex;
}

unsigned zem_gl_texture(unsigned internal, int w, int h, unsigned format, unsigned type, const void* pixels,
                        int flags) {
    GLuint tex = texture_begin(flags);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)internal, w, h, 0, format, type, pixels);
    return texture_end(tex, flags);
}

unsigned zem_gl_texture_padded(int w, int h, int tw, int th, const uint8_t* bgra, int flags) {
    if (w < 1 || h < 1 || tw < w || th < h) return 0;
    if (tw == w && th == h) return zem_gl_texture(GL_RGBA8, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bgra, flags);
    GLuint tex = texture_begin(flags);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    const size_t row = (size_t)w * 4;
    if (tw > w) {  // each row's last texel, repeated
        std::vector<uint8_t> strip((size_t)(tw - w) * h * 4);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < tw - w; x++)
                memcpy(&strip[((size_t)y * (tw - w) + x) * 4], bgra + y * row + row - 4, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, w, 0, tw - w, h, GL_BGRA, GL_UNSIGNED_BYTE, strip.data());
    }
    if (th > h) {  // the last row with its padding, repeated
        std::vector<uint8_t> strip((size_t)tw * (th - h) * 4);
        const uint8_t* last = bgra + (size_t)(h - 1) * row;
        for (int y = 0; y < th - h; y++) {
            uint8_t* d = &strip[(size_t)y * tw * 4];
            memcpy(d, last, row);
            for (int x = w; x < tw; x++) memcpy(d + (size_t)x * 4, last + row - 4, 4);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, h, tw, th - h, GL_BGRA, GL_UNSIGNED_BYTE, strip.data());
    }
    return texture_end(tex, flags);
}

int zem_gl_software(void) {
    const char* r = (const char*)glGetString(GL_RENDERER);
    if (!r) return 0;
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (strstr(r, name)) return 1;
    return 0;
}
