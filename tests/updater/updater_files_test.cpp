// The updater's own files: update.conf, the state line, process ids and the log's trimming.
#include "config.h"
#include "fileio.h"
#include "log.h"
#include "proc.h"
#include "state.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include <string>

namespace {

// Checks how the updater reads and writes its small files and process ids. Parsers run over tables
// of inputs; the state and log tests work on real files in a TempDir that is removed at the end.
// The functions that write the state and trim the log take no path but use a global one, so it
// must be set before they are called. In update.conf a missing or refused value leaves an empty
// text, or 1000 for the scale: 5 is taken as written, while 0, 5000 and 5x give 1000.
TEST(UpdaterConf, FirstLineOfEachKeyWinsAndValuesKeepTheirLengths) {
    struct {
        const char* name;
        std::string text;
        const char *app, *version, *base_url;
        int permille;
    } cases[] = {
        {"plain", "app=vemora\nversion=1.2.3\nbase_url=https://u/feed\n", "vemora", "1.2.3", "https://u/feed",
         1000},
        {"CRLF lines", "app=vemora\r\nversion=1.2.3\r\n", "vemora", "1.2.3", "", 1000},
        {"first line wins", "version=1.0\nversion=2.0\n", "", "1.0", "", 1000},
        {"no final newline", "version=1.0", "", "1.0", "", 1000},
        {"key must start the line", " version=1.0\nxversion=2.0\n", "", "", "", 1000},
        {"app with a capital", "app=Vemora\n", "", "", "", 1000},
        {"app of 17 characters", "app=abcdefghijklmnopq\n", "", "", "", 1000},
        {"app of 16 characters", "app=abcdefghijklmnop\n", "abcdefghijklmnop", "", "", 1000},
        {"app with a dash", "app=vem-ora\n", "", "", "", 1000},
        {"long version kept to 63 bytes", "version=" + std::string(80, '9') + "\n", "", "", "", 1000},
        {"test scale", "test_timeout_permille=5\n", "", "", "", 5},
        {"test scale above 1000", "test_timeout_permille=5000\n", "", "", "", 1000},
        {"test scale zero", "test_timeout_permille=0\n", "", "", "", 1000},
        {"test scale not a number", "test_timeout_permille=5x\n", "", "", "", 1000},
    };
    for (const auto& c : cases) {
        UpdConfFile conf;
        ucfg_parse_conf(c.text.data(), c.text.size(), &conf);
        EXPECT_STREQ(conf.app, c.app) << c.name;
        // The input has 80 digits and the parser keeps 63, which the table's expected column does
        // not hold, so this row is compared here.
        if (strcmp(c.name, "long version kept to 63 bytes") == 0) {
            EXPECT_EQ(std::string(conf.version), std::string(63, '9')) << c.name;
        } else {
            EXPECT_STREQ(conf.version, c.version) << c.name;
        }
        EXPECT_STREQ(conf.base_url, c.base_url) << c.name;
        EXPECT_EQ(conf.timeout_permille, c.permille) << c.name;
    }
}

TEST(UpdaterState, ParsesTheFirstLine) {
    struct {
        const char* text;
        const char *state, *version, *message;
    } cases[] = {
        {"ready|1.4.0|Vemora 1.4.0 is ready\n", "ready", "1.4.0", "Vemora 1.4.0 is ready"},
        {"ready", "ready", "", ""},
        {"ready\r\nidle|x|y\n", "ready", "", ""},
        {"error|1.4|a|b|c", "error", "1.4", "a|b|c"},
        {"available|1.4", "available", "1.4", ""},
        {"", "idle", "", ""},
    };
    for (const auto& c : cases) {
        UpdState st;
        // Only the first two bars split the line, so a message may hold bars: error|1.4|a|b|c
        // gives the message a|b|c. The line ends at CR or LF, and an empty text reads as idle.
        ustate_parse(c.text, &st);
        EXPECT_STREQ(st.state, c.state) << c.text;
        EXPECT_STREQ(st.version, c.version) << c.text;
        EXPECT_STREQ(st.message, c.message) << c.text;
    }
}

struct TempDir {
    char path[64] = "/tmp/updater-files-XXXXXX";
    TempDir() { EXPECT_NE(mkdtemp(path), nullptr); }
    // Runs also when an ASSERT leaves the test early, so the directory does not stay behind.
    ~TempDir() {
        std::string cmd = std::string("rm -rf '") + path + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
};

TEST(UpdaterState, WritesOneLineWithLineBreaksFlattened) {
    TempDir dir;
    ASSERT_EQ(ufile_join(g_ucfg.state_path, sizeof g_ucfg.state_path, dir.path, "state"), 0);
    ASSERT_EQ(ustate_write("available", "1.4\n.0", "two\r\nlines"), 0);
    std::string text;
    ASSERT_EQ(ufile_read(g_ucfg.state_path, 8192, &text), 0);
    // Each line break byte turns into one space, so CR LF gives two; the file thus stays a single
    // line.
    EXPECT_EQ(text, "available|1.4 .0|two  lines\n");
    ASSERT_EQ(ustate_write("error", std::string(300, 'v').c_str(), std::string(2000, 'm').c_str()), 0);
    ASSERT_EQ(ufile_read(g_ucfg.state_path, 8192, &text), 0);
    // The 300-byte version is cut to 159, and the message so far that the whole line, newline
    // included, stays within 1199 bytes; the final newline must survive the cut.
    EXPECT_LE(text.size(), 1199u);
    EXPECT_EQ(text.compare(0, 6 + 159 + 1, "error|" + std::string(159, 'v') + "|"), 0);
    EXPECT_EQ(text.back(), '\n');
}

TEST(UpdaterProc, ProcessIds) {
    struct {
        const char* text;
        bool ok;
        unsigned long pid;
    } cases[] = {
        {"0", true, 0},
        {"1", true, 1},
        {"4294967295", true, 4294967295ul},
        {"4294967296", false, 0},
        {"12345678901", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"12a", false, 0},
        {" 12", false, 0},
    };
    for (const auto& c : cases) {
        unsigned long pid = 99;
        EXPECT_EQ(uproc_parse_pid(c.text, &pid) == 0, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(pid, c.pid) << c.text;
        }
    }
    // 0 and -1 (as 2^32 - 1) would address process groups: never one running process.
    EXPECT_EQ(uproc_alive(0), 0);
    // The parser accepts 0 and 4294967295 as numbers; it is uproc_alive that refuses them.
    EXPECT_EQ(uproc_alive(4294967295ul), 0);
    EXPECT_EQ(uproc_alive((unsigned long)getpid()), 1);
}

TEST(UpdaterLog, TrimKeepsTheLast400Lines) {
    TempDir dir;
    char path[UFILE_PATH_MAX];
    ASSERT_EQ(ufile_join(path, sizeof path, dir.path, "update.log"), 0);
    std::string text;
    for (int i = 0; i < 3000; i++) text += "line " + std::to_string(i) + std::string(90, '.') + "\n";
    // Lines of 97 to 100 bytes add up to 298890, and this check keeps the input above 262144
    // should the line format change.
    ASSERT_GT(text.size(), 262144u);
    ASSERT_EQ(ufile_write(path, text.data(), text.size()), 0);
    ulog_set_path(path);
    ulog_trim();
    std::string kept;
    ASSERT_EQ(ufile_read(path, 1 << 20, &kept), 0);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 400);
    // 3000 - 400 = 2600 is the first line kept.
    EXPECT_EQ(kept.compare(0, 9, "line 2600"), 0);
    ulog("after %d", 1);
    ASSERT_EQ(ufile_read(path, 1 << 20, &kept), 0);
    EXPECT_NE(kept.find("] after 1\n"), std::string::npos);
    // The log path is global, so it must not go on naming a file in the directory that dir removes
    // next.
    ulog_set_path("");
}

}  // namespace
