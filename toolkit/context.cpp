// The toolkit context: frame bracketing and the root window. Widgets record commands into it;
// until they exist a frame records none.
#include "toolkit.h"

void Context_init(Context* c) {
    *c = Context();
    c->style.size_x = 68;
    c->style.size_y = 10;
    c->frame_ms = 16;
    Context_apply_palette(c, 1, 0);
}

void Context_begin_frame(Context* c) {
    c->frame++;
    c->command_count = 0;
}

int Context_begin_window_ex(Context* c, const char* title, Rect r, int opts, unsigned site) {
    (void)c, (void)title, (void)r, (void)opts, (void)site;
    return 1;
}

void Context_set_container_rect(Context* c, unsigned site, Rect r) { (void)c, (void)site, (void)r; }
void Context_end_root_container(Context* c) { (void)c; }
void Context_end_frame(Context* c) { (void)c; }
