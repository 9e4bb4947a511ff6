// The lock folder with its owner's process id.
#include "lock.h"

#include "config.h"
#include "log.h"
#include "proc.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// The owner's id from `pid`: 0 when missing or not 1 to 10 digits below 2^32 (and a newline).
static unsigned long read_owner(void) {
    std::string text;
    if (ufile_read(g_ucfg.lock_pid_path, 64, &text) != 0) return 0;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    unsigned long pid = 0;
    return uproc_parse_pid(text.c_str(), &pid) == 0 ? pid : 0;
}

int ulock_owner_alive(void) {
    unsigned long pid = read_owner();
    return pid != 0 && uproc_alive(pid);
}

// Writes the form read_owner reads back: it strips the newline before parsing the digits.
static int write_pid(void) {
    char text[32];
    int n = snprintf(text, sizeof text, "%lu\n", (unsigned long)getpid());
    return ufile_write(g_ucfg.lock_pid_path, text, (size_t)n);
}

// Call with the guard held. mkdir tests and claims in one step: it succeeds only when the folder
// was not there. If `pid` cannot be written, the folder is removed again so that no ownerless lock
// stays behind.
static int take_locked(void) {
    if (mkdir(g_ucfg.lock_dir, 0700) == 0) {
        if (write_pid() != 0) {
            unlink(g_ucfg.lock_pid_path);
            rmdir(g_ucfg.lock_dir);
            return 0;
        }
        return 1;
    }
    unsigned long owner = read_owner();
    // Owner 0 (no readable `pid`) counts as gone: a run writes `pid` before it lets go of the
    // guard, so nobody is still setting this folder up.
    if (owner != 0 && uproc_alive(owner)) return 0;
    ulog("taking over the lock of %lu", owner);
    unlink(g_ucfg.lock_pid_path);
    rmdir(g_ucfg.lock_dir);
    if (mkdir(g_ucfg.lock_dir, 0700) != 0) return 0;
    if (write_pid() != 0) {
        unlink(g_ucfg.lock_pid_path);
        rmdir(g_ucfg.lock_dir);
        return 0;
    }
    return 1;
}

// The guard's descriptor, held exclusively; -1 when it cannot be had.
static int guard_open(void) {
    char guard[UFILE_PATH_MAX + 8];
    // The guard file stays after release: deleting it would let two runs flock different files
    // under the same name.
    snprintf(guard, sizeof guard, "%s.guard", g_ucfg.lock_dir);
    int fd = open(guard, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

int ulock_take(void) {
    int fd = guard_open();
    if (fd < 0) return 0;
    int held = take_locked();
    close(fd);  // also drops the flock
    g_ucfg.holds_lock = held;
    return held;
}

void ulock_release(void) {
    // main calls this after every command, also those that never took the lock.
    if (!g_ucfg.holds_lock) return;
    int fd = guard_open();
    unlink(g_ucfg.lock_pid_path);
    rmdir(g_ucfg.lock_dir);
    if (fd >= 0) close(fd);
    g_ucfg.holds_lock = 0;
}
