// bugreport.h — a bug report's payload and its delivery (module `bug`). The program never opens a
// network connection for a report: the system's `curl` posts it as a child program, and the
// outcome comes back through files in "<data dir>/bugreports", polled once a frame. A report that
// could not be delivered waits in "pending.json" and is sent again, silently, 8 s into the next run.
//
// USAGE
//   std::string p = bug_form_payload("bug", title, body, contact, 1);
//   bug_send_payload(p, 0);        // 1 started; the phase then moves on by itself
//   bug_tick();                    // every frame, form open or not
//   if (bug_phase() == BUG_SENT) show_number(bug_last_id());
//
// SETTINGS (deployment, never in the source)
//   Endpoint: $VEMORA_BUGREPORT_URL when set and not empty, else the build's
//   VEMORA_BUGREPORT_ENDPOINT (g_bug_default_url); none means BUG_NO_ENDPOINT.
//   Client key: $VEMORA_BUGREPORT_KEY, else the first line of "<data dir>/bugreport.key"; a
//   token of 34 visible ASCII characters, anything else counts as no key (the report is then
//   sent without the key header and the service decides). The key reaches curl only through an
//   owner-only header file, never through its argument list, the payload, the diagnostics or a
//   log line.
//
// UNTRUSTED INPUT
//   "resp.json" is whatever the server (or anyone on the way) sent: it is read bounded
//   (BUG_RESPONSE_MAX bytes, a larger file counts as a failed send) and only two numbers are
//   looked for in it.
//
// RESULT RULE
//   Integers: 1 done or started, 0 not; texts: empty on failure. Nothing is shown from here.
//
// THREADS
//   UI thread only. The child's worker thread (zemui_spawn_wait_argv) shares nothing in memory.
#ifndef VEMORA_BUGREPORT_H
#define VEMORA_BUGREPORT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// [SECTION] Constants -----------------------------------------------------------------------------

enum { BUG_IDLE = 0, BUG_SENDING = 1, BUG_SENT = 2, BUG_FAILED = 3, BUG_NO_ENDPOINT = 4 };
// Bytes a member keeps after trimming (whole UTF-8 characters only).
enum { BUG_TITLE_MAX = 120, BUG_BODY_MAX = 8000, BUG_CONTACT_MAX = 200, BUG_DIAG_MAX = 30000 };
enum {
    BUG_KEY_LEN = 34,
    BUG_CURL_MAX_TIME_S = 20,
    BUG_RESPONSE_MAX = 65536,
    // Every member at its cut with each byte escaped to six: a pending payload is never larger.
    BUG_PAYLOAD_MAX = 1 << 20,
};
const int64_t BUG_POLL_US = 250000;
const int64_t BUG_RETRY_DELAY_US = 8000000;
extern const char* const BUG_PLATFORM;  // "linux-x64"

// [SECTION] Payload -------------------------------------------------------------------------------

// One JSON object without whitespace, members in this order, all strings: app_version, platform,
// category (one of bug, crash, ui, perf, other; anything else is sent as "other"), title, body,
// contact (each trimmed, then cut), diagnostics (bug_diag_preview() when asked for, else empty).
std::string bug_form_payload(const char* category, const char* title, const char* body, const char* contact,
                             int include_diagnostics);
// "app: Vemora\nversion: …\nbuild_date: …\nplatform: …\n" (lives for the program).
const char* bug_diag_preview(void);
// Spaces, tabs and LFs removed at both ends.
std::string bug_trim(const std::string& text);
// At most max bytes; a cut inside a UTF-8 character moves back to that character's start.
std::string bug_cut_utf8(const std::string& text, size_t max);
// Appends text as the inside of a JSON string: \" \\ \t \n \r, other bytes below 0x20 as \u00xx,
// every other byte (UTF-8 included) as it is.
void bug_json_escape(std::string* out, const std::string& text);

// [SECTION] Delivery ------------------------------------------------------------------------------

// Stages the payload in "out.json" and starts curl on it. 1 started (phase BUG_SENDING unless
// is_retry); 0 when no endpoint is configured (phase BUG_NO_ENDPOINT unless is_retry), there is
// no data directory, a send is already running, or the files cannot be written or curl's worker
// cannot be started (phase BUG_FAILED unless is_retry).
int bug_send_payload(const std::string& payload, int is_retry);
// Every frame: while sending, asks for frames and polls the done file every BUG_POLL_US; once per
// run, BUG_RETRY_DELAY_US after its first call, sends "pending.json" again when it has content
// and no send is running.
void bug_tick(void);
int bug_phase(void);
int bug_last_id(void);
// The endpoint in force ("" when none).
std::string bug_endpoint(void);
// The number after the first "member" (quoted) in data[0, length), past any run of ':' and ' ':
// its decimal digits (saturating at 2147483647), or -1 when the member is missing or no digit
// follows (`true`, `"1"`, `-1`).
int bug_json_number(const char* data, size_t length, const char* member);

// [SECTION] Module state --------------------------------------------------------------------------

extern int g_bug_phase;             // BUG_IDLE .. BUG_NO_ENDPOINT
extern int g_bug_last_id;           // the report number the service answered
extern int g_bug_sending;           // a curl run is in progress
extern int g_bug_is_retry;          // ... and it is the silent retry
extern std::string g_bug_payload;   // what that run sends (written to "pending.json" on failure)
extern int g_bug_retry_done;        // the retry of this run has had its turn
extern int64_t g_bug_retry_arm_us;  // first bug_tick of the run (zemui_now_us); 0 = not yet
extern int64_t g_bug_last_poll_us;
extern const char* g_bug_default_url;  // the build's endpoint, "" for none

#endif
