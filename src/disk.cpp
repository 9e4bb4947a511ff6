// Path texts and whole-file operations of the application; the file system itself is reached
// only through the platform layer.
//
// [SECTION] Whole files and folders
// [SECTION] File facts
// [SECTION] Path texts
// [SECTION] Base-name cache
// [SECTION] Byte texts and interning
#include "disk.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "zemui.h"

// Reads, writes and listings go through the zemui calls and come back as strings, lists or status
// numbers, while the path functions work on bytes alone and never touch the disk. The base-name
// cache keeps paths and names in two deques under one entry index, and two parallel slot arrays
// lead from a path's hash to that index. The deques matter: appending to one leaves references to
// its existing elements valid, so names already handed out survive growth. Interning has its own
// fixed table.
std::vector<int> g_bn_slots;
std::vector<uint32_t> g_bn_slot_hashes;
std::deque<std::string> g_bn_cache_paths;
std::deque<std::string> g_bn_cache_names;
const char* g_intern_tab[DISK_INTERN_SLOTS];
int g_intern_len[DISK_INTERN_SLOTS];
int g_intern_n;

// [SECTION] Whole files and folders --------------------------------------------------------------

// Files the program reads whole are small (settings, measurement files); a larger one is refused.
static const size_t DISK_READ_MAX = (size_t)1 << 30;

// Clearing first means a failed read leaves no text from the previous call in a reused buffer. An
// unreadable file and an empty one therefore look the same to callers.
static void read_into(const char* path, std::string* out) {
    out->clear();
    size_t n = 0;
    char* bytes = zemui_read_file(path, DISK_READ_MAX, &n);
    if (!bytes) return;
    // The explicit length keeps NUL bytes that lie inside the file.
    out->assign(bytes, n);
    free(bytes);
}

std::string disk_read_file(const char* path) {
    std::string out;
    read_into(path, &out);
    return out;
}

// The buffer is separate from the one in disk_read_file_main, so a text read through one function
// survives a call to the other.
const std::string& disk_read_file_reuse(const char* path) {
    static std::string buf;
    read_into(path, &buf);
    return buf;
}

const std::string& disk_read_file_main(const char* path) {
    static std::string buf;
    read_into(path, &buf);
    return buf;
}

// The size limit exists because the byte count is returned as an int. Writing an empty text
// successfully returns 0, so callers must test for a negative result, not for zero.
int disk_write_file(const char* path, const std::string& bytes) {
    if (bytes.size() > 0x7fffffff) return -1;
    return zemui_write_file(path, bytes.data(), bytes.size()) == 0 ? (int)bytes.size() : -1;
}

int disk_mkdir_p(const char* path) { return zemui_mkdir_p(path); }

std::vector<std::string> disk_list_dir(const char* dir) {
    std::vector<std::string> names;
    ZemuiDir* it = zemui_dir_open(dir);
    if (!it) return names;
    // An empty name ends the listing. Each name is copied into a string before the next one is
    // requested.
    for (const char* name; *(name = zemui_dir_next(it));)
        if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0) names.push_back(name);
    zemui_dir_close(it);
    // std::string orders bytes as unsigned values, as strcmp does.
    std::sort(names.begin(), names.end());
    // Joining after the sort keeps the order, because all the paths gain the same prefix.
    for (std::string& name : names) name = disk_join_path(dir, name);
    return names;
}

// [SECTION] File facts ---------------------------------------------------------------------------

// c_str() would end the path at the NUL and name another file.
static const char* whole(const std::string& path) {
    return path.find('\0') == std::string::npos ? path.c_str() : "";
}

int disk_is_dir(const std::string& path) { return disk_is_dir_c(whole(path)); }
int disk_is_dir_c(const char* path) { return zemui_is_dir(path); }
int disk_file_mtime(const std::string& path) { return disk_file_mtime_c(whole(path)); }
int disk_file_mtime_c(const char* path) { return zemui_file_mtime(path); }
int disk_file_size(const std::string& path) { return disk_file_size_c(whole(path)); }
int disk_file_size_c(const char* path) { return zemui_file_size(path); }
ZemuiDir* disk_dir_open_c(const char* path) { return zemui_dir_open(path); }
const char* disk_dir_next_c(ZemuiDir* dir) { return zemui_dir_next(dir); }
void disk_dir_close_c(ZemuiDir* dir) { zemui_dir_close(dir); }
int disk_rename_c(const char* from, const char* to) { return zemui_rename(from, to); }

// [SECTION] Path texts ---------------------------------------------------------------------------

static bool is_sep(char c) { return c == '/' || c == '\\'; }

// Only a leading "/" makes name replace dir; a leading backslash does not. An empty name still
// adds the separator, so "a" and "" give "a/".
std::string disk_join_path(const std::string& dir, const std::string& name) {
    if (dir.empty() || (!name.empty() && name[0] == '/')) return name;
    return is_sep(dir.back()) ? dir + name : dir + "/" + name;
}

// For "a/b//", end moves back from 5 to 3 and start stops at 2, which leaves "b".
std::string disk_basename_raw(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && is_sep(path[end - 1])) end--;
    if (end == 0) return path;
    size_t start = end;
    while (start > 0 && !is_sep(path[start - 1])) start--;
    return path.substr(start, end - start);
}

// Trailing separators are not skipped here, unlike in disk_basename_raw: "a/b/" gives "a/b", and
// "/p" gives an empty text.
std::string disk_dirname(const std::string& path) {
    size_t k = path.find_last_of("/\\");
    return k == std::string::npos ? std::string() : path.substr(0, k);
}

// The root is not recorded, so "/a//b" and "a/b" both split into "a" and "b".
std::vector<std::string> disk_split_segments(const std::string& path) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && is_sep(path[i])) i++;
        size_t start = i;
        while (i < path.size() && !is_sep(path[i])) i++;
        if (i > start) out.push_back(path.substr(start, i - start));
    }
    return out;
}

// From "/a/b" to "/a/c/d.txt" one segment is shared, "b" turns into one "../", and the result is
// "../c/d.txt".
std::string disk_relative_path(const std::string& from, const std::string& to) {
    std::vector<std::string> f = disk_split_segments(from), t = disk_split_segments(to);
    // Holding back the last segment of `to` keeps the result from being empty: "/a/b" to itself
    // gives "../b". The test for an empty list stops the unsigned size from wrapping below zero.
    size_t shared = 0, limit = t.empty() ? 0 : t.size() - 1;
    while (shared < f.size() && shared < limit && f[shared] == t[shared]) shared++;
    std::string out;
    for (size_t i = shared; i < f.size(); i++) out += "../";
    for (size_t i = shared; i < t.size(); i++) out += (i > shared ? "/" : "") + t[i];
    return out;
}

// With base "/a/b", the path "../x" gives "/a/x". The offset moves only past text that has
// matched, so it stays within the path and compare cannot throw.
std::string disk_resolve_relative(const std::string& base, const std::string& path) {
    std::string dir = base;
    size_t at = 0;
    while (path.compare(at, 2, "./") == 0) at += 2;
    while (path.compare(at, 3, "../") == 0) {
        // Going up from "/p" ends at the root, not at "" (which would make the result relative).
        bool rooted = !dir.empty() && dir[0] == '/';
        dir = disk_dirname(dir);
        if (rooted && dir.empty()) dir = "/";
        at += 3;
    }
    return disk_join_path(dir, path.substr(at));
}

// [SECTION] Base-name cache ----------------------------------------------------------------------

uint32_t disk_path_hash(const std::string& path) {
    uint32_t h = 2166136261u;
    for (char c : path) {
        // The int8_t cast gives the same hash whether plain char is signed or not. Bytes from 0x80
        // up also flip the upper 24 bits, so non-ASCII paths hash differently from ordinary
        // FNV-1a.
        h ^= (uint32_t)(int32_t)(int8_t)c;
        h *= 16777619u;
    }
    return h;
}

// Needs a power-of-two slot count for the mask and at least one empty slot, or the probe would
// never end. It does not look for duplicates; disk_basename does that first.
static void bn_place(size_t entry, uint32_t hash) {
    size_t mask = g_bn_slots.size() - 1, i = hash & mask;
    while (g_bn_slots[i]) i = (i + 1) & mask;
    g_bn_slots[i] = (int)entry + 1;
    g_bn_slot_hashes[i] = hash;
}

// Only the slots are rebuilt, by hashing the stored paths again. The entries stay where they are,
// so returned references remain valid.
static void bn_grow(size_t slots) {
    g_bn_slots.assign(slots, 0);
    g_bn_slot_hashes.assign(slots, 0);
    for (size_t e = 0; e < g_bn_cache_paths.size(); e++) bn_place(e, disk_path_hash(g_bn_cache_paths[e]));
}

const std::string& disk_basename(const std::string& path) {
    if (g_bn_slots.empty()) bn_grow(DISK_BN_START_SLOTS);
    uint32_t h = disk_path_hash(path);
    size_t mask = g_bn_slots.size() - 1;
    for (size_t i = h & mask; g_bn_slots[i]; i = (i + 1) & mask) {
        size_t e = (size_t)g_bn_slots[i] - 1;
        // The stored hash rules out most mismatches cheaply; the path comparison settles
        // collisions.
        if (g_bn_slot_hashes[i] == h && g_bn_cache_paths[e] == path) return g_bn_cache_names[e];
    }
    g_bn_cache_paths.push_back(path);
    g_bn_cache_names.push_back(disk_basename_raw(path));
    bn_place(g_bn_cache_paths.size() - 1, h);
    // Growing right after the insert keeps over half of the slots empty, which ends each probe.
    // The 512th entry takes 1024 slots to 2048.
    if (g_bn_cache_paths.size() * 2 >= g_bn_slots.size()) bn_grow(g_bn_slots.size() * 2);
    return g_bn_cache_names.back();
}

// [SECTION] Byte texts and interning -------------------------------------------------------------

std::string disk_str_from(const std::string& text, int n) {
    size_t from = n < 0 ? 0 : (size_t)n;
    return from < text.size() ? text.substr(from) : std::string();
}

// A negative n starts at 0 without shortening count: "abc" with n -2 and count 2 gives "ab".
std::string disk_slice_at(const std::string& text, int n, int count) {
    size_t from = n < 0 ? 0 : (size_t)n;
    if (from >= text.size() || count <= 0) return std::string();
    return text.substr(from, (size_t)count);
}

int disk_at(const char* data, int length, const char* needle, int n) {
    if (!data || !needle || n < 0 || n > length) return 0;
    size_t k = strlen(needle);
    // The range check above keeps length - n from being negative, so the cast cannot wrap.
    return k <= (size_t)(length - n) && memcmp(data + n, needle, k) == 0 ? 1 : 0;
}

int disk_find(const char* data, int length, const char* needle, int start) {
    if (!data || !needle || start < 0 || start > length) return -1;
    size_t k = strlen(needle);
    if (k == 0) return start;
    for (size_t i = (size_t)start; i + k <= (size_t)length; i++) {
        // The search covers only positions where the whole needle still fits: length 10 and a
        // needle of 3 leave starts 0 to 7. The loop condition keeps this unsigned count above
        // zero.
        const char* hit = (const char*)memchr(data + i, needle[0], (size_t)length - k + 1 - i);
        if (!hit) break;
        // Jumping to the hit lets the loop's increment resume one byte after a failed match.
        i = (size_t)(hit - data);
        if (memcmp(hit, needle, k) == 0) return (int)i;
    }
    return -1;
}

static uint32_t intern_hash(const char* p, int n) {
    uint32_t h = 5381;
    for (int i = 0; i < n; i++) h = (h * 33 + (unsigned char)p[i]) & 0x3fffffffu;
    return h;
}

// The deque never moves its strings when it grows, so even short texts stored inside the string
// object keep their address.
static char* copy_slice(const char* p, int n) {
    static std::deque<std::string> copies;  // lasting, like the table's own entries
    copies.emplace_back(p, (size_t)n);
    return copies.back().data();
}

// A length of 0 is valid and is interned like other slices. Different pointers do not prove
// different texts, since slices copied after the table is half full are not shared.
const char* disk_intern_slice(const char* data, int start, int length) {
    if (!data || start < 0 || length < 0) return nullptr;
    const char* p = data + start;
    size_t i = intern_hash(p, length) & (DISK_INTERN_SLOTS - 1);
    for (; g_intern_tab[i]; i = (i + 1) & (DISK_INTERN_SLOTS - 1))
        if (g_intern_len[i] == length && memcmp(g_intern_tab[i], p, (size_t)length) == 0)
            return g_intern_tab[i];
    // Past half full the probes grow long; new slices are copied instead of entered.
    char* copy = copy_slice(p, length);
    // At 2048 entries the table stops filling. Earlier slices are still found, and the empty slots
    // left over end each probe.
    if (g_intern_n * 2 >= DISK_INTERN_SLOTS) return copy;
    g_intern_tab[i] = copy;
    g_intern_len[i] = length;
    g_intern_n++;
    return copy;
}
