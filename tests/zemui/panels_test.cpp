// The save and open panels through stand-in dialog programs (shell scripts named like the real
// ones, alone on PATH): the answers accepted and refused, the exact arguments, and the form that
// does not block.
#include "zemui.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A folder of stand-in programs that is the whole PATH while the object lives. The scripts use
// shell built-ins only, so no real program (the installed yad among them) can be found instead.
struct FakeDialogs {
    std::string bin, args = "", saved_path = getenv("PATH") ? getenv("PATH") : "";
    FakeDialogs() {
        char tmpl[] = "/tmp/panels_test_XXXXXX";
        bin = mkdtemp(tmpl);
        args = bin + "/args.txt";
        setenv("PATH", bin.c_str(), 1);
        setenv("ARGS_OUT", args.c_str(), 1);
    }
    ~FakeDialogs() {
        setenv("PATH", saved_path.c_str(), 1);
        unsetenv("ARGS_OUT");
        unsetenv("ANSWER");
        std::filesystem::remove_all(bin);
    }
    // The program records its arguments one a line, prints $ANSWER and ends with `code`.
    void program(const char* name, int code) const {
        std::string path = bin + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n"
                            << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ARGS_OUT\"\n"
                            << "printf '%s\\n' \"$ANSWER\"\nexit " << code << "\n";
        chmod(path.c_str(), 0755);
    }
};

TEST(SavePanel, AnswersAcceptedAndRefused) {
    FakeDialogs fake;
    std::string dir = fake.bin + "/out folder";
    mkdir(dir.c_str(), 0700);
    // Shell syntax in a chosen name is only ever bytes: nothing runs it.
    std::string odd = dir + "/-takeoff \"final\" 'v2' $(touch ran-by-shell); `touch ran-by-shell` x.csv";
    struct Case {
        const char* what;
        std::string answer;
        int code;
        std::string want;
    } cases[] = {
        {"chosen", dir + "/takeoff.csv", 0, dir + "/takeoff.csv"},
        {"spaces, quotes and a leading -", odd, 0, odd},
        {"an existing file (the dialog asked)", fake.bin + "/args.txt", 0, fake.bin + "/args.txt"},
        {"cancel", "", 1, ""},
        {"an answer with a failure code", dir + "/takeoff.csv", 1, ""},
        {"relative", "takeoff.csv", 0, ""},
        {"a folder", dir, 0, ""},
        {"ends in a separator", dir + "/new/", 0, ""},
        {"its folder is missing", dir + "/missing/takeoff.csv", 0, ""},
        {"longer than 1,023 bytes", dir + "/" + std::string(1100, 'a'), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.program("zenity", c.code);
        setenv("ANSWER", c.answer.c_str(), 1);
        EXPECT_EQ(zemui_save_panel(), c.want);
        EXPECT_EQ(slurp(fake.args), "--file-selection\n--save\n--confirm-overwrite\n");
    }
    EXPECT_FALSE(std::filesystem::exists("ran-by-shell"));
}

TEST(SavePanel, ProgramChoiceAndArguments) {
    FakeDialogs fake;
    std::string chosen = fake.bin + "/takeoff.csv";
    setenv("ANSWER", chosen.c_str(), 1);
    EXPECT_STREQ(zemui_save_panel(), "");  // no dialog program at all
    EXPECT_EQ(zemui_save_panel_start(), 0);
    struct Case {
        const char* program;
        const char* args;
    } cases[] = {
        // Each program is added beside the ones before it, so the first in the order wins.
        {"kdialog", "--getsavefilename\n"},
        {"yad", "--file-selection\n--save\n--confirm-overwrite\n"},
        {"zenity", "--file-selection\n--save\n--confirm-overwrite\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        fake.program(c.program, 0);
        EXPECT_EQ(zemui_save_panel(), chosen);
        EXPECT_EQ(slurp(fake.args), c.args);
    }
    // The script that ran is the one named first: yad and kdialog stay unasked.
    unlink(fake.args.c_str());
    unlink((fake.bin + "/zenity").c_str());
    fake.program("zenity", 3);
    EXPECT_STREQ(zemui_save_panel(), "");
    EXPECT_EQ(slurp(fake.args), "--file-selection\n--save\n--confirm-overwrite\n");
}

TEST(OpenPanels, FileAndFolder) {
    FakeDialogs fake;
    std::string file = fake.bin + "/plan.pdf";
    std::ofstream(file) << "%PDF";
    fake.program("zenity", 0);
    struct Case {
        const char* (*panel)(void);
        std::string answer, want, args;
    } cases[] = {
        {zemui_open_file_panel, file, file, "--file-selection\n"},
        {zemui_open_file_panel, fake.bin, "", "--file-selection\n"},
        {zemui_open_file_panel, file + ".missing", "", "--file-selection\n"},
        {zemui_open_folder_panel, fake.bin, fake.bin, "--file-selection\n--directory\n"},
        {zemui_open_folder_panel, file, "", "--file-selection\n--directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        setenv("ANSWER", c.answer.c_str(), 1);
        EXPECT_EQ(c.panel(), c.want);
        EXPECT_EQ(slurp(fake.args), c.args);
    }
}

// The frames go on while the dialog is open: start returns at once, a second start is refused,
// and the answer is taken once after the dialog has closed.
TEST(SavePanel, RunsWithoutBlocking) {
    FakeDialogs fake;
    std::string gate = fake.bin + "/gate", chosen = fake.bin + "/takeoff.csv";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    std::string zenity = fake.bin + "/zenity";
    // `read` from the FIFO holds the dialog open until the test writes a line into it.
    std::ofstream(zenity) << "#!/bin/sh\nread line < \"$GATE\"\nprintf '%s\\n' \"$ANSWER\"\n";
    chmod(zenity.c_str(), 0755);
    setenv("GATE", gate.c_str(), 1);
    setenv("ANSWER", chosen.c_str(), 1);
    EXPECT_EQ(zemui_save_panel_start(), 1);
    EXPECT_EQ(zemui_save_panel_running(), 1);
    EXPECT_EQ(zemui_save_panel_start(), -1);
    EXPECT_STREQ(zemui_save_panel_take(), "");
    std::ofstream(gate) << "go\n";  // opening blocks until the dialog reads: it is running
    for (int i = 0; i < 1000 && zemui_save_panel_running(); i++) usleep(10000);
    ASSERT_EQ(zemui_save_panel_running(), 0);
    EXPECT_EQ(zemui_save_panel_take(), chosen);
    EXPECT_STREQ(zemui_save_panel_take(), "");  // taken once
    // A cancelled dialog hands over nothing.
    fake.program("zenity", 1);
    EXPECT_EQ(zemui_save_panel_start(), 1);
    for (int i = 0; i < 1000 && zemui_save_panel_running(); i++) usleep(10000);
    ASSERT_EQ(zemui_save_panel_running(), 0);
    EXPECT_STREQ(zemui_save_panel_take(), "");
    unsetenv("GATE");
}

}  // namespace
