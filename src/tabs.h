// Document tabs in the title-bar strip. The page view holds one document at a time: a tab keeps
// its document's path and the page, zoom and scroll it was left at, and switching to it reopens
// the document and restores them. Tabs live only while the program runs; the home button closes
// the document but keeps the list, and opening a document that has a tab activates that tab.
//
// OPENING TAKES FRAMES
//   The page view opens a document on the page client's thread. A switch asks for the open and
//   settles in a later frame's tabs_sync: when the document arrived, the tab becomes active and
//   its page and view are restored; when it could not be opened, the tab is removed. Until then
//   tabs_active() names the tab being opened (the one the strip shows as selected).
//
// FILES
//   tabs.cpp (the list, synchronisation, switching, closing), tabs_draw.cpp (the strip).
//
// UNITS AND RESULTS
//   Positions in logical units; lookups answer an index or -1; indices out of range do nothing.
#ifndef VEMORA_TABS_H
#define VEMORA_TABS_H

#include <string>
#include <vector>

#include "toolkit.h"

// Module tag of the tabs' widget identities in the element registry.
const unsigned HUD_TAG_TABS = 0x7AB5C000u;
const int TABS_MAX = 16;

// One entry per tab, in display order.
extern std::vector<std::string> g_tab_paths, g_tab_names, g_tab_labels;
extern std::vector<int> g_tab_fitw, g_tab_wd, g_tab_page, g_tab_zoom;
extern std::vector<long long> g_tab_ox, g_tab_oy;
// The active tab (-1 none); the page view's opens counter at the last synchronisation.
extern int g_tab_active, g_tab_seen;
// Height of the tab strip this frame: the tabs sit in the title bar, so always 0.
extern int g_tab_h;

// 1 while the page view has a document, also while its first page is still being built.
int tabs_doc_open(void);
// Once a frame before the interface is built: a newly opened document gets (or activates) its tab,
// a switch on its way settles, and the active tab takes the page view's page and view.
void tabs_sync(void);
// Draws the strip from x `from` up to `to` (toolkit commands) and answers the x after it.
int build_tabs(int from, int to);

int tabs_count(void);
// The active tab, or the one being opened; -1 when none.
int tabs_active(void);
int tab_add(const char* path);
int tab_find(const char* path);
void tab_remove_at(int index);
void tabs_remove_path(const char* path);
void tabs_switch(int index);
void tabs_close(int index);
void tabs_close_active(void);
void tabs_step(int delta);

// Each tab's width for a strip from `from` to `to`; the label fitted to a tab's width.
void tabs_layout(int from, int to);
void tabs_fit(int index);
// The text cut to fit a width with "..." after it (whole UTF-8 characters); "..." when nothing fits.
std::string tabs_shorten(const std::string& text, int width);
Color tab_accent(void);
// A 9 x 12 page icon with its top-left corner at (x, y).
void tab_file_icon(int x, int y, Color c);
// Lines for the automation dump: "tabs <count> <active>", then "tab <page> <zoom> <width>" a tab.
void tabs_dump(std::string* out);

#endif
