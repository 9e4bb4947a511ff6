// The event pump's dispatch: SDL events become calls of the input rules (input.h) and window
// handling; the effects the rules return (capture, a redraw) are carried out here.
#include "input.h"
#include "zem.h"

#include <math.h>

// Modifiers of the latest key event in queue order. Typed text follows the key event it came
// from, while SDL_GetModState() already reflects every event pumped so far (a Ctrl released
// right after Ctrl+= would make the "=" look typed).
static int g_key_mods;

static int mods_of(Uint16 kmod) {
    return (kmod & KMOD_SHIFT ? ZEMUI_MOD_SHIFT : 0) | (kmod & KMOD_CTRL ? ZEMUI_MOD_CTRL : 0) |
           (kmod & KMOD_ALT ? ZEMUI_MOD_ALT : 0);
}

static int button_bit(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return ZEMUI_BTN_LEFT;
    case SDL_BUTTON_RIGHT: return ZEMUI_BTN_RIGHT;
    case SDL_BUTTON_MIDDLE: return ZEMUI_BTN_MIDDLE;
    default: return 0;
    }
}

static void apply(int fx) {
    if (fx & ZEM_FX_CAPTURE) SDL_CaptureMouse(SDL_TRUE);
    if (fx & ZEM_FX_RELEASE) SDL_CaptureMouse(SDL_FALSE);
    if (fx & ZEM_FX_REDRAW) zemui_invalidate();
}

// Decodes UTF-8 typed text one character at a time; malformed bytes are skipped.
static void typed_text(const char* s, int mods) {
    const unsigned char* p = (const unsigned char*)s;
    while (*p) {
        uint32_t cp;
        int n;
        if (*p < 0x80)
            cp = *p, n = 1;
        else if ((*p & 0xE0) == 0xC0)
            cp = *p & 0x1F, n = 2;
        else if ((*p & 0xF0) == 0xE0)
            cp = *p & 0x0F, n = 3;
        else if ((*p & 0xF8) == 0xF0)
            cp = *p & 0x07, n = 4;
        else {
            p++;
            continue;
        }
        int ok = 1;
        for (int i = 1; i < n; i++) {
            if ((p[i] & 0xC0) != 0x80) {
                ok = 0;
                break;
            }
            cp = cp << 6 | (p[i] & 0x3F);
        }
        if (!ok) {
            p++;
            continue;
        }
        p += n;
        apply(zem_input_char(&g_input, cp, mods));
    }
}

// A size change redraws at once, so the picture follows the edge while the user drags it.
void zem_on_size(int w, int h) {
    zem_resize_swapchain(w, h);
    zemui_invalidate();
    if (g_rtv && !(SDL_GetWindowFlags(g_hwnd) & SDL_WINDOW_MINIMIZED) && w > 0 && h > 0) {
        zem_render_frame();
        g_dirty.store(1, std::memory_order_relaxed);
    }
}

static void window_event(const SDL_WindowEvent* we) {
    switch (we->event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(g_hwnd, &w, &h);
        zem_on_size(w, h);
        break;
    }
    case SDL_WINDOWEVENT_CLOSE: zem_request_close(); break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        zem_update_display();
        zemui_invalidate();
        break;
    // Without a compositor an exposed window has lost its pixels: draw them again.
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: zemui_invalidate(); break;
    case SDL_WINDOWEVENT_ENTER: zem_apply_cursor(); break;
    default: break;
    }
}

int zem_handle_event(const SDL_Event* ev) {
    int64_t now = zemui_now_us();
    switch (ev->type) {
    case SDL_QUIT:  // SIGTERM and SIGINT arrive as this: close the way the user would
    case SDL_USEREVENT: zem_request_close(); break;
    case SDL_WINDOWEVENT: window_event(&ev->window); break;
    case SDL_MOUSEMOTION: apply(zem_input_mouse_move(&g_input, ev->motion.x, ev->motion.y, now)); break;
    case SDL_MOUSEBUTTONDOWN: {
        int bit = button_bit(ev->button.button);
        if (bit)
            apply(zem_input_button_down(&g_input, bit, ev->button.x, ev->button.y, now, ZEM_DOUBLE_CLICK_MS));
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        int bit = button_bit(ev->button.button);
        if (bit) apply(zem_input_button_up(&g_input, bit, now));
        break;
    }
    case SDL_MOUSEWHEEL: {
        float sign = ev->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        int dy = (int)lroundf(ev->wheel.preciseY * sign * (float)ZEM_WHEEL_DELTA);
        int dx = (int)lroundf(ev->wheel.preciseX * sign * (float)ZEM_WHEEL_DELTA);
        if (dy) apply(zem_input_wheel(&g_input, dy, ZEM_WHEEL_LINES, 0));
        if (dx) apply(zem_input_wheel(&g_input, dx, ZEM_WHEEL_LINES, 1));
        break;
    }
    case SDL_KEYDOWN: {
        int mods = g_key_mods = mods_of(ev->key.keysym.mod);
        apply(zem_input_key_down(&g_input, ev->key.keysym.sym, mods));
        // SDL types no text for Tab; the input text still gets it, as a typed tab would arrive.
        if (ev->key.keysym.sym == SDLK_TAB && !(mods & (ZEMUI_MOD_CTRL | ZEMUI_MOD_ALT)))
            apply(zem_input_char(&g_input, '\t', mods));
        break;
    }
    case SDL_KEYUP:
        g_key_mods = mods_of(ev->key.keysym.mod);
        apply(zem_input_key_up(&g_input, g_key_mods));
        break;
    case SDL_TEXTINPUT:
        // X11 also types the character of Ctrl+digit or Alt+letter; those are shortcuts, not text.
        if (!(g_key_mods & (ZEMUI_MOD_CTRL | ZEMUI_MOD_ALT))) typed_text(ev->text.text, g_key_mods);
        break;
    case SDL_DROPBEGIN: apply(zem_input_drop_begin(&g_input)); break;
    case SDL_DROPFILE:
        if (ev->drop.file) {
            apply(zem_input_drop_file(&g_input, ev->drop.file, g_dropped_pdf, (int)sizeof g_dropped_pdf));
            SDL_free(ev->drop.file);
        }
        break;
    case SDL_DROPTEXT:
        if (ev->drop.file) SDL_free(ev->drop.file);
        break;
    case SDL_DROPCOMPLETE: apply(zem_input_drop_begin(&g_input)); break;  // ready for the next
    default: break;
    }
    return g_quit;
}
