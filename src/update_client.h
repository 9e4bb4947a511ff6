// The update client: the title-bar chip and the release-notes card.
#ifndef VEMORA_UPDATE_CLIENT_H
#define VEMORA_UPDATE_CLIENT_H

// 0 nothing to show, 1 available, 2 downloading, 3 ready, 4 error.
extern int g_upd_state;
// The chip's x and width in the title bar (logical units), valid while g_upd_state is not 0; the
// toolbar's right group starts at the chip when it shows.
extern int g_upd_x, g_upd_w;

void upd_input(void);
void upd_draw(void);

#endif
