// The home screen of recent drawings, shown while no document is open.
#ifndef VEMORA_HOME_H
#define VEMORA_HOME_H

// 1 = the list layout instead of cards (kept in the settings file).
extern int g_hm_list;
// The "Open PDF" button's x, y and width this frame (height 40): the target the guided tour rings.
extern int g_hm_bx, g_hm_by, g_hm_bw;

// 1 when the home screen asks the program to end.
int home_sync(void);
int home_search_focused(void);
void build_home(int w, int h);

#endif
