// The bug-report form, over everything else while open.
#ifndef VEMORA_BUGREPORT_UI_H
#define VEMORA_BUGREPORT_UI_H

void bugui_input(int w, int h);
void bugui_draw(int w, int h);
// 1 while the form is open (it then takes the keyboard).
int bugui_open(void);

#endif
