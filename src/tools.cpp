// Measuring tools and their file as the frame pipeline sees them: no tool takes the mouse or the
// keyboard yet.
#include "tools.h"
#include "measure.h"
#include "pageview.h"

void tools_pre(int x, int y, int w, int h) {
    (void)x, (void)y, (void)w, (void)h;
    pv.keyboard_taken = 0;
    pv.mouse_allowed = 1;
}
void shapes_post(int x, int y, int w, int h) { (void)x, (void)y, (void)w, (void)h; }
void tools_draw(int x, int y, int w, int h) { (void)x, (void)y, (void)w, (void)h; }

void tools_clear_shapes(void) { meas_reset(); }

// The per-document measurement file: nothing to save while no measurement exists.
int ss_dirty(void) { return 0; }
unsigned ss_sum(void) { return 0; }
unsigned ss_saved_sum(void) { return 0; }
int ss_opens(void) { return 0; }
void ss_save(void) {}
