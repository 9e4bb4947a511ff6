// The measuring tools on the page area and the per-document measurement file.
#ifndef VEMORA_TOOLS_H
#define VEMORA_TOOLS_H

// Page area (logical pixels) for the tools' input, the measurement file's save step and drawing.
void tools_pre(int x, int y, int w, int h);
void shapes_post(int x, int y, int w, int h);
void tools_draw(int x, int y, int w, int h);
// Forgets every measurement, note, the scale and all tool state: another document became current,
// or the undo history is about to restore a snapshot.
void tools_clear_shapes(void);

// Measurement file: unsaved changes, checksums of the current and the saved state, the page
// view's open count it was loaded for, and the save.
int ss_dirty(void);
unsigned ss_sum(void);
unsigned ss_saved_sum(void);
int ss_opens(void);
void ss_save(void);

#endif
