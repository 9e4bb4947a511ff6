// Child programs with an argument list: one whose standard output is read back through a pipe,
// ones left running on their own, and ones whose exit code a worker thread writes to a file.
#include "zem_spawn.h"
#include "zemui.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

// [SECTION] Finding, starting and waiting ---------------------------------------------------------

int zem_find_program(const char* name, char* out, size_t cap) {
    const char* path = getenv("PATH");
    if (!name || !name[0] || strchr(name, '/') || !path) return -1;
    for (const char* p = path;; p++) {
        const char* end = strchr(p, ':');
        size_t len = end ? (size_t)(end - p) : strlen(p);
        // Only absolute entries: an empty or relative one means a folder that depends on where the
        // program was started, and a dialog is never taken from there.
        if (len > 0 && p[0] == '/') {
            int n = snprintf(out, cap, "%.*s/%s", (int)len, p, name);
            if (n > 0 && (size_t)n < cap && access(out, X_OK) == 0) return 0;
        }
        if (!end) break;
        p = end;
    }
    if (cap) out[0] = 0;
    return -1;
}

// Starts `path` with argv and the program's environment. Standard input and error are the null
// device; standard output is `out_fd`, or the null device when it is -1. 0 and *pid, or -1.
static int spawn_child(const char* path, const char* const argv[], int out_fd, int new_session, pid_t* pid,
                       char* const* env = environ) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0)
        posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    else
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // Nothing else of ours (window sockets, documents) leaks into the child.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: the child outlives us and no signal sent to our terminal's group
    // reaches it.
    if (new_session) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    int err = posix_spawn(pid, path, &fa, &attr, (char* const*)argv, env);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return err == 0 ? 0 : -1;
}

// The child's exit code (0..255), 128 + the signal number when a signal ended it, -1 when its end
// cannot be read.
static int wait_child(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int zem_spawn_capture(const char* const argv[], char* out, size_t cap, int* truncated) {
    if (cap) out[0] = 0;
    if (truncated) *truncated = 0;
    if (!argv || !argv[0] || !cap) return -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    pid_t pid = 0;
    int err = spawn_child(argv[0], argv, fds[1], 0, &pid);
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        return -1;
    }
    size_t used = 0;
    char drop[4096];
    for (;;) {
        char* dst = used + 1 < cap ? out + used : drop;
        size_t room = used + 1 < cap ? cap - 1 - used : sizeof drop;
        ssize_t n = read(fds[0], dst, room);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (dst == drop) {
            if (truncated) *truncated = 1;
        } else {
            used += (size_t)n;
        }
    }
    out[used] = 0;
    close(fds[0]);
    return wait_child(pid);
}

// [SECTION] Detached and waited children ----------------------------------------------------------

// A copied argument list: the caller's texts may be gone before the worker starts the child.
struct SpawnArgs {
    std::vector<std::string> args;
    std::vector<const char*> argv;
};

// Copies argv; 0, or -1 when it is empty or its bytes with their terminators exceed the limit.
static int copy_args(const char* const argv[], SpawnArgs* out) {
    if (!argv || !argv[0] || !argv[0][0]) return -1;
    size_t bytes = 0;
    for (int i = 0; argv[i]; i++) {
        bytes += strlen(argv[i]) + 1;
        if (bytes > ZEMUI_SPAWN_ARGS_MAX) return -1;
        out->args.emplace_back(argv[i]);
    }
    for (const std::string& a : out->args) out->argv.push_back(a.c_str());
    out->argv.push_back(nullptr);
    return 0;
}

// argv[0] as given when it holds a "/", else the program of that name on the absolute $PATH.
static int resolve_program(const char* name, char* out, size_t cap) {
    if (strchr(name, '/')) return (size_t)snprintf(out, cap, "%s", name) < cap ? 0 : -1;
    return zem_find_program(name, out, cap);
}

// The program's environment with name=value in place of any value of its own (the child gets the
// variable once, whatever order its reader searches in).
static std::vector<std::string> env_with(const char* name, const char* value) {
    std::vector<std::string> out;
    size_t n = strlen(name);
    for (char** e = environ; e && *e; e++)
        if (strncmp(*e, name, n) != 0 || (*e)[n] != '=') out.emplace_back(*e);
    out.push_back(std::string(name) + "=" + (value ? value : ""));
    return out;
}

static int spawn_detached(const char* const argv[], char* const* env) {
    SpawnArgs a;
    char path[1024];
    pid_t pid = 0;
    if (copy_args(argv, &a) != 0 || resolve_program(a.argv[0], path, sizeof path) != 0 ||
        spawn_child(path, a.argv.data(), -1, 1, &pid, env) != 0)
        return 0;
    // Nobody asks for its end, but someone must collect it or it stays a zombie until we exit.
    try {
        std::thread([pid] { wait_child(pid); }).detach();
    } catch (const std::system_error&) {}
    return 1;
}

int zemui_spawn_detached(const char* const argv[]) { return spawn_detached(argv, environ); }

int zemui_spawn_detached_env(const char* const argv[], const char* name, const char* value) {
    if (!name || !name[0] || strchr(name, '=')) return 0;
    std::vector<std::string> vars = env_with(name, value);
    std::vector<char*> env;
    for (std::string& v : vars) env.push_back(v.data());
    env.push_back(nullptr);
    return spawn_detached(argv, env.data());
}

int zemui_spawn_wait_argv(const char* const argv[], const char* done_path) {
    if (!done_path || !done_path[0]) return -1;
    SpawnArgs* a = new SpawnArgs;
    if (copy_args(argv, a) != 0) {
        delete a;
        return -1;
    }
    // Looked up here rather than on the worker: $PATH is read on the caller's thread only. A
    // program that is not found still gets its done file, with -1.
    char path[1024];
    std::string program = resolve_program(a->argv[0], path, sizeof path) == 0 ? path : "";
    std::string done = done_path;
    try {
        std::thread([a, program, done] {
            pid_t pid = 0;
            long code = -1;
            if (!program.empty() && spawn_child(program.c_str(), a->argv.data(), -1, 0, &pid) == 0) {
                code = wait_child(pid);
                // It ran; only its end could not be read. -1 stays reserved for "never started".
                if (code < 0) code = 1;
            }
            delete a;
            char text[32];
            int n = snprintf(text, sizeof text, "%ld\n", code);
            // Whole or not at all: the poller takes the file's existence as the child's end.
            zemui_write_file(done.c_str(), text, (size_t)n);
        }).detach();
    } catch (const std::system_error&) {
        delete a;
        return -1;
    }
    return 0;
}

int zemui_pid(void) { return (int)getpid(); }
