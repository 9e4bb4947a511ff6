#ifndef TESTS_SPAWN_RECORDER_H
#define TESTS_SPAWN_RECORDER_H

// A stand-in for the platform's child programs and program folders: nothing is started, every
// start is recorded with its arguments and the variable it set. The data and program folders are
// fresh temporary folders.
#include <string>
#include <vector>

struct SpawnCall {
    std::vector<std::string> argv;
    std::string env_name, env_value;  // set by zemui_spawn_detached_env
    std::string done_path;            // set by zemui_spawn_wait_argv
};

struct SpawnRecorder {
    std::vector<SpawnCall> calls;
    std::string data_dir, exe_dir;
    int pid = 4711;
};

extern SpawnRecorder g_spawn;

// Forgets the calls and makes new empty data and program folders.
void spawn_reset(void);
// The recorded calls' arguments joined by spaces, one text per call.
std::vector<std::string> spawn_lines(void);
// Writes a file below the data folder (folders made as needed).
void spawn_write_data(const std::string& rel, const std::string& text);

#endif
