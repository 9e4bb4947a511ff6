// Whole-file reads and folder creation: the one implementation of each in the program.
#include "zemui.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return 0;
}
