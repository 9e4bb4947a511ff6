// The floating page controls over the page area.
#include "cvui.h"

void cvui_pre(int x, int y, int w, int h) { (void)x, (void)y, (void)w, (void)h; }
void cvui_draw(int x, int y, int h, int dirty) { (void)x, (void)y, (void)h, (void)dirty; }
int cvui_page_field_focused(void) { return 0; }
