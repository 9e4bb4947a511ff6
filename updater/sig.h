// sig.h — the manifest signature: strict base64, the DER form of an ECDSA signature, the PEM
// update key, and the ECDSA P-256 check (through OpenSSL's libcrypto).
//
// Reads untrusted input (the signature file comes from the network): every rule below is checked
// before anything is handed to libcrypto, which only ever sees a signature we re-encoded.
//
// RESULTS
//   0 success, -1 failure; usig_verify answers 1 for a valid signature, 0 otherwise.
#pragma once

#include <stddef.h>
#include <vector>

// Base64 with "+", "/" and "=" padding. Spaces, tabs, CR and LF anywhere are ignored; the rest
// must be a multiple of 4 long; "=" may stand only in the last group, as its last one or two
// characters; any other character fails.
int usig_base64_decode(const char* text, size_t len, std::vector<unsigned char>* out);
// A DER SEQUENCE of two non-negative INTEGERs r and s (lengths short, or long with 1-4 bytes and
// at least 128), each at most 32 bytes after leading zeros, nothing before or after. r and s are
// written right-aligned into rs[0..31] and rs[32..63].
int usig_der_decode(const unsigned char* der, size_t len, unsigned char rs[64]);
// A PEM public key (SubjectPublicKeyInfo of an uncompressed P-256 point): the base64 between the
// marker lines must give exactly 91 bytes starting with the fixed 27-byte prefix. point gets the
// last 65 bytes (0x04, X, Y); libcrypto must accept the point as one on the curve.
int usig_key_from_pem(const char* pem, size_t len, unsigned char point[65]);
// ECDSA P-256 over a SHA-256 digest.
int usig_verify(const unsigned char point[65], const unsigned char digest[32], const unsigned char rs[64]);
