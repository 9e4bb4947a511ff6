// File helpers of the application: whole-file reads and writes, folder creation.
#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "disk.h"

std::string disk_read_file(const char* path) {
    std::string out;
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

// Writes through a temporary file renamed over the target, so a failed or interrupted write
// never leaves a truncated file behind. Returns the byte count, or -1.
int disk_write_file(const char* path, const std::string& bytes) {
    if (!path || !*path) return -1;
    std::string tmp = std::string(path) + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return -1;
    size_t n = fwrite(bytes.data(), 1, bytes.size(), f);
    bool ok = n == bytes.size() && fflush(f) == 0 && fsync(fileno(f)) == 0;
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path) != 0) {
        unlink(tmp.c_str());
        return -1;
    }
    return (int)n;
}

int disk_mkdir_p(const char* path) {
    if (!path || !*path) return -1;
    std::string p(path);
    for (size_t i = 1; i <= p.size(); i++) {
        if (i < p.size() && p[i] != '/') continue;
        std::string part = p.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    }
    return 0;
}
