// hash.h — SHA-256 (FIPS 180-4, through OpenSSL's libcrypto) of buffers and open files.
//
// RESULTS
//   0 success, -1 failure.
#pragma once

#include <stddef.h>

int uhash_buffer(const void* data, size_t len, unsigned char out[32]);
// Hashes an open file from its start in 65,536-byte reads; when copy_fd is not -1, every byte
// hashed is also written there, so the copy is exactly what was hashed.
int uhash_fd(int fd, int copy_fd, unsigned char out[32]);
int uhash_file(const char* path, unsigned char out[32]);
// 64 lowercase hexadecimal digits and a NUL.
void uhash_hex(const unsigned char digest[32], char out[65]);
// 1 when text is exactly 64 lowercase hexadecimal digits.
int uhash_hex_valid(const char* text);
