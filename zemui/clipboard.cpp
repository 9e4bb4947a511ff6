// Clipboard text through SDL (the window's video subsystem owns the X selection).
#include "zem.h"

#include <stdlib.h>
#include <string.h>

// A text whose UTF-8 form needs more than this (terminator included) is refused whole rather than
// pasted cut off; the buffer is larger so the limit, not the buffer, decides.
enum { CLIP_TEXT_MAX = 16384, CLIP_BUF_BYTES = 65536 };

static char* g_clip_buf;  // allocated on first use, kept for the program's life
static int g_clip_truncated;

int zemui_set_clipboard(const char* text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    return SDL_SetClipboardText(text ? text : "") == 0 ? 1 : 0;
}

const char* zemui_get_clipboard(void) {
    g_clip_truncated = 0;
    if (!g_clip_buf) g_clip_buf = (char*)malloc(CLIP_BUF_BYTES);
    if (!g_clip_buf) return "";
    g_clip_buf[0] = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return g_clip_buf;
    char* text = SDL_GetClipboardText();  // "" when there is none
    if (!text) return g_clip_buf;
    size_t need = strlen(text) + 1;
    if (need <= CLIP_TEXT_MAX)
        memcpy(g_clip_buf, text, need);
    else
        g_clip_truncated = 1;
    SDL_free(text);
    return g_clip_buf;
}

int zemui_clipboard_truncated(void) { return g_clip_truncated; }
