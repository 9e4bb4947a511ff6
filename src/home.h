// The home screen of recent drawings, shown while no document is open.
#ifndef VEMORA_HOME_H
#define VEMORA_HOME_H

// 1 = the list layout instead of cards (kept in the settings file).
extern int g_hm_list;

// 1 when the home screen asks the program to end.
int home_sync(void);
int home_search_focused(void);
void build_home(int w, int h);

#endif
