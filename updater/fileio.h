// fileio.h — the updater's whole-file operations: bounded reads, private writes, the atomic
// replace through a per-process temporary name, and the retried rename.
//
// Every file the updater creates is 0600 and every folder 0700: the update folder holds the
// installer it will run, so nobody else may write there. Paths are UTF-8 and at most
// UFILE_PATH_MAX - 1 bytes.
//
// RESULTS
//   0 success, -1 failure, unless a function says otherwise.
#pragma once

#include <stddef.h>
#include <string>

enum { UFILE_PATH_MAX = 2048 };

// Joins a and b with "/" (none when a already ends in "/") into out; -1 when the result would
// exceed 2,047 bytes (out is then empty).
int ufile_join(char* out, size_t cap, const char* a, const char* b);
// Reads at most cap bytes of path into out: 0 when that was the whole file, 1 when the file
// is longer (out holds its first cap bytes), -1 when it cannot be read.
int ufile_read(const char* path, size_t cap, std::string* out);
// Creates or truncates path (0600 for a new file, never through a symbolic link), writes data
// and flushes it to the disk.
int ufile_write(const char* path, const void* data, size_t len);
// Writes data to "<path>.<pid>.tmp" and moves it over path, so a reader sees the old or the new
// contents and two processes never write the same temporary file. A failed write leaves path
// untouched and deletes the temporary file.
int ufile_replace(const char* path, const void* data, size_t len);
// Moves from over to; tried up to 10 times with a 30 ms pause after each failure.
int ufile_rename(const char* from, const char* to);
// The size of a regular file, -1 when it is missing or not a regular file.
long long ufile_size(const char* path);
int ufile_exists(const char* path);
// Creates path when needed and sets its modification time to now.
int ufile_touch(const char* path);
// Creates dir and every missing parent (0700).
int ufile_mkdir_p(const char* dir);
// Makes dir private: it must be a real folder (not a link) owned by this user; it is set to 0700.
int ufile_make_private(const char* dir);
void ufile_sleep_ms(long ms);
// Monotonic milliseconds.
long long ufile_now_ms(void);
