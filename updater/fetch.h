// fetch.h — one URL into one file: HTTPS through libcurl (HTTP and file:/// only for a local feed),
// with our own Range header for resuming, a size cap and a time limit.
//
// Rules: TLS 1.2 or newer with the system's CA bundle (or update.conf's `ca_file=`), user agent
// "vemora-update/1", the system's proxy settings. Redirects are followed by us, at most 10, never
// from https to http; unless the feed is local every URL on the way must be https. A resumed
// request sends "Range: bytes=<size>-": 206 (starting exactly there) appends, 200 starts the
// file again, 416 counts as "already complete" and writes nothing. Any other status fails with
// "http: status %lu for %s". The transfer stops as soon as the file would grow beyond max_bytes
// (the file then holds max_bytes), and fails when it does not end within limit_ms. A failed
// fetch leaves what was written. Files are created 0600.
//
// RESULTS
//   0 success, -1 failure (a line on standard error says which call failed).
#pragma once

struct UFetchRequest {
    const char* url;
    const char* target;
    int resume;
    long limit_ms;
    int local;            // plain HTTP and file:/// allowed
    long long max_bytes;  // the largest size the target may reach
    const char* ca_file;  // NULL or empty: the system's bundle
};

int ufetch(const UFetchRequest* req);
