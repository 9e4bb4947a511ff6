// Native menu commands: this platform has no native menu bar, so no command is ever reported.
#include "zemui.h"

int zemui_menu_cmd(void) { return 0; }
