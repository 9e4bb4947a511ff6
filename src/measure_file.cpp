// The per-document measurement file: nothing to save while no measurement exists.
#include "app.h"

int ss_dirty(void) { return 0; }
unsigned ss_sum(void) { return 0; }
unsigned ss_saved_sum(void) { return 0; }
int ss_opens(void) { return 0; }
void ss_save(void) {}
