// The guided tour: started on request or on the sixth frame of a first run, drawn over everything
// but the bug form.
#ifndef VEMORA_TUTORIAL_H
#define VEMORA_TUTORIAL_H

// 1 once the tour has been run (kept in the settings file).
extern int g_tut_seen;

void tut_input(int w, int h);
void tut_draw(int w, int h);
void tut_start(void);
void tut_finish(void);
int tut_running(void);

#endif
