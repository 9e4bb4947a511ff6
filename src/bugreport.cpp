// A bug report's payload, its delivery through the system's curl, and the silent retry.
//
// [SECTION] Payload
// [SECTION] Settings and files
// [SECTION] Sending
// [SECTION] Polling and retry
#include "bugreport.h"

#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app.h"
#include "disk.h"
#include "zemui.h"

#ifndef VEMORA_BUGREPORT_ENDPOINT
#define VEMORA_BUGREPORT_ENDPOINT ""
#endif

const char* const BUG_PLATFORM = "linux-x64";

int g_bug_phase;
int g_bug_last_id;
int g_bug_sending;
int g_bug_is_retry;
std::string g_bug_payload;
int g_bug_retry_done;
int64_t g_bug_retry_arm_us;
int64_t g_bug_last_poll_us;
const char* g_bug_default_url = VEMORA_BUGREPORT_ENDPOINT;

// [SECTION] Payload -------------------------------------------------------------------------------

std::string bug_trim(const std::string& text) {
    size_t a = 0, b = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    while (a < b && blank(text[a])) a++;
    while (b > a && blank(text[b - 1])) b--;
    return text.substr(a, b - a);
}

std::string bug_cut_utf8(const std::string& text, size_t max) {
    if (text.size() <= max) return text;
    size_t n = max;
    // A continuation byte (10xxxxxx) at the cut means the cut splits a character.
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
    return text.substr(0, n);
}

void bug_json_escape(std::string* out, const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : text) {
        switch (c) {
        case '"': *out += "\\\""; break;
        case '\\': *out += "\\\\"; break;
        case '\t': *out += "\\t"; break;
        case '\n': *out += "\\n"; break;
        case '\r': *out += "\\r"; break;
        default:
            if (c < 0x20) {
                *out += "\\u00";
                *out += hex[c >> 4];
                *out += hex[c & 15];
            } else {
                *out += (char)c;
            }
        }
    }
}

static void add_member(std::string* out, const char* name, const std::string& value) {
    *out += out->size() > 1 ? ",\"" : "\"";
    *out += name;
    *out += "\":\"";
    bug_json_escape(out, value);
    *out += '"';
}

const char* bug_diag_preview(void) {
    static const std::string text = std::string("app: Vemora\nversion: ") + APP_VERSION +
                                    "\nbuild_date: " + APP_DATE + "\nplatform: " + BUG_PLATFORM + "\n";
    return text.c_str();
}

std::string bug_form_payload(const char* category, const char* title, const char* body, const char* contact,
                             int include_diagnostics) {
    // The service files reports by these five names; an unknown one would be rejected whole.
    static const char* const categories[] = {"bug", "crash", "ui", "perf", "other"};
    const char* cat = "other";
    for (const char* c : categories)
        if (category && strcmp(category, c) == 0) cat = c;
    auto field = [](const char* text, size_t max) { return bug_cut_utf8(bug_trim(text ? text : ""), max); };
    std::string out = "{";
    add_member(&out, "app_version", APP_VERSION);
    add_member(&out, "platform", BUG_PLATFORM);
    add_member(&out, "category", cat);
    add_member(&out, "title", field(title, BUG_TITLE_MAX));
    add_member(&out, "body", field(body, BUG_BODY_MAX));
    add_member(&out, "contact", field(contact, BUG_CONTACT_MAX));
    add_member(&out, "diagnostics",
               bug_cut_utf8(include_diagnostics ? bug_diag_preview() : "", BUG_DIAG_MAX));
    out += '}';
    return out;
}

// [SECTION] Settings and files --------------------------------------------------------------------

std::string bug_endpoint(void) {
    const char* env = getenv("VEMORA_BUGREPORT_URL");
    if (env && env[0]) return env;
    return g_bug_default_url ? g_bug_default_url : "";
}

// Visible ASCII only: a CR or LF inside would add header lines of its own to the header file.
static int key_ok(const std::string& key) {
    if (key.size() != BUG_KEY_LEN) return 0;
    for (unsigned char c : key)
        if (c <= 0x20 || c >= 0x7f) return 0;
    return 1;
}

// The client key, or "" when none is configured or it is malformed.
static std::string client_key(const std::string& data_dir) {
    const char* env = getenv("VEMORA_BUGREPORT_KEY");
    std::string key;
    if (env && env[0]) {
        key = env;
    } else {
        size_t n = 0;
        std::string path = disk_join_path(data_dir, "bugreport.key");
        char* bytes = zemui_read_file(path.c_str(), 4096, &n);
        if (bytes) {
            key.assign(bytes, strcspn(bytes, "\r\n"));
            free(bytes);
        }
    }
    return key_ok(key) ? key : std::string();
}

static std::string bug_dir(void) {
    const char* data = zemui_app_data_dir();
    return data && data[0] ? disk_join_path(data, "bugreports") : std::string();
}

static std::string bug_file(const char* name) { return disk_join_path(bug_dir(), name); }

// curl's exit code, written by the child's worker once curl has ended.
static std::string done_path(void) { return bug_file("resp.json.done"); }

// [SECTION] Sending -------------------------------------------------------------------------------

static int send_refused(int is_retry) {
    if (!is_retry) g_bug_phase = BUG_FAILED;
    return 0;
}

int bug_send_payload(const std::string& payload, int is_retry) {
    std::string url = bug_endpoint();
    if (url.empty()) {
        if (!is_retry) g_bug_phase = BUG_NO_ENDPOINT;
        return 0;
    }
    const char* data = zemui_app_data_dir();
    if (!data || !data[0]) return 0;
    // Two runs would share the response and done files and read each other's outcome.
    if (g_bug_sending) return 0;
    std::string dir = bug_dir();
    std::string out = bug_file("out.json"), resp = bug_file("resp.json"), done = done_path();
    std::string header = bug_file("key_header");
    zemui_mkdir_p(dir.c_str());
    zemui_remove_stale_temporaries(dir.c_str());
    zemui_remove_file(done.c_str());
    zemui_remove_file(resp.c_str());
    if (disk_write_file(out.c_str(), payload) < 0) return send_refused(is_retry);

    // The key travels in a file only its owner can read: an argument list is visible to every
    // user of the machine for as long as curl runs.
    std::string key = client_key(data);
    std::string header_arg;
    zemui_remove_file(header.c_str());
    if (!key.empty()) {
        std::string line = "X-Vemora-Key: " + key + "\n";
        if (zemui_write_file_private(header.c_str(), line.data(), line.size()) != 0)
            return send_refused(is_retry);
        header_arg = "@" + header;
    }
    std::string max_time = std::to_string((int)BUG_CURL_MAX_TIME_S);
    std::string max_size = std::to_string((int)BUG_RESPONSE_MAX);
    std::string data_arg = "@" + out;
    // -q first: a user's ~/.curlrc could otherwise add options, a trace file that records the
    // headers among them. Each value is an argument of its own, and the URL goes through --url,
    // so no value can become an option.
    std::vector<const char*> argv = {"curl",
                                     "-q",
                                     "-sS",
                                     "--max-time",
                                     max_time.c_str(),
                                     "--proto",
                                     "=http,https",
                                     "--max-filesize",
                                     max_size.c_str(),
                                     "-H",
                                     "Content-Type: application/json"};
    if (!header_arg.empty()) {
        argv.push_back("-H");
        argv.push_back(header_arg.c_str());
    }
    for (const char* a : {"--data-binary", data_arg.c_str(), "-o", resp.c_str(), "--url", url.c_str()})
        argv.push_back(a);
    argv.push_back(nullptr);
    if (zemui_spawn_wait_argv(argv.data(), done.c_str()) != 0) {
        zemui_remove_file(header.c_str());
        return send_refused(is_retry);
    }
    g_bug_payload = payload;
    g_bug_is_retry = is_retry;
    g_bug_sending = 1;
    if (!is_retry) g_bug_phase = BUG_SENDING;
    return 1;
}

// [SECTION] Polling and retry ---------------------------------------------------------------------

int bug_json_number(const char* data, size_t length, const char* member) {
    if (!data || !member || length > 0x7fffffff) return -1;
    std::string quoted = std::string("\"") + member + "\"";
    int at = disk_find(data, (int)length, quoted.c_str(), 0);
    if (at < 0) return -1;
    size_t i = (size_t)at + quoted.size();
    while (i < length && (data[i] == ':' || data[i] == ' ')) i++;
    if (i >= length || data[i] < '0' || data[i] > '9') return -1;
    long long v = 0;
    for (; i < length && data[i] >= '0' && data[i] <= '9'; i++) {
        v = v * 10 + (data[i] - '0');
        if (v > 0x7fffffff) v = 0x7fffffff;
    }
    return (int)v;
}

// The run has ended once its done file exists: read curl's verdict and the service's answer.
static void poll_done(void) {
    std::string done = done_path();
    if (zemui_file_size(done.c_str()) < 0) return;
    size_t n = 0;
    char* code = zemui_read_file(done.c_str(), 64, &n);
    int curl_ok = code && n > 0 && code[0] == '0';
    free(code);
    std::string resp = bug_file("resp.json");
    char* answer = curl_ok ? zemui_read_file(resp.c_str(), BUG_RESPONSE_MAX, &n) : nullptr;
    int ok = answer && bug_json_number(answer, n, "ok") == 1;
    int id = answer ? bug_json_number(answer, n, "id") : -1;
    free(answer);
    g_bug_sending = 0;
    zemui_remove_file(bug_file("key_header").c_str());
    if (ok && g_bug_is_retry) {
        zemui_remove_file(bug_file("pending.json").c_str());
        zemui_remove_file(done.c_str());
    } else if (ok) {
        g_bug_phase = BUG_SENT;
        g_bug_last_id = id >= 2 ? id : 1;
    } else if (!g_bug_is_retry) {
        // Kept for the next run; a newer failed report replaces an older one.
        g_bug_phase = BUG_FAILED;
        disk_write_file(bug_file("pending.json").c_str(), g_bug_payload);
    }
    g_bug_payload.clear();
}

void bug_tick(void) {
    int64_t now = zemui_now_us();
    if (g_bug_sending) {
        zemui_invalidate();
        if (now - g_bug_last_poll_us >= BUG_POLL_US) {
            g_bug_last_poll_us = now;
            poll_done();
        }
    }
    if (g_bug_retry_done) return;
    if (g_bug_retry_arm_us == 0) {
        g_bug_retry_arm_us = now;
        // An idle window draws no frames: a kept report asks for one when its retry is due.
        if (!bug_dir().empty() && disk_file_size(bug_file("pending.json")) > 0)
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::microseconds(BUG_RETRY_DELAY_US + 100000));
                zemui_invalidate();
            }).detach();
        return;
    }
    // Not at start-up: the window comes up first, and the report goes while nobody waits on it.
    if (now - g_bug_retry_arm_us <= BUG_RETRY_DELAY_US) return;
    g_bug_retry_done = 1;
    if (g_bug_sending || bug_dir().empty()) return;
    size_t n = 0;
    char* pending = zemui_read_file(bug_file("pending.json").c_str(), BUG_PAYLOAD_MAX, &n);
    if (pending && n > 0) bug_send_payload(std::string(pending, n), 1);
    free(pending);
}

int bug_phase(void) { return g_bug_phase; }
int bug_last_id(void) { return g_bug_last_id; }
