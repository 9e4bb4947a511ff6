// The data directory: the state-dir override, the XDG path, the program's own name and the one-time
// move from an earlier build's folder; local time texts.
#include "zem.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <time.h>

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

void put(const std::string& path, const std::string& text, time_t mtime = 0) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
    if (mtime) {
        struct timespec t[2] = {{mtime, 0}, {mtime, 0}};
        utimensat(AT_FDCWD, path.c_str(), t, 0);
    }
}

std::string slurp(const std::string& path) {
    std::ifstream f(path);
    if (!f) return "<missing>";
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A roaming folder with the installed program's name pretended; undone at the end.
struct Roaming {
    EnvGuard env;
    TempRoot tmp;
    std::string xdg = tmp.path + "/xdg", data = xdg + "/vemora";
    Roaming() {
        unsetenv("ZEMUI_STATE_DIR");
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        setenv("HOME", (tmp.path + "/home").c_str(), 1);
        zem_data_dir_pretend("/opt/vemora/vemora");
    }
    ~Roaming() { zem_data_dir_pretend(nullptr); }
    std::string legacy(const char* tag, const char* name) const {
        return xdg + "/vemora-" + tag + "/" + name;
    }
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

// The folder used last wins, by the newer of its settings and projects files; on equal times the
// first in the fixed order stays. The tag list names every earlier folder found.
TEST(DataDirMigration, NewestFolderWins) {
    struct Case {
        const char* what;
        time_t beta_settings, beta_projects, dev_settings;
        const char* want;
    } cases[] = {
        {"newer settings", 1000, 0, 2000, "dev"},
        {"newer projects", 1000, 3000, 2000, "beta"},
        {"equal times: first stays", 1500, 0, 1500, "beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Roaming r;
        put(r.legacy("beta", "settings.txt"), "beta", c.beta_settings);
        if (c.beta_projects) put(r.legacy("beta", "projects.txt"), "beta projects", c.beta_projects);
        put(r.legacy("dev", "settings.txt"), "dev", c.dev_settings);
        put(r.legacy("dev", "keybindings.json"), "{}");
        put(r.xdg + "/vemora-preview", "a file, not a folder");
        EXPECT_EQ(std::string(zemui_app_data_dir()), r.data);
        EXPECT_EQ(slurp(r.data + "/settings.txt"), c.want);
        EXPECT_EQ(slurp(r.data + "/keybindings.json"), std::string(c.want) == "dev" ? "{}" : "<missing>");
        EXPECT_EQ(slurp(r.data + "/migrated_modules.txt"), "beta,dev");
    }
}

TEST(DataDirMigration, CopiesOnlyItsFilesAndNeverOverwrites) {
    Roaming r;
    for (const char* name :
         {"settings.txt", "projects.txt", "keybindings.json", "theme.txt", "agent_history.txt",
          "workspace_1.txt", "workspace_plan b.txt", "workspace_.md", "notes.txt"})
        put(r.legacy("nightly", name), std::string("old ") + name);
    mkdir(r.legacy("nightly", "workspace_dir.txt").c_str(), 0700);
    put(r.data + "/theme.txt", "mine");
    put(r.data + "/workspace_1.txt", "mine too");
    zemui_app_data_dir();
    struct Want {
        const char *name, *text;
    } wants[] = {
        {"settings.txt", "old settings.txt"},
        {"projects.txt", "old projects.txt"},
        {"keybindings.json", "old keybindings.json"},
        {"agent_history.txt", "old agent_history.txt"},
        {"workspace_plan b.txt", "old workspace_plan b.txt"},
        {"theme.txt", "mine"},
        {"workspace_1.txt", "mine too"},
        {"workspace_.md", "<missing>"},
        {"notes.txt", "<missing>"},
        {"migrated_modules.txt", "nightly"},
    };
    for (const Want& w : wants) EXPECT_EQ(slurp(r.data + "/" + w.name), w.text) << w.name;
    EXPECT_FALSE(is_dir(r.data + "/workspace_dir.txt"));
    // Nothing but the files above: no temporaries left behind.
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(r.data)) n += e.is_regular_file();
    EXPECT_EQ(n, 8);
}

TEST(DataDirMigration, OnlyOnceOnlyInstalledOnlyIntoAFreshFolder) {
    Roaming r;
    put(r.legacy("beta", "settings.txt"), "beta");
    // Another program's name never migrates: its folder is its own.
    zem_data_dir_pretend("vemora-viewer.bin");
    EXPECT_EQ(std::string(zemui_app_data_dir()), r.xdg + "/vemora-viewer");
    EXPECT_EQ(slurp(r.xdg + "/vemora-viewer/settings.txt"), "<missing>");
    // With a state folder nothing is looked at, and the one look of this process is still to come.
    zem_data_dir_pretend("vemora");
    std::string state = r.tmp.path + "/state";
    setenv("ZEMUI_STATE_DIR", state.c_str(), 1);
    EXPECT_EQ(std::string(zemui_app_data_dir()), state);
    EXPECT_EQ(slurp(state + "/settings.txt"), "<missing>");
    EXPECT_EQ(slurp(state + "/migrated_modules.txt"), "<missing>");
    unsetenv("ZEMUI_STATE_DIR");
    EXPECT_EQ(std::string(zemui_app_data_dir()), r.data);
    EXPECT_EQ(slurp(r.data + "/settings.txt"), "beta");
    // Once per process: a later call looks no more, even when the files are gone.
    put(r.legacy("beta", "theme.txt"), "late");
    std::filesystem::remove(r.data + "/settings.txt");
    zemui_app_data_dir();
    EXPECT_EQ(slurp(r.data + "/settings.txt"), "<missing>");
    // A second start finds its own settings file and leaves everything as it is.
    put(r.data + "/settings.txt", "now mine");
    zem_data_dir_pretend("vemora");
    zemui_app_data_dir();
    EXPECT_EQ(slurp(r.data + "/settings.txt"), "now mine");
    EXPECT_EQ(slurp(r.data + "/theme.txt"), "<missing>");
    // The projects file alone counts as well.
    std::filesystem::remove(r.data + "/settings.txt");
    put(r.data + "/projects.txt", "");
    zem_data_dir_pretend("vemora");
    zemui_app_data_dir();
    EXPECT_EQ(slurp(r.data + "/settings.txt"), "<missing>");
}

TEST(ProgramNames, DisplayNameAndLocalTime) {
    EXPECT_STREQ(zemui_app_display_name(), "Vemora");
    const char* tz = getenv("TZ");
    std::string saved = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        int64_t t;
        const char* want;
    } cases[] = {
        {0, "1970-01-01 00:00:00"},
        {1700000000, "2023-11-14 22:13:20"},
        {-1, "1969-12-31 23:59:59"},
        {INT64_MAX, ""},  // no calendar year holds it
    };
    for (const Case& c : cases) EXPECT_STREQ(zemui_fmt_local_time(c.t), c.want) << c.t;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    EXPECT_STREQ(zemui_fmt_local_time(1700000000), "2023-11-14 23:13:20");
    if (tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_GT(zemui_now_epoch_s(), 1700000000);
}

}  // namespace
