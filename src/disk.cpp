// File helpers of the application: whole-file reads and writes, folder creation.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "disk.h"
#include "zemui.h"

// Files the program reads whole are small (settings, measurement files); a larger one is refused.
static const size_t DISK_READ_MAX = (size_t)1 << 30;

std::string disk_read_file(const char* path) {
    size_t n = 0;
    char* bytes = zemui_read_file(path, DISK_READ_MAX, &n);
    if (!bytes) return std::string();
    std::string out(bytes, n);
    free(bytes);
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

int disk_mkdir_p(const char* path) { return zemui_mkdir_p(path); }
