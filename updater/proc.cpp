// Process ids, detached starts and waits with a time limit.
#include "proc.h"

#include "fileio.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int uproc_parse_pid(const char* text, unsigned long* out) {
    size_t n = strlen(text);
    if (n < 1 || n > 10) return -1;
    unsigned long long v = 0;
    for (size_t i = 0; i < n; i++) {
        if (text[i] < '0' || text[i] > '9') return -1;
        v = v * 10 + (unsigned)(text[i] - '0');
    }
    if (v >= (1ull << 32)) return -1;
    *out = (unsigned long)v;
    return 0;
}

static unsigned long pid_max(void) {
    std::string text;
    unsigned long v = 0;
    if (ufile_read("/proc/sys/kernel/pid_max", 32, &text) >= 0) v = strtoul(text.c_str(), nullptr, 10);
    // The kernel's own ceiling when the file is unreadable.
    return v > 0 ? v : 4194304ul;
}

// 'Z' (zombie) and 'X' (dead) have exited; a zombie still answers kill(pid, 0).
static int is_exited_in_proc(unsigned long pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%lu/stat", pid);
    std::string text;
    if (ufile_read(path, 4096, &text) < 0) return 0;
    size_t paren = text.rfind(')');
    if (paren == std::string::npos || paren + 2 >= text.size()) return 0;
    char st = text[paren + 2];
    return st == 'Z' || st == 'X';
}

int uproc_alive(unsigned long pid) {
    // kill(0, ...) addresses our own process group and kill(-1, ...) every process we may signal;
    // neither is one process.
    if (pid == 0 || pid > pid_max()) return 0;
    if (kill((pid_t)pid, 0) != 0 && errno != EPERM) return 0;
    return !is_exited_in_proc(pid);
}

int uproc_wait_gone(unsigned long pid, long ms) {
    long long deadline = ufile_now_ms() + ms;
    for (;;) {
        if (!uproc_alive(pid)) return 1;
        long long left = deadline - ufile_now_ms();
        if (left <= 0) return 0;
        ufile_sleep_ms(left < 20 ? (long)left : 20);
    }
}

// Standard input, output and error on the null device; every other descriptor is close-on-exec.
static int null_stdio(posix_spawn_file_actions_t* fa) {
    if (posix_spawn_file_actions_init(fa) != 0) return -1;
    posix_spawn_file_actions_addopen(fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(fa, 2, "/dev/null", O_WRONLY, 0);
    return 0;
}

static int spawn(const char* const argv[], short flags, pid_t* pid) {
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    if (null_stdio(&fa) != 0) return -1;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, (short)(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    int r = posix_spawn(pid, argv[0], &fa, &attr, (char* const*)argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    return r == 0 ? 0 : -1;
}

int uproc_start_detached(const char* const argv[]) {
    pid_t pid;
    return spawn(argv, POSIX_SPAWN_SETSID, &pid);
}

// 1 with *status when the child ended within ms, 0 when it still runs.
static int wait_child(pid_t pid, long ms, int* status) {
    long long deadline = ufile_now_ms() + ms;
    for (;;) {
        pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid) return 1;
        if (r < 0 && errno != EINTR) {
            *status = 0;
            return 1;
        }
        long long left = deadline - ufile_now_ms();
        if (left <= 0) return 0;
        ufile_sleep_ms(left < 10 ? (long)left : 10);
    }
}

int uproc_run_wait(const char* const argv[], long ms, int* exit_code) {
    pid_t pid;
    if (spawn(argv, POSIX_SPAWN_SETPGROUP, &pid) != 0) return -1;
    int status = 0;
    if (!wait_child(pid, ms, &status)) {
        // The installer's own children (an unpacker, a copy) go with it.
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        wait_child(pid, 5000, &status);
        *exit_code = 1;
        return -2;
    }
    if (WIFEXITED(status))
        *exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        *exit_code = 128 + WTERMSIG(status);
    else
        *exit_code = 1;
    return 0;
}
