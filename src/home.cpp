// The home screen shown while no document is open.
#include "home.h"

int g_hm_list = 0;
int g_hm_bx = 0, g_hm_by = 0, g_hm_bw = 0;

int home_sync(void) { return 0; }
int home_search_focused(void) { return 0; }
void build_home(int w, int h) { (void)w, (void)h; }
