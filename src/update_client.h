// The update client: the title-bar chip and the release-notes card.
#ifndef VEMORA_UPDATE_CLIENT_H
#define VEMORA_UPDATE_CLIENT_H

void upd_input(void);
void upd_draw(void);

#endif
