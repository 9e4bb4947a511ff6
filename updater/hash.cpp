// SHA-256 through libcrypto.
#include "hash.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <string.h>
#include <unistd.h>

// Computes SHA-256 digests with OpenSSL and converts them to and checks them as lowercase hex.
// uhash_file opens a path and hands it to uhash_fd, which does the reading; its caller can then
// compare the uhash_hex text with an expected one by strcmp, which works because both sides use
// lowercase only.
int uhash_buffer(const void* data, size_t len, unsigned char out[32]) {
    unsigned int n = 0;
    return EVP_Digest(data, len, out, &n, EVP_sha256(), nullptr) == 1 && n == 32 ? 0 : -1;
}

int uhash_fd(int fd, int copy_fd, unsigned char out[32]) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return -1;
    int ok = EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    // Static, so two threads must not hash files at the same time.
    static unsigned char buf[65536];
    off_t at = 0;
    while (ok) {
        // pread with its own offset starts at byte 0 wherever the descriptor stands, and leaves
        // that position unchanged.
        ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = 0;
        if (n <= 0) break;
        at += n;
        ok = EVP_DigestUpdate(ctx, buf, (size_t)n) == 1;
        // A short write continues at done; a failed one fails the whole hash.
        for (ssize_t done = 0; ok && copy_fd >= 0 && done < n;) {
            ssize_t w = write(copy_fd, buf + done, (size_t)(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                ok = 0;
            else
                done += w;
        }
    }
    unsigned int len = 0;
    if (ok) ok = EVP_DigestFinal_ex(ctx, out, &len) == 1 && len == 32;
    EVP_MD_CTX_free(ctx);
    return ok ? 0 : -1;
}

int uhash_file(const char* path, unsigned char out[32]) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int r = uhash_fd(fd, -1, out);
    close(fd);
    return r;
}

void uhash_hex(const unsigned char digest[32], char out[65]) {
    static const char HEX[] = "0123456789abcdef";
    for (int i = 0; i < 32; i++) {
        // High half first: 0xA5 becomes "a5".
        out[2 * i] = HEX[digest[i] >> 4];
        out[2 * i + 1] = HEX[digest[i] & 15];
    }
    out[64] = 0;
}

int uhash_hex_valid(const char* text) {
    size_t n = 0;
    for (; text[n]; n++)
        if (!((text[n] >= '0' && text[n] <= '9') || (text[n] >= 'a' && text[n] <= 'f'))) return 0;
    return n == 64;
}
