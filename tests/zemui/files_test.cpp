// Private files (a secret handed to a child program) and deleting files.
#include "../temp_dir.h"
#include "zemui.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : -1;
}

}  // namespace

TEST(FilesPrivate, OwnerOnlyWhateverWasThere) {
    TempDir tmp;
    std::string path = tmp.path + "/secret";
    mode_t old = umask(0);  // the loosest umask: the mode must not come from it
    EXPECT_EQ(zemui_write_file_private(path.c_str(), "abc", 3), 0);
    EXPECT_EQ(mode_of(path), 0600);
    // An existing readable file becomes private when replaced, unlike zemui_write_file.
    chmod(path.c_str(), 0644);
    EXPECT_EQ(zemui_write_file(path.c_str(), "d", 1), 0);
    EXPECT_EQ(mode_of(path), 0644);
    EXPECT_EQ(zemui_write_file_private(path.c_str(), "efg", 3), 0);
    EXPECT_EQ(mode_of(path), 0600);
    umask(old);
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "efg");
    EXPECT_EQ(zemui_write_file_private((tmp.path + "/no/dir/x").c_str(), "x", 1), -1);
}

TEST(FilesRemove, GoneAfterwards) {
    TempDir tmp;
    std::string path = tmp.path + "/f";
    ASSERT_EQ(zemui_write_file(path.c_str(), "x", 1), 0);
    EXPECT_EQ(zemui_remove_file(path.c_str()), 0);
    EXPECT_EQ(mode_of(path), -1);
    EXPECT_EQ(zemui_remove_file(path.c_str()), 0);       // already missing
    EXPECT_EQ(zemui_remove_file(tmp.path.c_str()), -1);  // a folder is not a file
    EXPECT_EQ(zemui_remove_file(""), -1);
    EXPECT_EQ(zemui_remove_file(nullptr), -1);
}
