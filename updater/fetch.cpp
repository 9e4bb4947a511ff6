// Fetching a URL into a file through libcurl, with our own redirects and Range header.
#include "fetch.h"

#include "fileio.h"

#include <ctype.h>
#include <curl/curl.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// Copies one URL into one file, either from a local path or over HTTP(S) with libcurl. ufetch
// picks the way by scheme; perform then runs one curl handle per hop and decides itself about
// redirects, ranges and status codes. The callbacks on_header and on_body share a Transfer with
// perform: they record the range start, write the body and note why they stopped, and perform
// turns that into the error line. The target is opened only when a body worth keeping arrives, so
// redirects and error pages leave a partial file alone.
enum { MAX_REDIRECTS = 10, DISCARD_MAX = 1 << 20 };

static void fail_call(const char* call, unsigned long err, const char* url) {
    fprintf(stderr, "http: %s failed, error %lu (%s)\n", call, err, url);
}

// Ignores case, since URL schemes and HTTP header names are case-insensitive.
static int starts_with(const char* s, const char* prefix) {
    return strncasecmp(s, prefix, strlen(prefix)) == 0;
}

// "file:///path" with %XX escapes decoded; -1 for any other form.
static int file_url_path(const char* url, char* out, size_t cap) {
    if (strncmp(url, "file:///", 8) != 0) return -1;
    const char* p = url + 7;  // keeps the path's leading "/"
    size_t n = 0;
    while (*p) {
        char c = *p++;
        if (c == '%' && isxdigit((unsigned char)p[0]) && isxdigit((unsigned char)p[1])) {
            char hex[3] = {p[0], p[1], 0};
            c = (char)strtol(hex, nullptr, 16);
            p += 2;
        }
        // A decoded %00 would cut the path short for open, so it fails the whole URL, as does a
        // path that leaves no room for the terminator.
        if (c == 0 || n + 1 >= cap || n >= 2047) return -1;
        out[n++] = c;
    }
    out[n] = 0;
    return 0;
}

// Always copies from the start and truncates the target; the resume flag and the time limit play
// no part here.
static int copy_file_url(const UFetchRequest* req) {
    char path[UFILE_PATH_MAX];
    if (!req->local || file_url_path(req->url, path, sizeof path) != 0) {
        fail_call("file_url", 0, req->url);
        return -1;
    }
    int in = open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        fail_call("open", (unsigned long)errno, req->url);
        return -1;
    }
    int out = open(req->target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        fail_call("open", (unsigned long)errno, req->target);
        close(in);
        return -1;
    }
    char buf[65536];
    long long total = 0;
    int ok = 1;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = 0;
        if (n <= 0) break;
        // The part that still fits is written before the copy fails. With max_bytes 100000 and a
        // longer source, a first read of 65536 bytes leaves 34464 for the second.
        if (total + n > req->max_bytes) {
            n = (ssize_t)(req->max_bytes - total);
            ok = 0;
        }
        if (n > 0 && write(out, buf, (size_t)n) != n) ok = 0;
        total += n;
        if (!ok) break;
    }
    close(in);
    if (close(out) != 0) ok = 0;
    if (!ok) fail_call("copy", 0, req->url);
    return ok ? 0 : -1;
}

// The state of one request (one hop of a redirect chain).
struct Transfer {
    CURL* curl;
    const UFetchRequest* req;
    long long have;  // the target's size when the request was sent with a Range header
    int fd;
    long long written;      // bytes in the target counted from its start (after have, for 206)
    long long discarded;    // body bytes of a status we do not keep
    long long range_start;  // from Content-Range, -1 when missing
    int too_big;
    int bad_range;
    int write_error;
};

static size_t on_header(char* data, size_t size, size_t n, void* user) {
    Transfer* t = (Transfer*)user;
    size_t len = size * n;
    std::string line(data, len);
    // One transfer can deliver several header blocks, and a range start from an earlier block must
    // not vouch for the last one.
    if (starts_with(line.c_str(), "HTTP/")) t->range_start = -1;  // a new response (1xx, redirect)
    if (starts_with(line.c_str(), "content-range:")) {
        const char* p = line.c_str() + 14;
        while (*p == ' ' || *p == '\t') p++;
        if (starts_with(p, "bytes ")) {
            p += 6;
            char* end = nullptr;
            long long v = strtoll(p, &end, 10);
            if (end != p && *end == '-' && v >= 0) t->range_start = v;
        }
    }
    return len;
}

// Any return other than len makes libcurl end the transfer with an error. The flag set before such
// a return tells perform which cause to report.
static size_t on_body(char* data, size_t size, size_t n, void* user) {
    Transfer* t = (Transfer*)user;
    size_t len = size * n;
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    // A 206 counts only if a range was asked for. Other bodies are dropped, up to 1,048,576 bytes,
    // after which the transfer is ended.
    int keep = code == 200 || (code == 206 && t->have > 0);
    if (!keep) {
        t->discarded += (long long)len;
        return t->discarded > DISCARD_MAX ? 0 : len;
    }
    long long base = code == 206 ? t->have : 0;
    // First kept chunk: the status is known by now and selects the mode, append for 206 and
    // truncate for 200. Checking the range start before the open keeps bytes from another offset
    // out of the file.
    if (t->fd < 0) {
        if (code == 206 && t->range_start != t->have) {
            t->bad_range = 1;
            return 0;
        }
        int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (code == 206 ? O_APPEND : O_TRUNC);
        t->fd = open(t->req->target, flags, 0600);
        if (t->fd < 0) {
            t->write_error = errno;
            return 0;
        }
    }
    // For a 206 the bytes already on disk count against the cap too: max_bytes 1000 with 600
    // present leaves room for 400.
    size_t room = (size_t)(t->req->max_bytes - base - t->written);
    size_t take = len < room ? len : room;
    for (size_t done = 0; done < take;) {
        ssize_t w = write(t->fd, data + done, take - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            t->write_error = errno ? errno : EIO;
            return 0;
        }
        done += (size_t)w;
    }
    t->written += (long long)take;
    if (take < len) {
        // The answer is longer than the file may be: stop now instead of filling the disk.
        t->too_big = 1;
        return 0;
    }
    return len;
}

// Splits just enough of a URL to check it: the scheme, and a host of 1 to 255 characters.
static int url_ok(const char* url, int local, int* https) {
    const char* rest;
    if (starts_with(url, "https://")) {
        *https = 1;
        rest = url + 8;
    } else if (local && starts_with(url, "http://")) {
        *https = 0;
        rest = url + 7;
    } else {
        return 0;
    }
    size_t auth = strcspn(rest, "/?#");
    std::string host(rest, auth);
    size_t at = host.rfind('@');
    if (at != std::string::npos) host = host.substr(at + 1);
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        host = close == std::string::npos ? std::string() : host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    for (char c : std::string(url))
        if ((unsigned char)c <= 0x20 || c == 0x7f) return 0;
    return host.size() >= 1 && host.size() <= 255;
}

// Answers 0 once the target is written or the server says nothing is left to send. Each hop gets a
// new handle and a new Transfer, while the deadline and the resume offset are fixed before the
// first hop.
static int perform(const UFetchRequest* req) {
    static int s_init = 0;
    if (!s_init) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        s_init = 1;
    }
    long long start = ufile_now_ms();
    // Base for the connect and stall limits, at most 30 seconds. A limit_ms of 1800000 gives 15
    // seconds to connect and 30 seconds of stall; a limit_ms of 1500 gives 750 ms and 1 second.
    long t = req->limit_ms < 30000 ? req->limit_ms : 30000;
    long long have = 0;
    if (req->resume) {
        long long size = ufile_size(req->target);
        if (size > 0) have = size;
    }
    std::string url = req->url;
    int https = 0;
    if (!url_ok(url.c_str(), req->local, &https)) {
        fail_call("url_ok", 0, req->url);
        return -1;
    }
    for (int hop = 0;; hop++) {
        // All hops share one time budget, so a chain of slow redirects cannot stretch limit_ms.
        long long left = req->limit_ms - (ufile_now_ms() - start);
        if (left <= 0) {
            fail_call("curl_easy_perform", CURLE_OPERATION_TIMEDOUT, url.c_str());
            return -1;
        }
        CURL* curl = curl_easy_init();
        if (!curl) {
            fail_call("curl_easy_init", 0, url.c_str());
            return -1;
        }
        Transfer tr = {curl, req, have, -1, 0, 0, -1, 0, 0, 0};
        struct curl_slist* headers = nullptr;
        char range[64];
        if (have > 0) {
            snprintf(range, sizeof range, "Range: bytes=%lld-", have);
            headers = curl_slist_append(headers, range);
        }
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, req->local ? "http,https" : "https");
        // Redirects stay with the loop below, which checks each target with url_ok before a
        // request goes there.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "vemora-update/1");
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, (long)CURL_SSLVERSION_TLSv1_2);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (req->ca_file && req->ca_file[0]) curl_easy_setopt(curl, CURLOPT_CAINFO, req->ca_file);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, (long)(t / 2 > 0 ? t / 2 : 1));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, (long)left);
        // Receiving stalls longer than t end the transfer too.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, (long)(t / 1000 > 0 ? t / 1000 : 1));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &tr);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &tr);
        CURLcode rc = curl_easy_perform(curl);
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        // Both strings belong to the handle and are copied before curl_easy_cleanup frees them.
        char* next = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next);
        std::string redirect = next ? next : "";
        char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        std::string final_url = effective ? effective : url;
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        int fd_close_failed = tr.fd >= 0 && close(tr.fd) != 0;

        if (rc != CURLE_OK) {
            if (tr.too_big)
                fail_call("size_limit", (unsigned long)req->max_bytes, url.c_str());
            else if (tr.bad_range)
                fail_call("content_range", 0, url.c_str());
            else if (tr.write_error)
                fail_call("write", (unsigned long)tr.write_error, req->target);
            else
                fail_call("curl_easy_perform", (unsigned long)rc, url.c_str());
            return -1;
        }
        if (!req->local && !starts_with(final_url.c_str(), "https://")) {
            fail_call("final_url_ok", 0, final_url.c_str());
            return -1;
        }
        if ((code == 301 || code == 302 || code == 303 || code == 307 || code == 308) && !redirect.empty()) {
            int next_https = 0;
            // Hops 0 to 9 may redirect, which allows 11 requests in all; a redirect answered to
            // the eleventh fails. The last test refuses a step from https down to http, even for a
            // local feed.
            if (hop + 1 > MAX_REDIRECTS || !url_ok(redirect.c_str(), req->local, &next_https) ||
                (https && !next_https)) {
                fail_call("final_url_ok", 0, redirect.c_str());
                return -1;
            }
            url = redirect;
            https = next_https;
            continue;
        }
        // The size is not compared here; ucmd_download does that, and checks the hash, after the
        // fetch.
        if (code == 416 && have > 0) return 0;  // the file is already complete
        if (code == 200 || (code == 206 && have > 0)) {
            if (fd_close_failed) {
                fail_call("write", (unsigned long)errno, req->target);
                return -1;
            }
            // With an empty body on_body never ran, so its range check has to be made here.
            if (code == 206 && tr.fd < 0 && tr.range_start != have) {
                fail_call("content_range", 0, url.c_str());
                return -1;
            }
            if (tr.fd < 0 && code == 200) {
                // An empty answer still replaces the file.
                int fd = open(req->target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (fd < 0) {
                    fail_call("open", (unsigned long)errno, req->target);
                    return -1;
                }
                close(fd);
            }
            return 0;
        }
        fprintf(stderr, "http: status %lu for %s\n", (unsigned long)code, url.c_str());
        return -1;
    }
}

int ufetch(const UFetchRequest* req) {
    if (starts_with(req->url, "file://")) return copy_file_url(req);
    return perform(req);
}
