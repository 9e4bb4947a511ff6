// quad_images.cpp: images drawn by the quad renderer. Pictures come from binary PPM files (the
// program writes its thumbnails in that form) into 32 cached texture slots, replaced least
// recently used first. The PPM reader takes untrusted files: every size is checked before use.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <epoxy/gl.h>

#include "render_internal.h"

enum {
    ZEM_IMAGE_PATH_MAX = 1023,
    ZEM_PPM_MIN_BYTES = 11,
    ZEM_PPM_MAX_BYTES = 268435456,
    ZEM_PPM_MAX_SIDE = 16384,
};

struct ZemImageSlot {
    unsigned texture;  // 0 = empty slot
    int w, h;
    int stamp;
    struct timespec mtime;
    char path[ZEM_IMAGE_PATH_MAX + 1];
};

static ZemImageSlot g_images[ZEM_IMAGE_SLOTS];
static int g_image_counter;

// ---- PPM --------------------------------------------------------------------------------------

static int zem_ppm_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips whitespace and comments; returns 1 when at least one separator was skipped.
static int zem_ppm_skip(const uint8_t* d, size_t n, size_t* at) {
    size_t start = *at;
    while (*at < n) {
        if (zem_ppm_space(d[*at])) {
            (*at)++;
        } else if (d[*at] == '#') {
            while (*at < n && d[*at] != '\n') (*at)++;
        } else {
            break;
        }
    }
    return *at > start;
}

// Reads a decimal number; values past 99,999 are only reported as too large.
static int zem_ppm_number(const uint8_t* d, size_t n, size_t* at, int* out) {
    if (*at >= n || d[*at] < '0' || d[*at] > '9') return -1;
    int v = 0;
    while (*at < n && d[*at] >= '0' && d[*at] <= '9') {
        if (v < 100000) v = v * 10 + (d[*at] - '0');
        (*at)++;
    }
    *out = v;
    return 0;
}

int zem_ppm_parse(const uint8_t* data, size_t size, int* w, int* h, const uint8_t** rgb) {
    if (size < ZEM_PPM_MIN_BYTES || data[0] != 'P' || data[1] != '6') return -1;
    size_t at = 2;
    int v[3];
    for (int i = 0; i < 3; i++) {
        if (!zem_ppm_skip(data, size, &at)) return -1;
        if (zem_ppm_number(data, size, &at, &v[i])) return -1;
    }
    if (v[0] < 1 || v[0] > ZEM_PPM_MAX_SIDE || v[1] < 1 || v[1] > ZEM_PPM_MAX_SIDE || v[2] != 255) return -1;
    at++;  // the single byte that ends the header
    size_t need = (size_t)v[0] * (size_t)v[1] * 3;
    if (at > size || size - at < need) return -1;
    *w = v[0];
    *h = v[1];
    *rgb = data + at;
    return 0;
}

// ---- slots ------------------------------------------------------------------------------------

static unsigned zem_texture_from_ppm(const uint8_t* rgb, int w, int h) {
    uint8_t* rgba = (uint8_t*)malloc((size_t)w * h * 4);
    if (!rgba) return 0;
    for (size_t i = 0, n = (size_t)w * h; i < n; i++) {
        rgba[i * 4 + 0] = rgb[i * 3 + 0];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    unsigned tex = zem_gl_texture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba, 0);
    free(rgba);
    return tex;
}

static int zem_choose_slot(const char* path) {
    int empty = -1, oldest = 0;
    for (int i = 0; i < ZEM_IMAGE_SLOTS; i++) {
        if (g_images[i].texture && strcmp(g_images[i].path, path) == 0) return i;
        if (!g_images[i].texture && empty < 0) empty = i;
        if (g_images[i].stamp < g_images[oldest].stamp) oldest = i;
    }
    return empty >= 0 ? empty : oldest;
}

int zemui_load_image(const char* path_in) {
    if (!path_in || !path_in[0] || !g_render.ready) return -1;
    char path[ZEM_IMAGE_PATH_MAX + 1];
    size_t len = strlen(path_in);
    if (len > ZEM_IMAGE_PATH_MAX) return -1;
    memcpy(path, path_in, len + 1);
    // Thumbnails are kept as PPM: a request for the PNG name means its PPM twin.
    if (len >= 5 && strcasecmp(path + len - 4, ".png") == 0) memcpy(path + len - 4, ".ppm", 4);
    if (len < 4 || strcmp(path + len - 4, ".ppm") != 0) return -1;

    int stamp = ++g_image_counter;
    struct stat st;
    if (stat(path, &st) != 0) return -1;
    for (int i = 0; i < ZEM_IMAGE_SLOTS; i++) {
        ZemImageSlot* s = &g_images[i];
        if (s->texture && strcmp(s->path, path) == 0 && s->mtime.tv_sec == st.st_mtim.tv_sec &&
            s->mtime.tv_nsec == st.st_mtim.tv_nsec) {
            s->stamp = stamp;
            return i;
        }
    }

    size_t size = 0;
    uint8_t* data = (uint8_t*)zemui_read_file(path, ZEM_PPM_MAX_BYTES, &size);
    if (!data) return -1;
    if (size < ZEM_PPM_MIN_BYTES) {
        free(data);
        return -1;
    }
    int w = 0, h = 0;
    const uint8_t* rgb = nullptr;
    unsigned tex = zem_ppm_parse(data, size, &w, &h, &rgb) == 0 ? zem_texture_from_ppm(rgb, w, h) : 0;
    free(data);
    if (!tex) return -1;

    int slot = zem_choose_slot(path);
    // Quads already queued may still sample the slot's old texture.
    zem_flush();
    zem_pipeline_bind_image(0);
    ZemImageSlot* s = &g_images[slot];
    if (s->texture) glDeleteTextures(1, &s->texture);
    s->texture = tex;
    s->w = w;
    s->h = h;
    s->stamp = stamp;
    s->mtime = st.st_mtim;
    memcpy(s->path, path, len + 1);
    return slot;
}

static const ZemImageSlot* zem_image(int slot) {
    if (slot < 0 || slot >= ZEM_IMAGE_SLOTS || !g_images[slot].texture) return nullptr;
    return &g_images[slot];
}

int zemui_image_width(int slot) { return zem_image(slot) ? g_images[slot].w : 0; }
int zemui_image_height(int slot) { return zem_image(slot) ? g_images[slot].h : 0; }

void zemui_draw_image(int slot, int x, int y, int w, int h) {
    if (!zem_image(slot) || w <= 0 || h <= 0) return;
    g_images[slot].stamp = ++g_image_counter;
    // Each image is its own draw: the image unit holds one texture at a time.
    zem_flush();
    zem_pipeline_bind_image(g_images[slot].texture);
    const uint8_t white[4] = {255, 255, 255, 255};
    ZemVertex s;
    memset(&s, 0, sizeof(s));
    s.center[0] = x + w / 2.0f, s.center[1] = y + h / 2.0f;
    s.extent[0] = w / 2.0f, s.extent[1] = h / 2.0f;
    s.mode = ZEM_MODE_IMAGE;
    for (int i = 0; i < 4; i++) s.color[i] = white[i] / 255.0f;
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    zem_push_quad_uv(&s, (float)x, (float)y, (float)w, (float)h, uv);
    zem_flush();
    zem_pipeline_bind_image(0);
}

void zem_images_release(void) {
    for (ZemImageSlot& s : g_images)
        if (s.texture) glDeleteTextures(1, &s.texture);
    memset(g_images, 0, sizeof(g_images));
    g_image_counter = 0;
}
