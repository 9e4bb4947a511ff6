// disk.h — path texts and whole-file operations of the application (module `disk`).
//
// USAGE
//   std::string text = disk_read_file(persist_settings_path());
//   disk_write_file(path, text);                      // through a temporary, see below
//   for (const std::string& p : disk_list_dir(dir))   // full paths, sorted
//       draw_name(disk_basename(p).c_str());          // cached: cheap every frame
//
// PATHS
//   Byte strings in UTF-8. When a path is taken apart, "/" and "\" both separate components (paths
//   written on Windows keep working); the program appends its own components with "/". A path
//   holding a NUL byte names no file: the file operations refuse it.
//
// RESULT RULE
//   Nothing throws or shows anything: failures answer an empty text, an empty list, -1 or 0 as
//   each function says.
//
// THREADS
//   UI thread only: the base-name cache, the interning table and the reused read buffers are
//   unguarded module state.
#ifndef VEMORA_DISK_H
#define VEMORA_DISK_H

#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

typedef struct ZemuiDir ZemuiDir;

// [SECTION] Whole files and folders --------------------------------------------------------------

// The whole file (any bytes); "" when it cannot be opened, is not a regular file or is over 1 GiB.
std::string disk_read_file(const char* path);
// The same into one buffer per function, overwritten by that function's next call.
const std::string& disk_read_file_reuse(const char* path);
const std::string& disk_read_file_main(const char* path);
// Replaces the file with `bytes` through a temporary file renamed over it (flushed first), so an
// interrupted write never leaves a cut-off file; the byte count, or -1 (the old file unchanged).
int disk_write_file(const char* path, const std::string& bytes);
// Creates every level of the path ("/" separates levels); 0, or -1 when a level cannot be made.
int disk_mkdir_p(const char* path);
// The folder's entries as full paths (disk_join_path(dir, name)) without "." and "..", sorted
// bytewise (strcmp order): the system lists in no fixed order, and every listing shown or
// processed by the program must come out the same each time. Empty when the folder cannot be
// read.
std::vector<std::string> disk_list_dir(const char* dir);

// [SECTION] File facts --------------------------------------------------------------------------

// 1 when the path is a folder (links followed), else 0.
int disk_is_dir(const std::string& path);
int disk_is_dir_c(const char* path);
// Last write in seconds since 1970 (clamped to 0..2147483647); -1 when the file is missing.
int disk_file_mtime(const std::string& path);
int disk_file_mtime_c(const char* path);
// Size in bytes (clamped to 2147483647); -1 when the file is missing.
int disk_file_size(const std::string& path);
int disk_file_size_c(const char* path);
// The system's listing (zemui_dir_open): names, "." and ".." included, in no fixed order.
ZemuiDir* disk_dir_open_c(const char* path);
const char* disk_dir_next_c(ZemuiDir* dir);  // "" at the end
void disk_dir_close_c(ZemuiDir* dir);
// Moves a file, replacing one at `to`; 0 or -1.
int disk_rename_c(const char* from, const char* to);

// [SECTION] Path texts --------------------------------------------------------------------------

// name when it starts with "/" or dir is empty; otherwise dir + "/" + name (no second "/" when dir
// already ends in a separator).
std::string disk_join_path(const std::string& dir, const std::string& name);
// The last component: trailing "/" and "\" are ignored and the component starts after the last
// separator; a path of separators only comes back unchanged. The cached form lives for the
// program (entries are never removed), so the reference stays valid.
const std::string& disk_basename(const std::string& path);
std::string disk_basename_raw(const std::string& path);
// Everything before the last separator; "" when there is none.
std::string disk_dirname(const std::string& path);
// The non-empty components between separators.
std::vector<std::string> disk_split_segments(const std::string& path);
// `to` relative to the folder `from`: shared leading segments dropped (at most all but the last of
// `to`), one "../" per remaining segment of `from`, then the rest of `to` joined with "/".
std::string disk_relative_path(const std::string& from, const std::string& to);
// Leading "./" dropped, each leading "../" goes up one level of base (disk_dirname), then joined.
std::string disk_resolve_relative(const std::string& base, const std::string& path);

// [SECTION] Byte texts --------------------------------------------------------------------------

// Offsets and counts are clamped to the text: out-of-range parts are empty, never an error.
std::string disk_str_from(const std::string& text, int n);
std::string disk_slice_at(const std::string& text, int n, int count);
// Index of the first `needle` (NUL-terminated) in data[start, length) at or after start; an empty
// needle matches at start; -1 when none or start is outside 0..length.
int disk_find(const char* data, int length, const char* needle, int start);
// 1 when `needle` occurs in data exactly at n, else 0.
int disk_at(const char* data, int length, const char* needle, int n);
// 32-bit FNV-1a of the path's bytes, each taken as a signed 8-bit value widened to 32 bits.
uint32_t disk_path_hash(const std::string& path);
// A shared copy of data[start, start + length): equal slices give the same pointer while the
// table is less than half full; later new slices get copies of their own. Every text returned
// lives for the program. Null when the range is negative.
const char* disk_intern_slice(const char* data, int start, int length);

// [SECTION] Module state ------------------------------------------------------------------------

enum { DISK_BN_START_SLOTS = 1024, DISK_INTERN_SLOTS = 4096 };

// Base-name cache: open addressing, slots hold entry index + 1 (0 = empty) and that entry's hash;
// doubles when entries × 2 reach the slot count.
extern std::vector<int> g_bn_slots;
extern std::vector<uint32_t> g_bn_slot_hashes;
extern std::deque<std::string> g_bn_cache_paths;
extern std::deque<std::string> g_bn_cache_names;
// Interning table: djb2 hash (33 × h + byte from 5381, 30 bits), linear probing.
extern const char* g_intern_tab[DISK_INTERN_SLOTS];
extern int g_intern_len[DISK_INTERN_SLOTS];
extern int g_intern_n;

#endif
