// The data directory: the state-dir override, the XDG path and the program's own name.
#include "zem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>

namespace {

struct EnvGuard {
    const char* names[3] = {"ZEMUI_STATE_DIR", "XDG_DATA_HOME", "HOME"};
    std::string saved[3];
    bool had[3];
    EnvGuard() {
        for (int i = 0; i < 3; i++) {
            const char* v = getenv(names[i]);
            had[i] = v != nullptr;
            if (v) saved[i] = v;
        }
    }
    ~EnvGuard() {
        for (int i = 0; i < 3; i++) {
            if (had[i])
                setenv(names[i], saved[i].c_str(), 1);
            else
                unsetenv(names[i]);
        }
    }
};

bool is_dir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct TempRoot {
    std::string path;
    TempRoot() {
        char tmpl[] = "/tmp/zemui_dd_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempRoot() { std::filesystem::remove_all(path); }
};

TEST(DataDir, StateDirOverridesAndIsCreatedWithParents) {
    EnvGuard guard;
    TempRoot tmp;
    std::string root = tmp.path, dir = root + "/a/b";
    setenv("ZEMUI_STATE_DIR", dir.c_str(), 1);
    EXPECT_EQ(std::string(zemui_app_data_dir()), dir);
    EXPECT_TRUE(is_dir(dir));
}

TEST(DataDir, XdgPathUsesTheProgramName) {
    EnvGuard guard;
    TempRoot tmp;
    std::string root = tmp.path;
    unsetenv("ZEMUI_STATE_DIR");
    setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    EXPECT_EQ(std::string(zemui_app_data_dir()), root + "/xdg/zemui_unit_tests");
    // A relative XDG value is not valid and falls back to the home folder.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(std::string(zemui_app_data_dir()), root + "/home/.local/share/zemui_unit_tests");
    EXPECT_TRUE(is_dir(root + "/home/.local/share/zemui_unit_tests"));
    setenv("ZEMUI_STATE_DIR", "", 1);  // empty counts as unset
    EXPECT_EQ(std::string(zemui_app_data_dir()), root + "/home/.local/share/zemui_unit_tests");
}

TEST(DataDir, NoHomeGivesEmpty) {
    EnvGuard guard;
    unsetenv("ZEMUI_STATE_DIR");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_STREQ(zemui_app_data_dir(), "");
}

}  // namespace
