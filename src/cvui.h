// The page controls floating over the page area: page stepper and number, zoom panel, save status.
#ifndef VEMORA_CVUI_H
#define VEMORA_CVUI_H

void cvui_pre(int x, int y, int w, int h);
void cvui_draw(int x, int y, int h, int dirty);
// 1 while the page-number field has the keyboard.
int cvui_page_field_focused(void);

#endif
