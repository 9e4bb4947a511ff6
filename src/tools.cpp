// Measuring tools as the frame pipeline sees them: no tool takes the mouse or the keyboard yet.
#include "app.h"
#include "pageview.h"

void tools_pre(int x, int y, int w, int h) {
    (void)x, (void)y, (void)w, (void)h;
    pv.keyboard_taken = 0;
    pv.mouse_allowed = 1;
}
void shapes_post(int x, int y, int w, int h) { (void)x, (void)y, (void)w, (void)h; }
void tools_draw(int x, int y, int w, int h) { (void)x, (void)y, (void)w, (void)h; }
