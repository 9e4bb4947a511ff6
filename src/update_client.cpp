// The update client's title-bar chip and release-notes card: nothing to show without an update.
#include "app.h"

void upd_input(void) {}
void upd_draw(void) {}
