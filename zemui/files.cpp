// Whole-file reads and writes, folder creation, listing and file facts: the one implementation of
// each in the program.
#include "zem.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

// [SECTION] Reading and writing whole files ------------------------------------------------------

char* zemui_read_file(const char* path, size_t max, size_t* size) {
    *size = 0;
    if (!path || !*path) return nullptr;
    // O_NONBLOCK: opening a FIFO named like a document must not wait for a writer.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        (unsigned long long)st.st_size > max) {
        close(fd);
        return nullptr;
    }
    size_t n = (size_t)st.st_size;
    char* buf = (char*)malloc(n + 1);
    size_t got = 0;
    while (buf && got < n) {
        ssize_t r = read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += (size_t)r;
    }
    close(fd);
    if (!buf || got != n) {
        free(buf);
        return nullptr;
    }
    buf[n] = 0;
    *size = n;
    return buf;
}

static int write_all(int fd, const void* data, size_t size) {
    const char* p = (const char*)data;
    while (size > 0) {
        ssize_t w = write(fd, p, size);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return -1;
        p += w;
        size -= (size_t)w;
    }
    return 0;
}

// The folder's own entry is made durable too, so that after a power cut the renamed file is there.
static void sync_parent(const char* path) {
    char dir[4096];
    snprintf(dir, sizeof dir, "%s", path);
    char* slash = strrchr(dir, '/');
    if (slash == dir)
        dir[1] = 0;
    else if (slash)
        *slash = 0;
    else
        snprintf(dir, sizeof dir, ".");
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The bytes go to a temporary file beside the target that is then renamed over it (or, without
// `replace`, linked in only when the name is free), so a failed or interrupted write never leaves a
// truncated file behind and a reader never sees half a file. `mode` 0 keeps a replaced file's
// permissions; another mode is the file's exact permissions. 0 written, 1 the target existed and
// `replace` was 0 (left alone), -1 failure (nothing changed).
static int write_via_temp(const char* path, const void* data, size_t size, int replace, mode_t mode) {
    if (!path || !*path || (!data && size)) return -1;
    char target[PATH_MAX];
    struct stat st;
    int had = lstat(path, &st) == 0;
    if (had && S_ISLNK(st.st_mode)) {
        // A link is written through: the file it names is replaced, the link itself stays.
        if (!realpath(path, target) || stat(target, &st) != 0) return -1;
    } else if ((size_t)snprintf(target, sizeof target, "%s", path) >= sizeof target) {
        return -1;
    }
    if (had && S_ISDIR(st.st_mode)) return -1;
    if (had && !replace) return 1;
    // A short name of our own in the same folder (the rename must not cross file systems): a
    // user's "<name>.tmp" is never touched, two writers never share one, and a target whose name
    // is already as long as a name may be still gets a temporary.
    static std::atomic<unsigned> counter;
    char tmp[PATH_MAX + 48];
    const char* slash = strrchr(target, '/');
    int dir_len = slash ? (int)(slash - target) + 1 : 0;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 16; tries++) {
        snprintf(tmp, sizeof tmp, "%.*s.vemora-%d-%u.part", dir_len, target, (int)getpid(),
                 counter.fetch_add(1));
        // A private file is created private: no moment in which others could open it.
        fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? mode : 0666);
        if (fd < 0 && errno != EEXIST) return -1;
    }
    if (fd < 0) return -1;
    // The asked-for permissions exactly (the umask may have taken bits away); otherwise a
    // replaced file keeps its own and a new one gets the usual ones (0666 less the umask).
    if (mode) {
        if (fchmod(fd, mode) != 0) {
            close(fd);
            unlink(tmp);
            return -1;
        }
    } else if (had && replace) {
        fchmod(fd, st.st_mode & 07777);
    }
    int ok = write_all(fd, data, size) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    int result = -1;
    if (ok && replace) {
        result = rename(tmp, target) == 0 ? 0 : -1;
    } else if (ok) {
        // Never overwrite, even when the name was taken after the check above.
        if (renameat2(AT_FDCWD, tmp, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
            result = 0;
        else if (errno == EEXIST)
            result = 1;
        else if (errno == EINVAL || errno == ENOSYS)  // a file system without the flag
            result = link(tmp, target) == 0 ? 0 : errno == EEXIST ? 1 : -1;
    }
    if (result != 0 || !replace) unlink(tmp);
    if (result == 0) sync_parent(target);
    return result;
}

// A writer killed between its temporary and the rename leaves "<name>.vemora-<pid>-<n>.part"
// behind; one whose process is gone will never finish, so its file goes.
int zemui_remove_stale_temporaries(const char* dir) {
    DIR* d = dir ? opendir(dir) : nullptr;
    if (!d) return 0;
    int removed = 0;
    while (struct dirent* e = readdir(d)) {
        const char* name = e->d_name;
        const char* mark = nullptr;
        for (const char* at = strstr(name, ".vemora-"); at; at = strstr(at + 1, ".vemora-")) mark = at;
        int pid = 0, used = 0;
        unsigned n = 0;
        if (!mark || sscanf(mark, ".vemora-%d-%u.part%n", &pid, &n, &used) != 2 || used == 0 ||
            mark[used] != 0 || pid <= 0 || pid == (int)getpid())
            continue;
        if (kill(pid, 0) == 0 || errno == EPERM) continue;  // its writer may still be at work
        struct stat st;
        if (fstatat(dirfd(d), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (unlinkat(dirfd(d), name, 0) == 0) removed++;
    }
    closedir(d);
    return removed;
}

int zemui_write_file(const char* path, const void* data, size_t size) {
    return write_via_temp(path, data, size, 1, 0) == 0 ? 0 : -1;
}

int zemui_write_file_private(const char* path, const void* data, size_t size) {
    return write_via_temp(path, data, size, 1, 0600) == 0 ? 0 : -1;
}

int zem_write_new_file(const char* path, const void* data, size_t size) {
    return write_via_temp(path, data, size, 0, 0);
}

// [SECTION] Folders ------------------------------------------------------------------------------

// A fixed buffer and plain system calls only: the crash handler creates its folder with this.
int zemui_mkdir_p(const char* path) {
    char buf[1024];
    size_t n = path ? strlen(path) : 0;
    if (n == 0 || n >= sizeof buf) return -1;
    memcpy(buf, path, n + 1);
    for (size_t i = 1; i <= n; i++) {
        if (buf[i] != '/' && buf[i] != 0) continue;
        char c = buf[i];
        buf[i] = 0;
        if (mkdir(buf, 0700) != 0 && errno != EEXIST) return -1;
        buf[i] = c;
    }
    // A file of that name is not a folder that "already exists".
    return zemui_is_dir(path) ? 0 : -1;
}

int zemui_mkdir(const char* path) {
    if (!path || !*path) return -1;
    if (mkdir(path, 0700) == 0) return 0;
    return errno == EEXIST && zemui_is_dir(path) ? 0 : -1;
}

struct ZemuiDir {
    DIR* dir;
    char name[1024];
};

ZemuiDir* zemui_dir_open(const char* path) {
    if (!path || !*path || strlen(path) > ZEMUI_DIR_PATH_MAX) return nullptr;
    DIR* d = opendir(path);
    if (!d) return nullptr;
    ZemuiDir* it = (ZemuiDir*)calloc(1, sizeof *it);
    if (!it) {
        closedir(d);
        return nullptr;
    }
    it->dir = d;
    return it;
}

const char* zemui_dir_next(ZemuiDir* it) {
    if (!it) return "";
    for (;;) {
        errno = 0;
        struct dirent* e = readdir(it->dir);
        if (!e) {
            it->name[0] = 0;
            return it->name;
        }
        if (strlen(e->d_name) < sizeof it->name) {
            memcpy(it->name, e->d_name, strlen(e->d_name) + 1);
            return it->name;
        }
    }
}

void zemui_dir_close(ZemuiDir* it) {
    if (!it) return;
    closedir(it->dir);
    free(it);
}

// [SECTION] File facts and renaming --------------------------------------------------------------

int zemui_is_dir(const char* path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

// Clamped rather than cut to 32 bits: a time past 2038 or a size past 2 GiB must not turn
// negative and read as "missing".
int zemui_file_mtime(const char* path) {
    struct stat st;
    if (!path || !*path || stat(path, &st) != 0) return -1;
    if (st.st_mtime < 0) return 0;
    return st.st_mtime > INT_MAX ? INT_MAX : (int)st.st_mtime;
}

int zemui_file_size(const char* path) {
    struct stat st;
    if (!path || !*path || stat(path, &st) != 0) return -1;
    return st.st_size > INT_MAX ? INT_MAX : (int)st.st_size;
}

int zemui_rename(const char* from, const char* to) {
    if (!from || !*from || !to || !*to) return -1;
    return rename(from, to) == 0 ? 0 : -1;
}

int zemui_remove_file(const char* path) {
    if (!path || !*path) return -1;
    return unlink(path) == 0 || errno == ENOENT ? 0 : -1;
}
