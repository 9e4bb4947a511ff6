// Child programs: the exit-code file of a waited child, detached starts, and what both refuse.
#include "../temp_dir.h"
#include "zemui.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Polls instead of timing: a loaded machine only makes the wait longer, never the test wrong.
bool wait_for(const std::string& path, int seconds = 30) {
    for (int i = 0; i < seconds * 100; i++) {
        if (exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(SpawnWait, ExitCodeFile) {
    struct Case {
        std::vector<const char*> argv;
        const char* done;
    } cases[] = {
        {{"/bin/sh", "-c", "exit 7"}, "7\n"},
        {{"/bin/sh", "-c", "kill -9 $$"}, "137\n"},
        {{"/nonexistent/program"}, "-1\n"},
        {{"no-such-program-vemora"}, "-1\n"},
        // A bare name from $PATH; far more output than any pipe holds goes to the null device.
        {{"sh", "-c", "head -c 20000000 /dev/zero; exit 3"}, "3\n"},
        // Standard input is the null device: cat sees its end at once instead of waiting.
        {{"/bin/sh", "-c", "cat; exit 5"}, "5\n"},
    };
    TempDir tmp;
    int n = 0;
    for (Case& c : cases) {
        c.argv.push_back(nullptr);
        std::string done = tmp.path + "/done" + std::to_string(n++);
        ASSERT_EQ(zemui_spawn_wait_argv(c.argv.data(), done.c_str()), 0) << c.argv[0];
        ASSERT_TRUE(wait_for(done)) << c.argv[0];
        EXPECT_EQ(slurp(done), c.done) << c.argv[0];
    }
}

// The file is the child's end: whatever the child did before ending is visible once it exists.
TEST(SpawnWait, DoneFileOnlyAfterTheChildEnded) {
    TempDir tmp;
    std::string mark = tmp.path + "/mark", done = tmp.path + "/done";
    std::string script = "sleep 0.3; echo x > '" + mark + "'";
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    ASSERT_EQ(zemui_spawn_wait_argv(argv, done.c_str()), 0);
    EXPECT_FALSE(exists(done));
    ASSERT_TRUE(wait_for(done));
    EXPECT_EQ(slurp(mark), "x\n");
    EXPECT_EQ(slurp(done), "0\n");
    // Only the done file is left in the folder: its temporary was renamed, not copied.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(tmp.path)) entries += e.is_regular_file();
    EXPECT_EQ(entries, 2);
}

TEST(SpawnWait, Refusals) {
    TempDir tmp;
    std::string done = tmp.path + "/done";
    std::string huge(ZEMUI_SPAWN_ARGS_MAX, 'a');
    const char* ok[] = {"/bin/true", nullptr};
    const char* empty_list[] = {nullptr};
    const char* empty_name[] = {"", nullptr};
    const char* too_long[] = {"/bin/echo", huge.c_str(), nullptr};
    EXPECT_EQ(zemui_spawn_wait_argv(ok, ""), -1);
    EXPECT_EQ(zemui_spawn_wait_argv(ok, nullptr), -1);
    EXPECT_EQ(zemui_spawn_wait_argv(nullptr, done.c_str()), -1);
    EXPECT_EQ(zemui_spawn_wait_argv(empty_list, done.c_str()), -1);
    EXPECT_EQ(zemui_spawn_wait_argv(empty_name, done.c_str()), -1);
    EXPECT_EQ(zemui_spawn_wait_argv(too_long, done.c_str()), -1);
    EXPECT_EQ(zemui_spawn_detached(nullptr), 0);
    EXPECT_EQ(zemui_spawn_detached(empty_list), 0);
    EXPECT_EQ(zemui_spawn_detached(too_long), 0);
    const char* missing[] = {"/nonexistent/program", nullptr};
    const char* missing_name[] = {"no-such-program-vemora", nullptr};
    EXPECT_EQ(zemui_spawn_detached(missing), 0);
    EXPECT_EQ(zemui_spawn_detached(missing_name), 0);
    // Just inside the limit: the arguments' bytes with their terminators make exactly the limit.
    std::string fits(ZEMUI_SPAWN_ARGS_MAX - strlen("/bin/true") - 2, 'a');
    const char* at_limit[] = {"/bin/true", fits.c_str(), nullptr};
    ASSERT_EQ(zemui_spawn_wait_argv(at_limit, done.c_str()), 0);
    ASSERT_TRUE(wait_for(done));
    EXPECT_EQ(slurp(done), "0\n");
}

// A detached child leads a session of its own, and once it ends nothing of it is left behind.
TEST(SpawnDetached, OwnSessionAndCollected) {
    TempDir tmp;
    std::string out = tmp.path + "/stat";
    // Fields 1 and 6 of /proc/<pid>/stat are the process and its session.
    std::string script = "set -- $(cat /proc/$$/stat); echo \"$1 $6\" > '" + out + ".part'; mv '" + out +
                         ".part' '" + out + "'";
    const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
    ASSERT_EQ(zemui_spawn_detached(argv), 1);
    ASSERT_TRUE(wait_for(out));
    int pid = 0, sid = 0;
    std::istringstream(slurp(out)) >> pid >> sid;
    EXPECT_GT(pid, 0);
    EXPECT_EQ(sid, pid);
    EXPECT_NE(getsid(0), sid);
    bool gone = false;
    for (int i = 0; i < 3000 && !gone; i++) {
        gone = kill(pid, 0) != 0;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the ended child was not collected";
}

// The variable reaches the child once, with the given value in place of the program's own, and
// nothing of the program's environment is lost.
TEST(SpawnDetached, OneVariableSetForTheChild) {
    TempDir tmp;
    std::string out = tmp.path + "/env";
    setenv("SPAWN_TEST_DIR", "/old/value", 1);
    setenv("SPAWN_TEST_KEPT", "kept", 1);
    std::string script =
        "env | grep '^SPAWN_TEST_' | sort > '" + out + ".part'; mv '" + out + ".part' '" + out + "'";
    const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
    ASSERT_EQ(zemui_spawn_detached_env(argv, "SPAWN_TEST_DIR", "/data dir/with 'quotes'"), 1);
    ASSERT_TRUE(wait_for(out));
    EXPECT_EQ(slurp(out), "SPAWN_TEST_DIR=/data dir/with 'quotes'\nSPAWN_TEST_KEPT=kept\n");
    EXPECT_STREQ(getenv("SPAWN_TEST_DIR"), "/old/value") << "the program's own stays";
    for (const char* bad : {"", "A=B"}) EXPECT_EQ(zemui_spawn_detached_env(argv, bad, "x"), 0) << bad;
    unsetenv("SPAWN_TEST_DIR");
    unsetenv("SPAWN_TEST_KEPT");
}

TEST(Spawn, ProcessId) { EXPECT_EQ(zemui_pid(), (int)getpid()); }
