// Records the child programs the application would start, in fresh folders of its own.
#include "spawn_recorder.h"

#include <stdlib.h>

#include "disk.h"
#include "zemui.h"

SpawnRecorder g_spawn;

void spawn_reset(void) {
    // Assigning a fresh recorder drops the old calls and puts pid back to 4711, so it has to come
    // before the folders are filled in.
    g_spawn = SpawnRecorder();
    // mkdtemp replaces the X's in place, so the templates are writable arrays that hold the real
    // path afterwards. If it fails, the folder is left as an empty string.
    char data[] = "/tmp/spawn_data_XXXXXX", exe[] = "/tmp/spawn_exe_XXXXXX";
    g_spawn.data_dir = mkdtemp(data) ? data : "";
    g_spawn.exe_dir = mkdtemp(exe) ? exe : "";
    // The stand-in page client answers the data folder from the environment.
    setenv("ZEMUI_STATE_DIR", g_spawn.data_dir.c_str(), 1);
}

std::vector<std::string> spawn_lines(void) {
    std::vector<std::string> out;
    for (const SpawnCall& c : g_spawn.calls) {
        std::string line;
        // The separator is added once the line has text, so {"a", "b"} gives "a b".
        for (const std::string& a : c.argv) line += (line.empty() ? "" : " ") + a;
        out.push_back(line);
    }
    return out;
}

void spawn_write_data(const std::string& rel, const std::string& text) {
    std::string path = disk_join_path(g_spawn.data_dir, rel);
    disk_mkdir_p(disk_dirname(path).c_str());
    disk_write_file(path.c_str(), text);
}

static SpawnCall record(const char* const argv[]) {
    SpawnCall c;
    // The list ends at its null pointer; a null argv gives a call without arguments.
    for (int i = 0; argv && argv[i]; i++) c.argv.push_back(argv[i]);
    return c;
}

extern "C" {
int zemui_spawn_detached(const char* const argv[]) {
    g_spawn.calls.push_back(record(argv));
    return 1;
}
int zemui_spawn_detached_env(const char* const argv[], const char* name, const char* value) {
    SpawnCall c = record(argv);
    c.env_name = name;
    c.env_value = value;
    g_spawn.calls.push_back(c);
    return 1;
}
int zemui_spawn_wait_argv(const char* const argv[], const char* done_path) {
    SpawnCall c = record(argv);
    c.done_path = done_path;
    g_spawn.calls.push_back(c);
    return 0;
}
int zemui_pid(void) { return g_spawn.pid; }
// The pointer goes into g_spawn.exe_dir, so spawn_reset can invalidate it.
const char* zemui_exe_dir(void) { return g_spawn.exe_dir.c_str(); }
}
