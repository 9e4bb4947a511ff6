// The guided tour's state as the frame pipeline sees it: started on request or on the sixth
// frame of a first run, drawn over everything but the bug form.
#include "tutorial.h"

int g_tut_seen = 0;
static int g_tut_on = 0;

void tut_start(void) { g_tut_on = 1; }
void tut_finish(void) {
    g_tut_on = 0;
    g_tut_seen = 1;
}
int tut_running(void) { return g_tut_on; }
void tut_input(int w, int h) { (void)w, (void)h; }
void tut_draw(int w, int h) { (void)w, (void)h; }
