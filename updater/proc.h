// proc.h — processes of the updater: whether a process id is alive, waiting for one, starting
// a detached program and running one with a time limit. Programs are started with posix_spawn
// and an argument list; no shell ever parses an argument. Children inherit the environment and
// get the null device as standard input, output and error.
//
// RESULTS
//   As each function says.
#pragma once

// A process id as the command line and the lock file give it: 1 to 10 decimal digits below
// 2^32, nothing else. 0 and -1 on failure.
int uproc_parse_pid(const char* text, unsigned long* out);
// 1 when the process runs (or exists but may not be signalled by us); 0 when it has ended, is a
// zombie, or the id cannot name one process (0, or above the system's largest process id).
int uproc_alive(unsigned long pid);
// Waits up to ms for the process to end: 1 ended, 0 still running.
int uproc_wait_gone(unsigned long pid, long ms);
// Starts argv[0] in a session of its own and does not wait for it. 0, -1 when it cannot start.
int uproc_start_detached(const char* const argv[]);
// Runs argv[0] in a process group of its own and waits up to ms. 0 with *exit_code (128 + the
// signal when a signal ended it), -1 when it cannot start, -2 after a timeout: the whole group
// was killed and waited for up to 5 s more.
int uproc_run_wait(const char* const argv[], long ms, int* exit_code);
