// Whole-file operations of the updater, private by default.
#include "fileio.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// Wraps POSIX calls into whole-file steps that the rest of the updater builds on. ufile_replace
// chains them: ufile_write fills and flushes a temporary file beside the target, then ufile_rename
// moves it into place. Files are opened close-on-exec, so a program started later does not inherit
// them, and reads and writes resume after a signal interrupts them.
int ufile_join(char* out, size_t cap, const char* a, const char* b) {
    size_t la = strlen(a);
    const char* sep = (la > 0 && a[la - 1] == '/') ? "" : "/";
    int n = snprintf(out, cap, "%s%s%s", a, sep, b);
    if (n < 0 || (size_t)n >= cap || n > UFILE_PATH_MAX - 1) {
        if (cap) out[0] = 0;
        return -1;
    }
    return 0;
}

int ufile_read(const char* path, size_t cap, std::string* out) {
    out->clear();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char buf[65536];
    int result = 0;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = -1;
            break;
        }
        if (n == 0) break;
        size_t room = cap - out->size();
        // Only a byte beyond cap proves the file longer. A file of exactly cap bytes fills out,
        // then the next read returns 0 and the result stays 0.
        if ((size_t)n > room) {
            out->append(buf, room);
            result = 1;
            break;
        }
        out->append(buf, (size_t)n);
    }
    close(fd);
    if (result < 0) out->clear();
    return result;
}

static int write_all(int fd, const void* data, size_t len) {
    const char* p = (const char*)data;
    while (len > 0) {
        ssize_t n = write(fd, p, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        p += n;
        len -= (size_t)n;
    }
    return 0;
}

int ufile_write(const char* path, const void* data, size_t len) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    // Flushed before the caller can rename it, so the new name does not appear ahead of its
    // contents after a crash.
    int ok = write_all(fd, data, len) == 0 && fsync(fd) == 0;
    if (close(fd) != 0) ok = 0;
    return ok ? 0 : -1;
}

int ufile_replace(const char* path, const void* data, size_t len) {
    char tmp[UFILE_PATH_MAX + 32];
    // Same folder as path, hence the same file system, which rename needs.
    int n = snprintf(tmp, sizeof tmp, "%s.%ld.tmp", path, (long)getpid());
    if (n < 0 || (size_t)n >= sizeof tmp) return -1;
    if (ufile_write(tmp, data, len) != 0 || ufile_rename(tmp, path) != 0) {
        unlink(tmp);
        return -1;
    }
    return 0;
}

int ufile_rename(const char* from, const char* to) {
    for (int i = 0; i < 10; i++) {
        if (rename(from, to) == 0) return 0;
        ufile_sleep_ms(30);
    }
    return -1;
}

long long ufile_size(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return (long long)st.st_size;
}

int ufile_exists(const char* path) {
    // lstat, so a symbolic link counts as existing even if its target is gone.
    struct stat st;
    return lstat(path, &st) == 0;
}

int ufile_touch(const char* path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    int r = futimens(fd, nullptr);
    close(fd);
    return r == 0 ? 0 : -1;
}

int ufile_mkdir_p(const char* dir) {
    char buf[UFILE_PATH_MAX];
    size_t len = strlen(dir);
    if (len == 0 || len >= sizeof buf) return -1;
    memcpy(buf, dir, len + 1);
    // Creates each prefix in turn: "/a/b" makes "/a", then "/a/b" at the terminator. Starting at 1
    // skips the leading slash.
    for (size_t i = 1; i <= len; i++) {
        if (buf[i] != '/' && buf[i] != 0) continue;
        char keep = buf[i];
        buf[i] = 0;
        if (mkdir(buf, 0700) != 0 && errno != EEXIST) return -1;
        buf[i] = keep;
    }
    // EEXIST also comes from a plain file of that name, so the result must be proved a folder.
    struct stat st;
    return (stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) ? 0 : -1;
}

int ufile_make_private(const char* dir) {
    struct stat st;
    if (lstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return -1;
    // 07777 includes the set-id and sticky bits, so these are cleared too.
    if ((st.st_mode & 07777) != 0700 && chmod(dir, 0700) != 0) return -1;
    return 0;
}

void ufile_sleep_ms(long ms) {
    if (ms <= 0) return;
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    // nanosleep puts the remaining time back into ts, so an interrupted sleep goes on with the
    // rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

long long ufile_now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}
