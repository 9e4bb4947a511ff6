// Base64, DER signatures, the update key and the ECDSA check.
#include "sig.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string.h>

#include <string>

// SEQUENCE { SEQUENCE { id-ecPublicKey, prime256v1 }, BIT STRING header } and the point's 0x04.
static const unsigned char SPKI_PREFIX[27] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48,
                                              0xce, 0x3d, 0x02, 0x01, 0x06, 0x08, 0x2a, 0x86, 0x48,
                                              0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00, 0x04};

static int b64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Skips blanks and line ends, so the wrapped body of a PEM file decodes as it is. Padding is
// required, and empty input succeeds with an empty result.
int usig_base64_decode(const char* text, size_t len, std::vector<unsigned char>* out) {
    out->clear();
    std::string s;
    s.reserve(len);
    for (size_t i = 0; i < len; i++) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        s.push_back(c);
    }
    if (s.size() % 4 != 0) return -1;
    for (size_t g = 0; g < s.size(); g += 4) {
        int last = g + 4 == s.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; k++) {
            char c = s[g + k];
            if (c == '=') {
                // Only in the last group, only as its last one or two characters.
                if (!last || k < 2) {
                    out->clear();
                    return -1;
                }
                pad++;
                v[k] = 0;
                continue;
            }
            // Once a '=' was seen only another '=' may follow, so "AB=C" fails.
            if (pad > 0 || (v[k] = b64_value(c)) < 0) {
                out->clear();
                return -1;
            }
        }
        // Four 6-bit values make 24 bits, and each '=' takes one byte off the end: "TWE=" gives
        // 19, 22, 4, 0, so bits is 0x4D6100 and the bytes 0x4D 0x61 come out.
        unsigned bits = (unsigned)(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
        out->push_back((unsigned char)(bits >> 16));
        if (pad < 2) out->push_back((unsigned char)(bits >> 8));
        if (pad < 1) out->push_back((unsigned char)bits);
    }
    return 0;
}

// A DER length at *pos: short form, or long form with 1 to 4 bytes and a value of at least 128.
static int der_length(const unsigned char* d, size_t end, size_t* pos, size_t* out) {
    if (*pos >= end) return -1;
    unsigned char b = d[(*pos)++];
    if (b < 0x80) {
        *out = b;
        return 0;
    }
    unsigned k = b & 0x7f;
    // k = 0 would be the indefinite form, which DER forbids. Comparing with end - *pos, never
    // negative here, avoids a sum that could overflow.
    if (k < 1 || k > 4 || end - *pos < k) return -1;
    size_t v = 0;
    for (unsigned i = 0; i < k; i++) v = (v << 8) | d[(*pos)++];
    if (v < 128) return -1;
    *out = v;
    return 0;
}

// Reads one INTEGER into 32 big-endian bytes and moves *pos past it, so two calls in a row read r
// and then s.
static int der_integer(const unsigned char* d, size_t end, size_t* pos, unsigned char out[32]) {
    if (*pos >= end || d[(*pos)++] != 0x02) return -1;
    size_t n;
    if (der_length(d, end, pos, &n) != 0 || n == 0 || end - *pos < n) return -1;
    const unsigned char* v = d + *pos;
    *pos += n;
    // Tested before the zeros are stripped: a value with its top bit set carries a leading 0x00 in
    // DER, so 33 bytes starting with 0x00 pass and end as 32.
    if (v[0] >= 0x80) return -1;  // negative
    while (n > 1 && v[0] == 0) {
        v++;
        n--;
    }
    if (n > 32) return -1;
    memset(out, 0, 32);
    // Right-aligned: a 31-byte value starts at out[1], after one zero byte.
    memcpy(out + 32 - n, v, n);
    return 0;
}

int usig_der_decode(const unsigned char* der, size_t len, unsigned char rs[64]) {
    size_t pos = 0, seq;
    if (len < 1 || der[pos++] != 0x30) return -1;
    // The sequence must fill the rest of the input exactly, and the last line requires the two
    // integers to fill the sequence, so no extra bytes pass.
    if (der_length(der, len, &pos, &seq) != 0 || seq != len - pos) return -1;
    if (der_integer(der, len, &pos, rs) != 0 || der_integer(der, len, &pos, rs + 32) != 0) return -1;
    return pos == len ? 0 : -1;
}

// The caller frees the key; NULL when libcrypto refuses the point. Only 26 prefix bytes are copied
// because the point brings its own 0x04: 26 + 65 = 91.
static EVP_PKEY* pkey_from_point(const unsigned char point[65]) {
    unsigned char spki[91];
    memcpy(spki, SPKI_PREFIX, 26);
    memcpy(spki + 26, point, 65);
    const unsigned char* p = spki;
    return d2i_PUBKEY(nullptr, &p, (long)sizeof spki);
}

int usig_key_from_pem(const char* pem, size_t len, unsigned char point[65]) {
    static const char BEGIN[] = "-----BEGIN PUBLIC KEY-----";
    static const char END[] = "-----END PUBLIC KEY-----";
    std::string text(pem, len);
    size_t b = text.find(BEGIN);
    if (b == std::string::npos) return -1;
    size_t body = text.find('\n', b);
    if (body == std::string::npos) return -1;
    size_t e = text.find(END, body);
    if (e == std::string::npos) return -1;
    std::vector<unsigned char> der;
    if (usig_base64_decode(text.data() + body + 1, e - body - 1, &der) != 0) return -1;
    // All 27 prefix bytes are compared, including the 0x04, so only an uncompressed P-256 point is
    // accepted.
    if (der.size() != 91 || memcmp(der.data(), SPKI_PREFIX, sizeof SPKI_PREFIX) != 0) return -1;
    memcpy(point, der.data() + 26, 65);
    // A trial build, so that a point libcrypto cannot use fails at load and not at the first
    // verification. point is already overwritten by then; callers must go by the result.
    EVP_PKEY* key = pkey_from_point(point);
    if (!key) return -1;
    EVP_PKEY_free(key);
    return 0;
}

// Returns 1 only for a valid signature; a failed allocation or a library error gives 0, like a
// wrong signature.
int usig_verify(const unsigned char point[65], const unsigned char digest[32], const unsigned char rs[64]) {
    EVP_PKEY* key = pkey_from_point(point);
    if (!key) return 0;
    // libcrypto takes a DER signature: hand it the canonical encoding of the r and s we parsed,
    // never the bytes we received.
    ECDSA_SIG* sig = ECDSA_SIG_new();
    BIGNUM* r = BN_bin2bn(rs, 32, nullptr);
    BIGNUM* s = BN_bin2bn(rs + 32, 32, nullptr);
    unsigned char* der = nullptr;
    int der_len = -1;
    if (sig && r && s && ECDSA_SIG_set0(sig, r, s) == 1) {
        // Without this the BN_free calls below would free both numbers a second time after
        // ECDSA_SIG_free.
        r = s = nullptr;  // owned by sig now
        der_len = i2d_ECDSA_SIG(sig, &der);
    }
    int valid = 0;
    EVP_PKEY_CTX* ctx = der_len > 0 ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
    if (ctx && EVP_PKEY_verify_init(ctx) == 1)
        valid = EVP_PKEY_verify(ctx, der, (size_t)der_len, digest, 32) == 1;
    // These calls accept NULL, so every path shares this one cleanup.
    EVP_PKEY_CTX_free(ctx);
    OPENSSL_free(der);
    BN_free(r);
    BN_free(s);
    ECDSA_SIG_free(sig);
    EVP_PKEY_free(key);
    return valid;
}
