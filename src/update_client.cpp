// The update client's title-bar chip and release-notes card: nothing to show without an update.
#include "update_client.h"

void upd_input(void) {}
void upd_draw(void) {}
