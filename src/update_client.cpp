// The update client's title-bar chip and release-notes card: nothing to show without an update.
#include "update_client.h"

int g_upd_state = 0;
int g_upd_x = 0, g_upd_w = 0;

void upd_input(void) {}
void upd_draw(void) {}
