// state.h — the state line through which the updater reports to the main program:
// "state|version|message\n" in the file `state` of the update folder.
//
// States: idle, checking, available, uptodate, downloading, ready, updated, error. The line is
// written to a temporary file of this process and moved over `state`, so a reader (the main
// program, `state` without the lock) never sees half a line and two writers never share a
// temporary file. Every write is logged.
//
// RESULTS
//   0 success, -1 failure (the previous state file is then untouched).
#pragma once

struct UpdState {
    char state[32];     // read back up to 31 bytes
    char version[128];  // up to 127 bytes
    char message[512];  // up to 511 bytes
};

// Parses the first line of a state file's text: without "|" the whole line is the state; the
// message is everything after the second "|".
void ustate_parse(const char* text, UpdState* out);
// Reads g_ucfg's state file; a missing or unreadable one reads as idle with empty fields.
void ustate_read(UpdState* out);
// Writes a state line; CR and LF in the version and message become spaces, the version is cut to
// 159 bytes, the whole line to 1,199 bytes.
int ustate_write(const char* state, const char* version, const char* message);
// The whole first line of the state file without its line ends (at most 1,023 bytes), for
// writing it back unchanged.
void ustate_read_line(char* out, unsigned cap);
int ustate_write_line(const char* line);
