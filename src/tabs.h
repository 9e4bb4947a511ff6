// Document tabs under the title bar.
#ifndef VEMORA_TABS_H
#define VEMORA_TABS_H

// Height of the tab strip this frame (0 while it is hidden); the page area starts below it.
extern int g_tab_h;

void tabs_sync(void);
int tabs_count(void);
// Index of the active tab, -1 when none.
int tabs_active(void);
void tabs_switch(int index);
void tabs_close(int index);
// Removes the tab of that document, if one is open, without touching the open document.
void tabs_remove_path(const char* path);

#endif
