// The measurement file, its autosave and the undo history (module `shapes_file`).
//
// Every document's measurements and notes live in one text file in the data directory,
// "<data dir>/docs/<N>.txt", N being the signed decimal hash of the document's path as the page
// view keeps it. The file is written automatically shortly after every change (there is no save
// command) and the same text is the snapshot format of the undo history: a change pushes the
// previous snapshot, undo and redo clear the stores and parse one back.
//
// FORMAT (UTF-8, every line ended by "\n", integers plain decimal with "-" before negatives)
//   path=<document path>                      first line; must match the document on load
//   scale=<s>                                 millionths of the unit per PDF point, <= 0 none
//   unit=<u>                                  0 ft, 1 in, 2 yd, 3 m, 4 cm, 5 mm
//   rc=page,x0,y0,x1,y1                       one per rectangle, in store order
//   rn=i                                      right after rectangle i when it is a cutout
//   ln=page,x0,y0,x1,y1                       one per line
//   pl=page,closed,n,x1,y1,...,xn,yn          one per polyline
//   pn=i                                      right after polyline i when it is a cutout
//   nt=page,x,y,text                          one per note with text; the text may hold commas
// Coordinates are page units (measure.h).
//
// UNTRUSTED INPUT
//   The files are read back from disk and may be damaged or edited by hand: ss_parse never
//   trusts a count or an index, refuses what the document cannot hold (see ss_parse), caps the
//   records it loads and saturates numbers. A file that loads with losses is first copied to
//   "<N>.txt.bak", so the next save never destroys the only copy of what could not be read.
//
// SAVING
//   Writes go through disk_write_file: a temporary file beside the target, flushed, renamed over
//   it. A killed program leaves the old file or the new one. A write that fails keeps the dirty
//   flag (the page controls keep saying "Saving..."), is logged once until a write succeeds again
//   and is retried 0.3 s later and at exit; a document switch never drops unsaved work: what could
//   not be written stays in memory, is retried, and is what the document shows if reopened.
//
// RESULT RULE: integers are 0 (or a count) for success, -1 for failure. UI thread only.
#ifndef VEMORA_SHAPES_FILE_H
#define VEMORA_SHAPES_FILE_H

#include <string>
#include <vector>

// [SECTION] State --------------------------------------------------------------------------------

extern std::string g_ss_path;     // the document whose file is current ("" none)
extern int g_ss_opens;            // the page view's opens counter as last seen
extern unsigned g_ss_sum;         // checksum of the state last written or loaded
extern int g_ss_dirty;            // the stores hold changes not yet on disk
extern long long g_ss_change_us;  // time of the latest detected change (microseconds)
extern int g_ss_nosave;           // the document's path cannot be written on the path= line
// The undo history: snapshots (whole file texts), newest last, unbounded; the base is the
// snapshot of the current state.
extern std::vector<std::string> g_h_undo, g_h_redo;
extern std::string g_h_base;
extern unsigned g_h_sum;
// A note to open after the next document switch.
extern int g_ss_jump, g_ss_jump_page, g_ss_jump_x, g_ss_jump_y;
// Cross-document note search results, parallel lists filled by xs_search.
extern std::vector<std::string> g_xs_path, g_xs_text;
extern std::vector<int> g_xs_page, g_xs_x, g_xs_y;
// The newest notes across documents, parallel lists filled by xs_latest.
extern std::vector<std::string> g_xl_path, g_xl_text;
extern std::vector<int> g_xl_page, g_xl_x, g_xl_y;

// Limits of one loaded file: twice the largest takeoff the program is measured with (5,000), low
// enough that a damaged file cannot exhaust memory or stall the takeoff, whose rebuild grows with
// the square of the shapes. Records past them are left out (and the file kept aside).
enum { SS_MAX_SHAPES = 10000, SS_MAX_NOTES = 10000, SS_MAX_VERTICES = 400000, XS_MAX_RESULTS = 200 };
// Autosave waits this long after the latest change while a mouse button is held; a failed write
// is retried after the same time.
const long long SS_HOLD_US = 300000;

// [SECTION] The file -----------------------------------------------------------------------------

// "<N>.txt": N is 32-bit FNV-1a over the path's bytes (each sign-extended), as a signed decimal.
std::string ss_file_name(const std::string& path);
// "<data dir>/docs/<N>.txt".
std::string ss_file(const std::string& path);
// The current stores, scale and unit as file text with `path` on the first line.
std::string ss_format(const std::string& path);
// One integer at *at (before end): an optional "-", decimal digits (saturating at +-2147483647),
// then one "," when one follows. A field without digits reads as 0; *at moves past what was read.
int ss_int(const char** at, const char* end);

// What a parse found. Lost records are lines the parser could not use: unknown lines, records
// refused (page outside the document, closed not 0/1, no vertex) or over the limits.
struct SsSummary {
    int ok;           // the first line named the path
    int scale, unit;  // as they would be loaded
    int rects, lines, polys, notes;
    int lost;
};
// Loads a file text into the stores, which the caller has cleared; `page_count` > 0 refuses
// records on pages at or past it (0: only negative pages are refused). Nothing is loaded, not
// even scale or unit, unless the first line is "path=" and exactly `path` (a file written with
// "\r\n" line ends is read as if it had "\n"). Marks the takeoff and the notes for rebuild when
// it loaded. Returns the summary's ok.
int ss_parse(const std::string& text, const std::string& path, int page_count, SsSummary* out = nullptr);
// The same reading without touching the stores (home screen summaries).
SsSummary ss_summary(const std::string& text, const std::string& path);
// ss_parse of the path's file ("" when missing or unreadable). 1 loaded, 0 not.
int ss_load(const std::string& path, int page_count);
// Writes the current stores to the current document's file; 0, or -1 (dirty stays set).
int ss_save(void);

// The 24-bit change checksum (never written): mix(a, v) = (a * 31 + (v & 0xFFFFF)) & 0xFFFFFF
// over scale, unit, the shapes, the vertex pool and the notes. It can miss a change (a vertex
// moved by 2^20 units mixes in the same value), so changes are decided on the file text.
unsigned ss_mix(unsigned a, int v);
unsigned ss_sum(void);
int ss_dirty(void);
// Files written by this program so far (tests and the automation dump read it).
extern int g_ss_writes;

// [SECTION] The frame step -----------------------------------------------------------------------

// One frame as the file step sees it (tests build it; shapes_post reads the platform).
struct SsFrame {
    long long now_us;
    int held;        // a mouse button is down
    int paused;      // a gesture, an edited text or a prompt owns the input: no history step now
    int hist_key;    // this frame's undo/redo key edge: 0 none, 1 undo, 2 redo
    int x, y, w, h;  // the page area (a requested note is centred in it)
};

// Before the tools clear the stores for another document: when the page view's opens counter
// moved on and the previous document has unsaved changes, they are written now (main calls this
// once a frame before the tools' input step, so every way of opening a document is covered).
void shapes_pre(void);
// The per-frame step after the tools' input step: the document switch (load the new file, reset
// the history, a requested note jump), then the history (an undo/redo request, or a push when the
// state changed) and the autosave. Then the tools' automation switches.
void shapes_post(int x, int y, int w, int h);
void shapes_step(const SsFrame* f);
// At exit: writes when anything is unsaved, including earlier documents' failed writes.
void shapes_flush(void);
// The notice for a document whose measurements cannot be saved, over the page area.
void ss_draw(int x, int y, int w, int h);

// [SECTION] Undo history -------------------------------------------------------------------------

// Empties both stacks; the current state becomes the base.
void hist_reset(void);
// Clears the stores, parses the text and makes the result the base.
void hist_apply(const std::string& text);
// 1 undo, 2 redo: the base goes on the other stack, the newest snapshot of this one is loaded.
// Snapshots hold scale and unit, never the selection or the view. 1 when a step was taken.
int hist_step(int direction);

// [SECTION] Notes across documents ---------------------------------------------------------------

// Opens the note at (page, x, y) after the next document switch.
void ss_request_jump(int page, int x, int y);
// Fills the g_xs_* lists with the notes of every measurement file whose document still exists
// and whose text contains the query (ASCII letters compared without case), in folder order, at
// most XS_MAX_RESULTS. An empty query finds nothing.
void xs_search(const std::string& query);
// Fills the g_xl_* lists with at most `max` notes, newest first: the files that count for
// xs_search taken by modification time, newest first (equal times in folder order), each file's
// notes from its last line backwards.
void xs_latest(int max);

#endif
