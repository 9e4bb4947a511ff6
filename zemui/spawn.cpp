// Child programs with an argument list and a pipe for their standard output.
#include "zem_spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

int zem_spawn_capture(const char* const argv[], char* out, size_t cap, int* truncated) {
    if (cap) out[0] = 0;
    if (truncated) *truncated = 0;
    if (!argv || !argv[0] || !cap) return -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // Nothing else of ours (window sockets, documents) leaks into the child.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    pid_t pid = 0;
    int err = posix_spawn(&pid, argv[0], &fa, nullptr, (char* const*)argv, environ);
    posix_spawn_file_actions_destroy(&fa);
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
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}
