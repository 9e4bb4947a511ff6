// zem_spawn.h — a child program run with an argument list (no shell ever parses a path), its
// standard output read back. Standard input and error are the null device.
//
// USAGE
//   char path[1024];
//   if (zem_find_program("zenity", path, sizeof path) == 0) {
//     const char *argv[] = {path, "--file-selection", nullptr};
//     int code = zem_spawn_capture(argv, out, sizeof out, nullptr);
//   }
//
// RESULTS
//   zem_spawn_capture answers the child's exit code (0..255), 128 + the signal number when a
//   signal ended it, or -1 when it could not be started. It waits for the child.
#pragma once

#include <stddef.h>

// The full path of the first executable `name` in an absolute $PATH entry into out; 0, or -1
// when none fits (relative and empty entries are skipped).
int zem_find_program(const char* name, char* out, size_t cap);
// Runs argv[0] (a path) with the program's environment and waits for it. Its standard output is
// kept in out (at most cap - 1 bytes, NUL-terminated; the rest is read and dropped, and
// *truncated, when given, says so).
int zem_spawn_capture(const char* const argv[], char* out, size_t cap, int* truncated);
