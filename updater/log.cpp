// The update log with its trimming.
#include "log.h"

#include "fileio.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

char g_ulog_path[2048];

enum { LOG_TRIM_BYTES = 262144, LOG_KEEP_LINES = 400, LOG_LINE_MAX = 1199 };

void ulog_set_path(const char* path) { snprintf(g_ulog_path, sizeof g_ulog_path, "%s", path); }

void ulog(const char* fmt, ...) {
    if (!g_ulog_path[0]) return;
    char msg[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    char line[LOG_LINE_MAX + 64];
    int n =
        snprintf(line, sizeof line, "%04u-%02u-%02u %02u:%02u:%02u [%lu] %s\n", (unsigned)tm.tm_year + 1900,
                 (unsigned)tm.tm_mon + 1, (unsigned)tm.tm_mday, (unsigned)tm.tm_hour, (unsigned)tm.tm_min,
                 (unsigned)tm.tm_sec, (unsigned long)getpid(), msg);
    if (n < 0 || n > LOG_LINE_MAX) return;
    int fd = open(g_ulog_path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // One write call per line: concurrent runs append whole lines.
    if (write(fd, line, (size_t)n) != n) {}
    close(fd);
}

void ulog_trim(void) {
    long long size = ufile_size(g_ulog_path);
    if (size <= LOG_TRIM_BYTES) return;
    // 400 lines of at most 1,199 bytes: the tail that can hold them is all that must be read.
    size_t tail = (size_t)LOG_KEEP_LINES * LOG_LINE_MAX + 1;
    if ((long long)tail > size) tail = (size_t)size;
    int fd = open(g_ulog_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::string text(tail, '\0');
    ssize_t got = pread(fd, &text[0], tail, (off_t)(size - (long long)tail));
    close(fd);
    if (got != (ssize_t)tail) return;
    // Keep everything after the 401st newline counted from the end.
    int seen = 0;
    size_t keep_from = std::string::npos;
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == '\n' && ++seen == LOG_KEEP_LINES + 1) {
            keep_from = i + 1;
            break;
        }
    }
    if (keep_from == std::string::npos) {
        // Fewer newlines than that in the whole tail: lines written by something else. Keep the
        // tail from its first whole line, so the log still shrinks.
        size_t nl = text.find('\n');
        if ((long long)tail == size || nl == std::string::npos) return;
        keep_from = nl + 1;
    }
    ufile_replace(g_ulog_path, text.data() + keep_from, text.size() - keep_from);
}
