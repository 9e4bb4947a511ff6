// bugreport_ui.h — the bug-report form (module `bugui`, internals `bf_`): a "Report bug" button in
// the title bar and the modal card it opens (category, title, description, e-mail, whether to
// include diagnostics, Send). The card is drawn straight with the platform's primitives over
// everything else; while it is open nothing below it gets the pointer or the keyboard. The
// payload and its delivery are bugreport.h.
//
// USAGE
//   bugui_input(w, h);   // every frame, among the input handlers (also ticks the delivery)
//   bugui_draw(w, h);    // every frame, late (after the page, the tour and the update chip)
//
// TEXT ENTRY
//   One printable ASCII character (32..126) per element, appended at the end only (no caret
//   movement); Backspace removes the last one; Ctrl+V pastes, keeping what fits. Enter is a line
//   break in the description and moves on from the other fields; Tab moves to the next field,
//   Escape closes the card. Limits: BF_TITLE_MAX, BF_BODY_MAX, BF_CONTACT_MAX characters, more is
//   dropped silently.
//
// UNITS AND RESULTS
//   Logical units, y downward; booleans 1 or 0. Nothing here fails.
//
// SWITCHES
//   VEMORA_BUGFORM (set) opens the card on the 10th frame with a sample title and description.
//
// THREADS
//   UI thread only.
#ifndef VEMORA_BUGREPORT_UI_H
#define VEMORA_BUGREPORT_UI_H

#include <string>

enum { BF_TITLE_MAX = 120, BF_BODY_MAX = 4000, BF_CONTACT_MAX = 200 };
const int BF_CATS = 5;
// Focus: the title, the description, the e-mail field (2 and above; the caret shows only at 2).
const int BF_TITLE = 0, BF_BODY = 1, BF_CONTACT = 2, BF_CHECK = 3;
const int BF_BTN_W = 123, BF_BTN_H = 30;  // the title-bar button

// The card's rectangles this frame (logical units).
struct BfLayout {
    int x, y, w, h;           // the card
    int left, cw;             // the contents' left edge and width
    int chip_y, chip_h;       // category chips (their x from bf_chip_x)
    int title_y, box_h;       // title box; title and e-mail boxes are box_h high
    int body_y, body_h;       // description box
    int mail_y;               // e-mail box
    int check_y, check_h;     // the diagnostics row
    int status_y;             // status line
    int btn_y, btn_h, btn_w;  // buttons
    int send_x, cancel_x;
};

extern unsigned char g_bf_open;  // the card is shown
extern int g_bf_focus;           // BF_TITLE, BF_BODY, BF_CONTACT and above
extern std::string g_bf_title, g_bf_body, g_bf_contact;
extern int g_bf_cat;   // 0..4
extern int g_bf_diag;  // include diagnostics (starts on)
extern int g_bf_ver;   // counts every change of the fields (the description's wrap follows it)
extern BfLayout g_bf;
extern int g_bf_frames;  // frames seen (VEMORA_BUGFORM opens the card on the 10th)
// The pointer's target this frame: BF_HOT_* (drawn as hovered, with the hand cursor).
enum {
    BF_HOT_NONE = 0,
    BF_HOT_BUTTON,  // the title-bar button
    BF_HOT_CHIP,    // + category index
    BF_HOT_CANCEL = BF_HOT_CHIP + BF_CATS,
    BF_HOT_SEND,
    BF_HOT_FIELD  // + BF_TITLE, BF_BODY, BF_CONTACT or BF_CHECK (the diagnostics row)
};
extern int g_bf_hot;

void bugui_input(int w, int h);
void bugui_draw(int w, int h);
// 1 while the form is open (it then takes the keyboard).
int bugui_open(void);

// Internals, open to tests.
void bf_open(void);
void bf_close(void);
void bf_layout(int view_w, int view_h);
// The x of a category chip and its width (its label's width + 24), in the current layout's font.
int bf_chip_x(int index);
int bf_chip_w(int index);
// The label and the payload's value of a category (0..4; anything else reads as 4).
const char* bf_cat_label(int index);
const char* bf_cat_value(int index);
// The focused field and its limit.
std::string* bf_field(int focus);
int bf_limit(int focus);
// Appends text to a field up to its limit: printable ASCII kept; with breaks set (the
// description), LF and a CR not followed by LF become a line break; every other byte is dropped.
void bf_append(std::string* field, const char* text, int limit, int breaks);
// The primary button's state: 1 when it reacts (not sending, and sent or both texts filled).
int bf_can_press(void);
// The primary button's label and the status line of the current phase.
const char* bf_primary_label(void);
std::string bf_status(void);
// The text cut to fit the width in the current font: characters dropped from its end until the
// rest followed by ".." fits; ".." when nothing does.
std::string bf_fit(const std::string& text, int width);
// The end of a text that fits the width in the current font (the title and e-mail boxes).
std::string bf_tail(const std::string& text, int width);

#endif
