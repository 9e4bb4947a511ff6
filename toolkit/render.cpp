// Renders the toolkit's command list through the platform's drawing operations.
#include "toolkit.h"

void render_commands(Context* c) { (void)c; }
