// Path and whole-file operations of the application (module `disk`). Paths are UTF-8; the
// program appends its own components with "/". Failures answer an empty text or -1.
#ifndef VEMORA_DISK_H
#define VEMORA_DISK_H

#include <string>

// The whole file; "" when it cannot be opened or is not a regular file.
std::string disk_read_file(const char* path);
// Replaces the file with `bytes` (through a temporary renamed over it); the byte count, or -1.
int disk_write_file(const char* path, const std::string& bytes);
// Creates every level of the path ("/" separates levels); 0, or -1 when a level cannot be made.
int disk_mkdir_p(const char* path);

#endif
