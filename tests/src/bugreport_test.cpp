// Bug reports: the payload text, the response reader, and delivery end to end through a stand-in
// `curl` first on $PATH that records what it was given and answers what the test chose.
#include "bugreport.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app.h"
#include "zemui.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The members around the three form fields, for payloads whose fields need no escaping.
std::string payload_of(const std::string& cat, const std::string& title, const std::string& body,
                       const std::string& contact, const std::string& diag_escaped) {
    return std::string("{\"app_version\":\"") + APP_VERSION +
           "\",\"platform\":\"linux-x64\",\"category\":\"" + cat + "\",\"title\":\"" + title +
           "\",\"body\":\"" + body + "\",\"contact\":\"" + contact + "\",\"diagnostics\":\"" + diag_escaped +
           "\"}";
}

}  // namespace

// [SECTION] Payload -------------------------------------------------------------------------------

TEST(BugPayload, TrimEscapeOrder) {
    struct Case {
        const char *cat, *title, *body, *contact;
        const char *want_cat, *want_title, *want_body, *want_contact;
    } cases[] = {
        {"bug", "  Hi\t", "\n line one\nline two \n\t", " a@b.c ", "bug", "Hi", "line one\\nline two",
         "a@b.c"},
        // A tab and a quote inside the description.
        {"crash", "T", "a\tb \"q\"", "", "crash", "T", "a\\tb \\\"q\\\"", ""},
        // The whole escaping table; CR is no blank for trimming, only for escaping.
        {"ui", "\r\\x", "1\x01 2\x1f 3\x7f \xc3\xa9 \xe2\x82\xac", "\r", "ui", "\\r\\\\x",
         "1\\u0001 2\\u001f 3\x7f \xc3\xa9 \xe2\x82\xac", "\\r"},
        {"perf", "", "", "", "perf", "", "", ""},
        {"other", " \t\n ", "x", "y", "other", "", "x", "y"},
        // Only the five names reach the service.
        {"Bug", "t", "b", "c", "other", "t", "b", "c"},
        {"bug\"", "t", "b", "c", "other", "t", "b", "c"},
        {nullptr, nullptr, nullptr, nullptr, "other", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bug_form_payload(c.cat, c.title, c.body, c.contact, 0),
                  payload_of(c.want_cat, c.want_title, c.want_body, c.want_contact, ""))
            << (c.title ? c.title : "(null)");
    }
}

TEST(BugPayload, DiagnosticsText) {
    std::string want = std::string("app: Vemora\nversion: ") + APP_VERSION + "\nbuild_date: " + APP_DATE +
                       "\nplatform: linux-x64\n";
    EXPECT_EQ(bug_diag_preview(), want);
    std::string escaped = std::string("app: Vemora\\nversion: ") + APP_VERSION +
                          "\\nbuild_date: " + APP_DATE + "\\nplatform: linux-x64\\n";
    EXPECT_EQ(bug_form_payload("bug", "t", "b", "c", 1), payload_of("bug", "t", "b", "c", escaped));
}

TEST(BugPayload, CutKeepsWholeCharacters) {
    const std::string e2 = "\xc3\xa9", e3 = "\xe2\x82\xac", e4 = "\xf0\x9f\x90\x9b";
    struct Case {
        std::string text;
        size_t max;
        std::string want;
    } cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"ab" + e2, 3, "ab"},
        {"ab" + e2, 4, "ab" + e2},
        {"a" + e3, 2, "a"},
        {"a" + e3, 3, "a"},
        {"a" + e3, 4, "a" + e3},
        {e4 + e4, 7, e4},
        {e4, 1, ""},
        {"", 0, ""},
        {"x", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(bug_cut_utf8(c.text, c.max), c.want) << c.text;
}

// Each field is trimmed first, then cut at its own limit.
TEST(BugPayload, FieldLimits) {
    const std::string e2 = "\xc3\xa9";
    struct Case {
        int field;  // 0 title, 1 body, 2 contact
        std::string text, want;
    } cases[] = {
        {0, std::string(200, 'a'), std::string(120, 'a')},
        {0, std::string(119, 'a') + e2, std::string(119, 'a')},
        {0, "  " + std::string(120, 'a') + "  ", std::string(120, 'a')},
        {1, std::string(8001, 'b'), std::string(8000, 'b')},
        {1, std::string(7999, 'b') + e2, std::string(7999, 'b')},
        {1, std::string(7998, 'b') + e2, std::string(7998, 'b') + e2},
        {2, std::string(201, 'c'), std::string(200, 'c')},
        {2, std::string(199, 'c') + e2 + "c", std::string(199, 'c')},
    };
    for (const Case& c : cases) {
        std::string f[3] = {"t", "b", "c"};
        f[c.field] = c.text;
        std::string want[3] = {"t", "b", "c"};
        want[c.field] = c.want;
        EXPECT_EQ(bug_form_payload("bug", f[0].c_str(), f[1].c_str(), f[2].c_str(), 0),
                  payload_of("bug", want[0], want[1], want[2], ""))
            << c.field << " " << c.text.size();
    }
}

// [SECTION] Response ------------------------------------------------------------------------------

TEST(BugResponse, NumberReader) {
    struct Case {
        std::string text;
        const char* member;
        int want;
    } cases[] = {
        {"{\"ok\":true,\"id\":5}", "ok", -1},
        {"{\"ok\":true,\"id\":5}", "id", 5},
        {"{\"ok\": 1, \"id\": 5}", "ok", 1},
        {"{\"ok\": 1, \"id\": 5}", "id", 5},
        {"{\"ok\":1}", "ok", 1},
        {"{\"ok\":1}", "id", -1},
        {"{\"ok\" : :  7x}", "ok", 7},
        {"{\"ok\":\"1\"}", "ok", -1},
        {"{\"ok\":-1}", "ok", -1},
        {"{\"ok\":\t1}", "ok", -1},
        {"{\"id\":99999999999999999999}", "id", 2147483647},
        {"{\"ok\":", "ok", -1},
        {"\"ok\"", "ok", -1},
        {"{ok:1}", "ok", -1},
        {"", "ok", -1},
        {std::string("\0\"ok\":3", 7), "ok", 3},  // a NUL before the member hides nothing
        {"<html>502 Bad Gateway</html>", "ok", -1},
        {"{\"okay\":1,\"ok\":2}", "ok", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bug_json_number(c.text.data(), c.text.size(), c.member), c.want) << c.text;
    // The reader stays inside the length it was given.
    const char digits[] = "{\"id\":12345";
    EXPECT_EQ(bug_json_number(digits, 8, "id"), 12);
    EXPECT_EQ(bug_json_number(nullptr, 0, "ok"), -1);
}

// [SECTION] Delivery ------------------------------------------------------------------------------

namespace {

const char KEY[] = "vk_TESTKEY_0123456789abcdefghijklm";  // 34 characters
static_assert(sizeof KEY - 1 == BUG_KEY_LEN);

// Writes its arguments one a line, the header file it was handed (and that file's mode), and the
// payload it was to post; answers "response" into the -o file when there is one and exits with
// the code in "code".
const char FAKE_CURL[] = R"SH(#!/bin/sh
d=$(dirname "$0")
: > "$d/argv.txt"
for a in "$@"; do printf '%s\n' "$a" >> "$d/argv.txt"; done
out=""; prev=""
for a in "$@"; do
  case "$prev" in
    -o) out="$a" ;;
    -H) case "$a" in @*) cat "${a#@}" > "$d/headers.txt"; stat -c %a "${a#@}" > "$d/keymode.txt" ;; esac ;;
    --data-binary) cat "${a#@}" > "$d/sent.json" ;;
  esac
  prev="$a"
done
if [ -n "$out" ] && [ -f "$d/response" ]; then cat "$d/response" > "$out"; fi
exit "$(cat "$d/code")"
)SH";

class BugSend : public ::testing::Test {
protected:
    std::string root, bin, data, reports;
    std::string saved_path;
    const char* saved_default = nullptr;

    void SetUp() override {
        char tmpl[] = "/tmp/vemora_bug_XXXXXX";
        root = mkdtemp(tmpl);
        bin = root + "/bin";
        data = root + "/data";
        reports = data + "/bugreports";
        mkdir(bin.c_str(), 0700);
        spit(bin + "/curl", FAKE_CURL);
        chmod((bin + "/curl").c_str(), 0700);
        answer("{\"ok\":1,\"id\":42}", 0);
        saved_path = getenv("PATH");
        setenv("PATH", (bin + ":" + saved_path).c_str(), 1);
        setenv("ZEMUI_STATE_DIR", data.c_str(), 1);
        setenv("VEMORA_BUGREPORT_URL", "https://reports.invalid/report", 1);
        setenv("VEMORA_BUGREPORT_KEY", KEY, 1);
        saved_default = g_bug_default_url;
        g_bug_default_url = "";
        g_bug_phase = BUG_IDLE;
        g_bug_last_id = 0;
        g_bug_sending = 0;
        g_bug_is_retry = 0;
        g_bug_payload.clear();
        g_bug_retry_done = 1;  // only the retry tests arm it
        g_bug_retry_arm_us = 0;
        g_bug_last_poll_us = 0;
    }
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        unsetenv("ZEMUI_STATE_DIR");
        unsetenv("VEMORA_BUGREPORT_URL");
        unsetenv("VEMORA_BUGREPORT_KEY");
        g_bug_default_url = saved_default;
        std::filesystem::remove_all(root);
    }
    void answer(const std::string& response, int code) {
        if (response.empty())
            std::filesystem::remove(bin + "/response");
        else
            spit(bin + "/response", response);
        spit(bin + "/code", std::to_string(code) + "\n");
    }
    // Frames until the run has ended; a generous bound instead of a time.
    bool run_frames() {
        for (int i = 0; i < 3000 && g_bug_sending; i++) {
            bug_tick();
            if (g_bug_sending) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !g_bug_sending;
    }
    // The retry's turn comes now instead of 8 s later: the first frame arms it, then its start is
    // moved back past the delay.
    void arm_retry() {
        g_bug_retry_done = 0;
        g_bug_retry_arm_us = 0;
        bug_tick();
        ASSERT_NE(g_bug_retry_arm_us, 0);
        ASSERT_EQ(g_bug_sending, 0);  // not before its time
        g_bug_retry_arm_us -= BUG_RETRY_DELAY_US + 1;
        bug_tick();
        EXPECT_EQ(g_bug_retry_done, 1);
    }
};

}  // namespace

TEST_F(BugSend, SuccessGivesTheNumberAndKeepsTheKeyOffTheCommandLine) {
    std::string payload = bug_form_payload("bug", "Title", "Body", "me@x.y", 1);
    ASSERT_EQ(bug_send_payload(payload, 0), 1);
    EXPECT_EQ(bug_phase(), BUG_SENDING);
    ASSERT_TRUE(run_frames());
    EXPECT_EQ(bug_phase(), BUG_SENT);
    EXPECT_EQ(bug_last_id(), 42);
    EXPECT_FALSE(exists(reports + "/pending.json"));

    std::string want_argv =
        "-q\n-sS\n--max-time\n20\n--proto\n=http,https\n--max-filesize\n65536\n"
        "-H\nContent-Type: application/json\n-H\n@" +
        reports + "/key_header\n--data-binary\n@" + reports + "/out.json\n-o\n" + reports +
        "/resp.json\n--url\nhttps://reports.invalid/report\n";
    std::string argv = slurp(bin + "/argv.txt");
    EXPECT_EQ(argv, want_argv);
    EXPECT_EQ(slurp(bin + "/headers.txt"), std::string("X-Vemora-Key: ") + KEY + "\n");
    EXPECT_EQ(slurp(bin + "/keymode.txt"), "600\n");
    EXPECT_EQ(slurp(bin + "/sent.json"), payload);
    EXPECT_EQ(slurp(reports + "/out.json"), payload);
    EXPECT_EQ(slurp(reports + "/resp.json.done"), "0\n");
    EXPECT_EQ(argv.find(KEY), std::string::npos);
    EXPECT_EQ(payload.find(KEY), std::string::npos);
    EXPECT_FALSE(exists(reports + "/key_header"));  // gone once curl has ended
}

TEST_F(BugSend, ReportNumbers) {
    struct Case {
        const char* response;
        int id;
    } cases[] = {
        {"{\"ok\": 1, \"id\": 5}", 5},
        {"{\"ok\":1}", 1},
        {"{\"ok\":1,\"id\":0}", 1},
        {"{\"ok\":1,\"id\":2}", 2},
    };
    for (const Case& c : cases) {
        answer(c.response, 0);
        ASSERT_EQ(bug_send_payload("{}", 0), 1);
        ASSERT_TRUE(run_frames());
        EXPECT_EQ(bug_phase(), BUG_SENT) << c.response;
        EXPECT_EQ(bug_last_id(), c.id) << c.response;
    }
}

TEST_F(BugSend, FailureKeepsTheReport) {
    struct Case {
        const char* response;
        int code;
    } cases[] = {
        {"{\"ok\":true,\"id\":5}", 0},  // a boolean is no 1
        {"{\"ok\":0}", 0},
        {"<html>502</html>", 0},
        {"", 0},                      // no response at all
        {"{\"ok\":1,\"id\":7}", 28},  // curl's timeout, whatever was written
        {"{\"ok\":1,\"id\":7}", 22},
    };
    int n = 0;
    for (const Case& c : cases) {
        answer(c.response, c.code);
        std::string payload = "{\"n\":" + std::to_string(n++) + "}";
        ASSERT_EQ(bug_send_payload(payload, 0), 1);
        ASSERT_TRUE(run_frames());
        EXPECT_EQ(bug_phase(), BUG_FAILED) << c.response << " " << c.code;
        EXPECT_EQ(slurp(reports + "/pending.json"), payload) << c.response << " " << c.code;
    }
    // A response bigger than any answer the service gives is refused unread.
    answer("{\"ok\":1,\"id\":3}" + std::string(BUG_RESPONSE_MAX, ' '), 0);
    ASSERT_EQ(bug_send_payload("{}", 0), 1);
    ASSERT_TRUE(run_frames());
    EXPECT_EQ(bug_phase(), BUG_FAILED);
}

TEST_F(BugSend, CurlMissingFails) {
    setenv("PATH", (root + "/empty").c_str(), 1);
    ASSERT_EQ(bug_send_payload("{\"x\":1}", 0), 1);  // the worker started; curl did not
    ASSERT_TRUE(run_frames());
    EXPECT_EQ(slurp(reports + "/resp.json.done"), "-1\n");
    EXPECT_EQ(bug_phase(), BUG_FAILED);
    EXPECT_EQ(slurp(reports + "/pending.json"), "{\"x\":1}");
}

TEST_F(BugSend, NoEndpoint) {
    unsetenv("VEMORA_BUGREPORT_URL");
    EXPECT_EQ(bug_endpoint(), "");
    EXPECT_EQ(bug_send_payload("{}", 1), 0);
    EXPECT_EQ(bug_phase(), BUG_IDLE);  // the retry says nothing
    EXPECT_EQ(bug_send_payload("{}", 0), 0);
    EXPECT_EQ(bug_phase(), BUG_NO_ENDPOINT);
    EXPECT_FALSE(exists(bin + "/argv.txt"));
    // The build's endpoint serves when the variable is unset or empty.
    setenv("VEMORA_BUGREPORT_URL", "", 1);
    g_bug_default_url = "https://built.invalid/report";
    EXPECT_EQ(bug_endpoint(), "https://built.invalid/report");
    ASSERT_EQ(bug_send_payload("{}", 0), 1);
    ASSERT_TRUE(run_frames());
    EXPECT_NE(slurp(bin + "/argv.txt").find("--url\nhttps://built.invalid/report\n"), std::string::npos);
}

// Where the key comes from, and that a malformed one is never sent.
TEST_F(BugSend, KeySources) {
    const std::string file_key = "FILEKEY_0123456789abcdefghijklmnop";  // 34
    struct Case {
        const char* env;     // null: unset
        std::string file;    // "bugreport.key" in the data folder; "" = none
        std::string header;  // what curl was handed; "" = no key header at all
    } cases[] = {
        {KEY, file_key + "\n", std::string("X-Vemora-Key: ") + KEY + "\n"},
        {nullptr, file_key + "\r\n", "X-Vemora-Key: " + file_key + "\n"},
        {"", file_key, "X-Vemora-Key: " + file_key + "\n"},
        {nullptr, "", ""},
        {"short", "", ""},
        {"vk_TESTKEY_0123456789abcdefghijkl\n", "", ""},  // 34 with a line break inside
        {"vk_TESTKEY 0123456789abcdefghijklm", "", ""},
        {"vk_TESTKEY_0123456789abcdefghijklmn", "", ""},  // 35
    };
    for (const Case& c : cases) {
        if (c.env)
            setenv("VEMORA_BUGREPORT_KEY", c.env, 1);
        else
            unsetenv("VEMORA_BUGREPORT_KEY");
        std::filesystem::remove(data + "/bugreport.key");
        if (!c.file.empty()) spit(data + "/bugreport.key", c.file);
        std::filesystem::remove(bin + "/headers.txt");
        ASSERT_EQ(bug_send_payload("{}", 0), 1);
        ASSERT_TRUE(run_frames());
        std::string argv = slurp(bin + "/argv.txt");
        EXPECT_EQ(argv.find("key_header") != std::string::npos, !c.header.empty()) << c.file;
        EXPECT_EQ(slurp(bin + "/headers.txt"), c.header) << c.file;
        EXPECT_EQ(argv.find(KEY), std::string::npos);
        EXPECT_EQ(argv.find(file_key), std::string::npos);
    }
}

TEST_F(BugSend, RetrySuccessDeletesPending) {
    mkdir(data.c_str(), 0700);
    mkdir(reports.c_str(), 0700);
    spit(reports + "/pending.json", "{\"old\":1}");
    arm_retry();
    ASSERT_EQ(g_bug_sending, 1);
    EXPECT_EQ(g_bug_is_retry, 1);
    ASSERT_TRUE(run_frames());
    EXPECT_EQ(slurp(bin + "/sent.json"), "{\"old\":1}");
    EXPECT_FALSE(exists(reports + "/pending.json"));
    EXPECT_FALSE(exists(reports + "/resp.json.done"));
    EXPECT_EQ(bug_phase(), BUG_IDLE);  // silent
    EXPECT_EQ(bug_last_id(), 0);
    // Once a run.
    spit(reports + "/pending.json", "{\"old\":2}");
    std::filesystem::remove(bin + "/sent.json");
    g_bug_retry_arm_us -= BUG_RETRY_DELAY_US;
    bug_tick();
    EXPECT_EQ(g_bug_sending, 0);
    EXPECT_FALSE(exists(bin + "/sent.json"));
}

TEST_F(BugSend, RetryFailureKeepsPending) {
    struct Case {
        const char* response;
        int code;
    } cases[] = {{"{\"ok\":0}", 0}, {"{\"ok\":1}", 6}};
    mkdir(data.c_str(), 0700);
    mkdir(reports.c_str(), 0700);
    for (const Case& c : cases) {
        answer(c.response, c.code);
        spit(reports + "/pending.json", "{\"old\":1}");
        arm_retry();
        ASSERT_EQ(g_bug_sending, 1);
        ASSERT_TRUE(run_frames());
        EXPECT_EQ(slurp(reports + "/pending.json"), "{\"old\":1}");
        EXPECT_EQ(bug_phase(), BUG_IDLE);
    }
    // Nothing pending, or an empty file: nothing is sent.
    for (const char* content : {(const char*)"", (const char*)nullptr}) {
        std::filesystem::remove(reports + "/pending.json");
        if (content) spit(reports + "/pending.json", content);
        arm_retry();
        EXPECT_EQ(g_bug_sending, 0);
    }
}

// A form send while another run is going would share its files; it is refused.
TEST_F(BugSend, OneRunAtATime) {
    ASSERT_EQ(bug_send_payload("{\"a\":1}", 0), 1);
    EXPECT_EQ(bug_send_payload("{\"b\":1}", 0), 0);
    ASSERT_TRUE(run_frames());
    EXPECT_EQ(slurp(bin + "/sent.json"), "{\"a\":1}");
    EXPECT_EQ(bug_phase(), BUG_SENT);
}
