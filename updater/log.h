// log.h — the updater's log, "update.log" in the update folder: one line per event,
// "YYYY-MM-DD hh:mm:ss [pid] message". Failures to write it are ignored: the log never stops
// an update.
#pragma once

// Where the log lives; empty until set (nothing is written then).
extern char g_ulog_path[2048];

void ulog_set_path(const char* path);
// Appends one line; the message is formatted into at most 1,023 bytes and a line longer than
// 1,199 bytes is not written.
void ulog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// When the log is larger than 262,144 bytes, keeps its last 400 lines (through a temporary file
// of this process and a move).
void ulog_trim(void);
