// Document tabs as the frame pipeline sees them: the open document is the only one, no strip.
#include "tabs.h"

int g_tab_h = 0;

void tabs_sync(void) { g_tab_h = 0; }
int tabs_count(void) { return 0; }
int tabs_active(void) { return -1; }
void tabs_switch(int index) { (void)index; }
void tabs_close(int index) { (void)index; }
void tabs_remove_path(const char* path) { (void)path; }
