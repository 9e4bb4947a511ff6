// The path and file module: path texts (Windows and POSIX forms), the base-name cache, interning,
// whole-file reads and writes, listings and file facts against a temporary folder.
#include "../temp_dir.h"
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disk.h"
#include "zemui.h"

namespace {

using Strings = std::vector<std::string>;

// Both base-name forms must agree on every row, so the cached one can replace the raw one. The two
// halves treat a trailing separator differently: the base name drops the whole run of them, while
// the folder part is cut at the last one, which is why "/home/ana//" gives "ana" and "/home/ana/".
TEST(DiskPath, BasenameAndDirname) {
    struct Case {
        const char* path;
        const char* base;
        const char* dir;
    } cases[] = {
        {"C:\\Users\\ana\\plans\\floor 2.pdf", "floor 2.pdf", "C:\\Users\\ana\\plans"},
        {"C:\\Users\\ana\\plans\\", "plans", "C:\\Users\\ana\\plans"},  // trailing separator
        {"/home/ana/plan.pdf", "plan.pdf", "/home/ana"},
        {"/home/ana//", "ana", "/home/ana/"},
        {"C:/mixed\\both/x.pdf", "x.pdf", "C:/mixed\\both"},
        {"plan.pdf", "plan.pdf", ""},  // a bare name has no folder part
        {"/plan.pdf", "plan.pdf", ""},
        {"/\\/", "/\\/", "/\\"},  // separators only: unchanged
        {"", "", ""},
    };
    // An empty folder part comes back both for a bare name and for a file directly under the root,
    // so a caller can't tell "plan.pdf" from "/plan.pdf" by it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(disk_basename_raw(c.path), c.base);
        EXPECT_EQ(disk_basename(c.path), c.base);
        EXPECT_EQ(disk_dirname(c.path), c.dir);
    }
}

TEST(DiskPath, JoinSplitRelativeResolve) {
    // A separator is added only where the folder is non-empty and lacks one, and it is "/" even
    // after a backslash path. A name that starts with "/" replaces the folder.
    struct Join {
        const char *dir, *name, *want;
    } joins[] = {
        {"", "settings.txt", "settings.txt"},
        {"/data", "settings.txt", "/data/settings.txt"},
        {"/data/", "docs", "/data/docs"},
        {"C:\\data\\", "docs", "C:\\data\\docs"},
        {"C:\\data", "docs/a.txt", "C:\\data/docs/a.txt"},
        {"/data", "/abs/x.pdf", "/abs/x.pdf"},
    };
    for (const Join& j : joins) EXPECT_EQ(disk_join_path(j.dir, j.name), j.want) << j.dir << " + " << j.name;

    // Both separators split, and empty segments are dropped, so a doubled or trailing separator
    // adds nothing.
    EXPECT_EQ(disk_split_segments("C:\\a\\\\b/c/"), (Strings{"C:", "a", "b", "c"}));
    EXPECT_EQ(disk_split_segments("//"), Strings{});

    // `from` is a folder, not a file. Shared leading segments are dropped and each segment left in
    // `from` becomes "../": from /p/docs to /p/sheets/a/plan.pdf only "p" is shared, so "docs"
    // gives one "../" before "sheets/a/plan.pdf".
    struct Rel {
        const char *from, *to, *want;
    } rels[] = {
        {"/p/docs", "/p/docs/plan.pdf", "plan.pdf"},
        {"/p/docs", "/p/sheets/a/plan.pdf", "../sheets/a/plan.pdf"},
        {"C:\\p\\docs", "C:\\p\\sheets\\plan.pdf", "../sheets/plan.pdf"},
        {"/p/docs", "/p/docs", "../docs"},  // the last segment of `to` is always kept
        {"/a/b/c", "/x/y.pdf", "../../../x/y.pdf"},
        {"", "a/b.pdf", "a/b.pdf"},
    };
    for (const Rel& r : rels) EXPECT_EQ(disk_relative_path(r.from, r.to), r.want) << r.from << " -> " << r.to;

    // Each ".." takes one segment off the base and "." takes none. With "../../../plan.pdf" on
    // /p/docs the first two remove "docs" and "p", and the third finds nothing left and is
    // ignored.
    struct Res {
        const char *base, *path, *want;
    } ress[] = {
        {"/p/docs", "plan.pdf", "/p/docs/plan.pdf"},
        {"/p/docs", "./././plan.pdf", "/p/docs/plan.pdf"},
        {"/p/docs", "../sheets/plan.pdf", "/p/sheets/plan.pdf"},
        {"/p/docs", "../../plan.pdf", "/plan.pdf"},  // the root stays a root
        {"/p/docs", "../../../plan.pdf", "/plan.pdf"},
        {"p/docs", "../../plan.pdf", "plan.pdf"},
        {"/p/docs", "/abs/plan.pdf", "/abs/plan.pdf"},
    };
    for (const Res& r : ress)
        EXPECT_EQ(disk_resolve_relative(r.base, r.path), r.want) << r.base << " + " << r.path;
    // What relative_path writes, resolve_relative reads back.
    EXPECT_EQ(disk_resolve_relative("/p/docs", disk_relative_path("/p/docs", "/p/sheets/a/plan.pdf")),
              "/p/sheets/a/plan.pdf");
}

TEST(DiskText, SlicesFindAndHash) {
    std::string t = "recent=/a.pdf";
    // Out-of-range slices are clamped rather than refused: a start past the end gives an empty
    // text and a negative start gives the whole text.
    EXPECT_EQ(disk_str_from(t, 7), "/a.pdf");
    EXPECT_EQ(disk_str_from(t, 99), "");
    EXPECT_EQ(disk_str_from(t, -3), t);
    EXPECT_EQ(disk_slice_at(t, 0, 6), "recent");
    // The text is 13 bytes long, so from 10 only three are left and the length of 99 is cut to 3.
    EXPECT_EQ(disk_slice_at(t, 10, 99), "pdf");
    EXPECT_EQ(disk_slice_at(t, 99, 1), "");
    EXPECT_EQ(disk_slice_at(t, 2, -1), "");

    const char data[] = "ab\0ab abc";  // a NUL inside the data is an ordinary byte
    // The length leaves out the literal's closing NUL: 9 bytes, with "ab" at 0, 3 and 6. It has to
    // be passed along, since strlen would stop at 2.
    int n = (int)sizeof data - 1;
    // An empty needle matches at its start for any start from 0 to n inclusive. A negative start
    // finds nothing here, whereas disk_str_from takes it as the beginning.
    struct Find {
        const char* needle;
        int start, want;
    } finds[] = {
        {"abc", 0, 6},   {"ab", 1, 3}, {"ab", 7, -1}, {"", 4, 4},    {"", n, n},
        {"", n + 1, -1}, {"x", 0, -1}, {"c", 8, 8},   {"bc", 8, -1}, {"ab", -1, -1},
    };
    for (const Find& f : finds)
        EXPECT_EQ(disk_find(data, n, f.needle, f.start), f.want) << f.needle << "@" << f.start;
    EXPECT_EQ(disk_at(data, n, "abc", 6), 1);
    EXPECT_EQ(disk_at(data, n, "abcd", 6), 0);  // would run past the end
    EXPECT_EQ(disk_at(data, n, "ab", n + 1), 0);

    // This is 32-bit FNV-1a except that bytes from 0x80 up are sign-extended before the xor. Plain
    // ASCII paths hash the same either way, so only the last two rows catch a switch to unsigned
    // bytes.
    struct Hash {
        std::string path;
        uint32_t want;
    } hashes[] = {
        {"", 2166136261u},
        {"a", 3826002220u},
        {"\xe9", 3958606660u},             // 0xE9 taken as -23: 0xFFFFFFE9 is mixed in
        {"plan \xc3\xa9.pdf", 96455194u},  // not 204989466, the unsigned-byte value
    };
    for (const Hash& h : hashes) EXPECT_EQ(disk_path_hash(h.path), h.want) << h.path;
}

// The cache doubles while it is in use: every earlier entry is still found, at the same place.
TEST(DiskPath, BasenameCacheSurvivesDoubling) {
    // The returned addresses are kept, because callers may hold the reference while the cache
    // grows. The vector moves its strings as it grows, so a later hit has to come from the path's
    // text, not from where the caller's string lies.
    std::vector<std::string> paths;
    std::vector<const std::string*> names;
    for (int i = 0; i < 4; i++) {
        paths.push_back("C:\\plans\\sheet " + std::to_string(i) + ".pdf\\");
        names.push_back(&disk_basename(paths.back()));
    }
    // The slot count is taken as found, because the cache is global and earlier tests in the same
    // process may have put entries in it.
    size_t slots = g_bn_slots.size();
    ASSERT_GE(slots, (size_t)DISK_BN_START_SLOTS);
    // Each path is new, though the base names repeat every seven, so each call adds an entry. The
    // cap ends the loop if the table never grows, and the size check below then fails instead of
    // the test hanging.
    for (int i = 4; g_bn_slots.size() == slots && i < 100000; i++) {
        paths.push_back("/p/" + std::to_string(i) + "/name" + std::to_string(i % 7));
        names.push_back(&disk_basename(paths.back()));
    }
    EXPECT_EQ(g_bn_slots.size(), 2 * slots);
    EXPECT_EQ(g_bn_slot_hashes.size(), 2 * slots);
    EXPECT_EQ(g_bn_cache_paths.size() * 2, slots);  // doubled when entries × 2 reached the slots
    // Looking up the known paths again must leave this count unchanged.
    size_t entries = g_bn_cache_paths.size();
    for (size_t i = 0; i < paths.size(); i++) {
        const std::string& again = disk_basename(paths[i]);
        EXPECT_EQ(&again, names[i]) << paths[i];  // a hit, not a new entry
        EXPECT_EQ(again, disk_basename_raw(paths[i]));
    }
    EXPECT_EQ(g_bn_cache_paths.size(), entries);
    EXPECT_EQ(*names[0], "sheet 0.pdf");
}

// The intern table is global and stays half full after this test, so a later test in the same
// process can't expect new slices to be shared.
TEST(DiskText, InternSharesUntilHalfFull) {
    const char data[] = "door,window,door,wall\0x";
    // The source has a comma after "door", yet the result ends there: it is a NUL-terminated copy,
    // not a pointer into the data.
    const char* door = disk_intern_slice(data, 0, 4);
    EXPECT_STREQ(door, "door");
    // EXPECT_EQ on two char pointers compares addresses, which is the point here: equal slices
    // share one copy.
    EXPECT_EQ(disk_intern_slice(data, 12, 4), door);
    EXPECT_NE(disk_intern_slice(data, 5, 6), door);
    // The length counts, not the first NUL, so the six bytes w, a, l, l, NUL, x survive. They are
    // compared as a sized string because STREQ would stop after "wall".
    EXPECT_EQ(std::string(disk_intern_slice(data, 17, 6), 6), std::string("wall\0x", 6));
    EXPECT_EQ(disk_intern_slice(data, 0, -1), nullptr);
    // Fill the table to half; then a new slice is a copy each time, an old one is still shared.
    for (int i = 0; g_intern_n * 2 < DISK_INTERN_SLOTS && i < 100000; i++) {
        std::string s = "k" + std::to_string(i);
        disk_intern_slice(s.c_str(), 0, (int)s.size());
    }
    // From here on different pointers no longer prove different texts: two requests for "fresh"
    // give two addresses and leave the count alone. Code that compares interned pointers must
    // allow for that.
    int filled = g_intern_n;
    const char* a = disk_intern_slice("fresh", 0, 5);
    const char* b = disk_intern_slice("fresh", 0, 5);
    EXPECT_STREQ(a, "fresh");
    EXPECT_STREQ(b, "fresh");
    EXPECT_NE(a, b);
    EXPECT_EQ(g_intern_n, filled);
    EXPECT_EQ(disk_intern_slice(data, 12, 4), door);
}

TEST(DiskFile, ReadWriteAndReplace) {
    TempDir tmp;
    std::string missing = tmp.path + "/missing.txt";
    // A missing file reads as an empty text, so the result alone can't tell it from an empty file.
    EXPECT_EQ(disk_read_file(missing.c_str()), "");
    EXPECT_EQ(disk_read_file_reuse(missing.c_str()), "");
    EXPECT_EQ(disk_read_file(""), "");

    std::string path = tmp.path + "/a.csv", bytes("x,y\n\0\xff", 6);
    // The result is the number of bytes written, or -1 on failure. The data holds a NUL and 0xFF,
    // so a text-style write would show up as a wrong count or content.
    EXPECT_EQ(disk_write_file(path.c_str(), bytes), 6);
    EXPECT_EQ(disk_read_file(path.c_str()), bytes);
    // The reference is into a shared buffer: a caller that needs the text beyond the next call
    // must copy it, as the read of the missing file empties r1 too.
    const std::string& r1 = disk_read_file_reuse(path.c_str());
    EXPECT_EQ(r1, bytes);
    EXPECT_EQ(&disk_read_file_reuse(missing.c_str()), &r1);  // one buffer, overwritten
    EXPECT_EQ(r1, "");
    EXPECT_EQ(disk_read_file_main(path.c_str()), bytes);

    // Replacing keeps the permissions, leaves no temporary behind and never touches a user's
    // own "<name>.tmp".
    chmod(path.c_str(), 0640);
    std::string users_tmp = tmp.put("a.csv.tmp", "mine");
    EXPECT_EQ(disk_write_file(path.c_str(), "second"), 6);
    EXPECT_EQ(disk_read_file(path.c_str()), "second");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(disk_read_file(users_tmp.c_str()), "mine");
    // An exact listing, so a temporary left behind by the replace would appear as a third entry.
    EXPECT_EQ(disk_list_dir(tmp.path.c_str()), (Strings{path, users_tmp}));

    // A link is written through: it stays a link to the replaced file.
    std::string link = tmp.path + "/link.csv";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    EXPECT_EQ(disk_write_file(link.c_str(), "third"), 5);
    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(disk_read_file(path.c_str()), "third");

    // A name as long as a name may be still gets written.
    std::string longest = tmp.path + "/" + std::string(251, 'n') + ".csv";
    // The name is 251 + 4 = 255 bytes, so a temporary named by adding a suffix to the full name
    // would be too long to create.
    EXPECT_EQ(disk_write_file(longest.c_str(), "long"), 4);
    EXPECT_EQ(disk_read_file(longest.c_str()), "long");
    EXPECT_EQ(disk_write_file((tmp.path + "/no/such/dir/x.txt").c_str(), "x"), -1);
    EXPECT_EQ(disk_write_file(tmp.path.c_str(), "x"), -1);  // a folder is not replaced
    EXPECT_EQ(disk_write_file("", "x"), -1);
    EXPECT_EQ(disk_mkdir_p((tmp.path + "/m/n").c_str()), 0);
    EXPECT_EQ(disk_mkdir_p((tmp.path + "/m/n").c_str()), 0);  // existing is fine
    EXPECT_EQ(disk_mkdir_p((path + "/sub").c_str()), -1);     // under a file
    EXPECT_EQ(disk_mkdir_p(path.c_str()), -1);                // a file is no folder
    // The single-level call follows the same rule: an existing folder counts as success, an
    // existing file as failure.
    EXPECT_EQ(zemui_mkdir((tmp.path + "/m").c_str()), 0);
    EXPECT_EQ(zemui_mkdir(path.c_str()), -1);
}

TEST(DiskFile, TemporariesOfEndedWritersAreRemoved) {
    TempDir tmp;
    // A process that has ended: its pid is free until reused.
    pid_t gone = fork();
    // _exit skips the exit handlers and the flushing of output buffers that the child copied from
    // the test program.
    if (gone == 0) _exit(0);
    // Until it is waited for, an ended child remains as a zombie and its pid still counts as
    // existing, so the "dead" rows would look alive.
    waitpid(gone, nullptr, 0);
    std::string dead = std::to_string(gone), live = std::to_string(getppid()),
                self = std::to_string(getpid());
    // A name qualifies when it ends in the mark, a pid, a dash, a number and ".part", and that pid
    // no longer runs. The parent's pid stands for another live writer, the test's own for this
    // process.
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"12.txt.vemora-" + dead + "-3.part", true},
        {"a.vemora-b.txt.vemora-" + dead + "-0.part", true},  // the last mark counts
        {"12.txt.vemora-" + live + "-3.part", false},         // its writer is still running
        {"12.txt.vemora-" + self + "-3.part", false},
        {"12.txt.vemora-" + dead + "-3.part.txt", false},  // not ours
        {"12.txt.vemora-" + dead + ".part", false},
        {"notes.part", false},
        {"12.txt", false},
    };
    for (const auto& c : cases) tmp.put(c.name, "x");
    mkdir((tmp.path + "/d.vemora-" + dead + "-1.part").c_str(), 0700);  // a folder stays
    // The result counts removed files: the two rows marked true. The folder with a matching name
    // is not among them.
    EXPECT_EQ(zemui_remove_stale_temporaries(tmp.path.c_str()), 2);
    for (const auto& c : cases)
        EXPECT_EQ(access((tmp.path + "/" + c.name).c_str(), F_OK) != 0, c.removed) << c.name;
    EXPECT_EQ(zemui_remove_stale_temporaries((tmp.path + "/missing").c_str()), 0);
}

TEST(DiskFile, ListingIsSortedBytewise) {
    TempDir tmp;
    // The accented name starts with byte 0xC3 and must sort last; comparing as signed chars would
    // put it first. "B" (0x42) comes before "a" (0x61), so case is not folded.
    for (const char* name : {"b.pdf", "a.pdf", "B.pdf", "\xc3\xa9t\xc3\xa9.pdf", "a.pdf.bak", " lead"})
        tmp.put(name, "x");
    mkdir((tmp.path + "/docs").c_str(), 0700);
    Strings want;
    for (const char* name :
         {" lead", "B.pdf", "a.pdf", "a.pdf.bak", "b.pdf", "docs", "\xc3\xa9t\xc3\xa9.pdf"})
        want.push_back(tmp.path + "/" + name);
    EXPECT_EQ(disk_list_dir(tmp.path.c_str()), want);
    EXPECT_EQ(disk_list_dir((tmp.path + "/").c_str()), want);  // no doubled separator
    EXPECT_EQ(disk_list_dir((tmp.path + "/missing").c_str()), Strings{});
    EXPECT_EQ(disk_list_dir((tmp.path + "/a.pdf").c_str()), Strings{});  // a file lists nothing
    EXPECT_EQ(disk_list_dir((tmp.path + "/docs").c_str()), Strings{});

    // The raw listing has every name once, "." and ".." among them.
    Strings raw;
    ZemuiDir* it = disk_dir_open_c(tmp.path.c_str());
    ASSERT_NE(it, nullptr);
    // An empty name marks the end of the listing, not a null pointer, so the loop tests the first
    // character.
    for (const char* name; *(name = disk_dir_next_c(it));) raw.push_back(name);
    disk_dir_close_c(it);
    EXPECT_EQ(raw.size(), want.size() + 2);
    EXPECT_NE(std::find(raw.begin(), raw.end(), ".."), raw.end());
    EXPECT_EQ(disk_dir_open_c((tmp.path + "/missing").c_str()), nullptr);
    // A run of slashes names the root folder, which exists, so the null here comes from the path's
    // length.
    EXPECT_EQ(disk_dir_open_c(std::string(ZEMUI_DIR_PATH_MAX + 1, '/').c_str()), nullptr);
}

TEST(DiskFile, FactsAndRename) {
    TempDir tmp;
    std::string file = tmp.put("plan.pdf", std::string(1234, 'p'));
    std::string missing = tmp.path + "/gone.pdf";
    // Access and modification time are both set to a fixed second, so the expected value doesn't
    // depend on when the test runs.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    struct Case {
        std::string path;
        int mtime, size;
    } cases[] = {
        {file, 1000000000, 1234},
        {missing, -1, -1},
        {tmp.path + std::string("\0/plan.pdf", 10), -1, -1},  // a NUL names no file
        {"", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(disk_is_dir(c.path), 0);
        EXPECT_EQ(disk_file_mtime(c.path), c.mtime);
        EXPECT_EQ(disk_file_size(c.path), c.size);
        // The C forms would see the path end at the NUL and report on the temporary folder itself,
        // so this row applies only to the std::string forms.
        if (c.path.find('\0') != std::string::npos) continue;
        EXPECT_EQ(disk_is_dir_c(c.path.c_str()), 0);
        EXPECT_EQ(disk_file_mtime_c(c.path.c_str()), c.mtime);
        EXPECT_EQ(disk_file_size_c(c.path.c_str()), c.size);
    }
    EXPECT_EQ(disk_is_dir(tmp.path), 1);
    EXPECT_EQ(disk_is_dir_c(tmp.path.c_str()), 1);
    EXPECT_EQ(disk_is_dir(tmp.path + std::string("\0", 1)), 0);
    // A time before 1970 still reads as "there".
    times[0].tv_sec = times[1].tv_sec = -100;
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // Since -1 means "no such file", a time of -100 is raised to 0.
    EXPECT_EQ(disk_file_mtime(file), 0);

    std::string other = tmp.put("other.pdf", "old");
    EXPECT_EQ(disk_rename_c(file.c_str(), other.c_str()), 0);  // replaces
    EXPECT_EQ(disk_file_size(other), 1234);
    EXPECT_EQ(disk_file_size(file), -1);
    // A failed rename must leave the target alone: its size is still the 1234 bytes moved in
    // above.
    EXPECT_EQ(disk_rename_c(missing.c_str(), other.c_str()), -1);
    EXPECT_EQ(disk_file_size(other), 1234);
}

}  // namespace
