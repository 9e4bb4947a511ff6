// The open dialog through a dialog program found on PATH (fake ones written here), and the child
// process helper under it.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pdf_internal.h"
#include "zem_spawn.h"

static std::string make_dir() {
    char tmpl[] = "/tmp/pdf_dialog_XXXXXX";
    return mkdtemp(tmpl);
}

static void write_script(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
}

static std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Each case puts its fake programs in a fresh folder that is the whole PATH.
TEST(PdfDialog, ProgramsAndAnswers) {
    std::string doc_dir = make_dir();
    std::string doc = doc_dir + "/plan with space.pdf";
    std::ofstream(doc) << "%PDF-1.7\n";
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    struct Case {
        const char* name;
        const char* zenity;  // script bodies; null = program absent
        const char* yad;
        std::string want;
    } cases[] = {
        {"chosen", "printf '%s\\n' \"$DOC\"\n", nullptr, doc},
        {"cancel", "exit 1\n", nullptr, ""},
        {"answer but failure code", "printf '%s\\n' \"$DOC\"; exit 5\n", nullptr, ""},
        {"no such file", "echo /nonexistent/x.pdf\n", nullptr, ""},
        {"a folder", "echo /tmp\n", nullptr, ""},
        {"zenity first", "printf '%s\\n' \"$DOC\"\n", "echo /tmp/other.pdf\n", doc},
        {"yad when no zenity", nullptr, "printf '%s\\n' \"$DOC\"\n", doc},
        {"no dialog program", nullptr, nullptr, ""},
    };
    setenv("DOC", doc.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bin = make_dir();
        if (c.zenity) write_script(bin + "/zenity", c.zenity);
        if (c.yad) write_script(bin + "/yad", c.yad);
        setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        if (!c.zenity && !c.yad) setenv("PATH", bin.c_str(), 1);
        EXPECT_EQ(zemui_pdf_open_dialog(), c.want);
        unlink((bin + "/zenity").c_str());
        unlink((bin + "/yad").c_str());
        rmdir(bin.c_str());
    }
    setenv("PATH", saved_path.c_str(), 1);
    unsetenv("DOC");
    unlink(doc.c_str());
    rmdir(doc_dir.c_str());
}

TEST(PdfDialog, ArgumentsReachTheProgramUnparsed) {
    std::string bin = make_dir();
    write_script(bin + "/zenity", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ARGS_OUT\"\n");
    std::string out = bin + "/args.txt";
    std::string saved_path = getenv("PATH");
    setenv("ARGS_OUT", out.c_str(), 1);
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_STREQ(zemui_pdf_open_dialog(), "");
    setenv("PATH", saved_path.c_str(), 1);
    unsetenv("ARGS_OUT");
    EXPECT_EQ(slurp(out),
              "--file-selection\n"
              "--file-filter=PDF drawings (*.pdf) | *.pdf *.PDF\n"
              "--file-filter=All files | *\n");
    unlink(out.c_str());
    unlink((bin + "/zenity").c_str());
    rmdir(bin.c_str());
}

TEST(PdfSpawn, ExitCodesAndOutput) {
    struct Case {
        std::vector<const char*> argv;
        size_t cap;
        int code, truncated;
        const char* out;
    } cases[] = {
        {{"/bin/sh", "-c", "printf 'a b'; exit 3"}, 64, 3, 0, "a b"},
        {{"/bin/sh", "-c", "printf 0123456789"}, 5, 0, 1, "0123"},
        {{"/bin/sh", "-c", "echo err >&2; kill -9 $$"}, 64, 128 + 9, 0, ""},
        {{"/nonexistent/program"}, 64, -1, 0, ""},
    };
    for (Case& c : cases) {
        c.argv.push_back(nullptr);
        std::vector<char> out(c.cap, 'x');
        int truncated = -1;
        EXPECT_EQ(zem_spawn_capture(c.argv.data(), out.data(), c.cap, &truncated), c.code) << c.argv[0];
        EXPECT_EQ(truncated, c.truncated);
        EXPECT_STREQ(out.data(), c.out);
    }
    // Much more output than the pipe holds: the child never blocks.
    std::vector<char> out(16);
    const char* big[] = {"/bin/sh", "-c", "head -c 1000000 /dev/zero | tr '\\0' y", nullptr};
    EXPECT_EQ(zem_spawn_capture(big, out.data(), out.size(), nullptr), 0);
    EXPECT_STREQ(out.data(), "yyyyyyyyyyyyyyy");
}

TEST(PdfSpawn, FindProgram) {
    char path[256];
    std::string saved = getenv("PATH");
    setenv("PATH", "/nonexistent::/bin", 1);
    EXPECT_EQ(zem_find_program("sh", path, sizeof path), 0);
    EXPECT_STREQ(path, "/bin/sh");
    EXPECT_EQ(zem_find_program("no-such-program-here", path, sizeof path), -1);
    EXPECT_EQ(zem_find_program("bin/sh", path, sizeof path), -1);  // names only
    // A relative entry that holds the program is passed over for a later absolute one, and alone
    // finds nothing: which file it names depends on the folder the program was started in.
    char here[1024];
    ASSERT_TRUE(getcwd(here, sizeof here));
    std::string dir = std::string(here) + "/rel_bin";
    mkdir(dir.c_str(), 0700);
    std::string fake = dir + "/sh";
    FILE* f = fopen(fake.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("#!/bin/sh\n", f);
    fclose(f);
    chmod(fake.c_str(), 0700);
    setenv("PATH", "rel_bin:/bin", 1);
    EXPECT_EQ(zem_find_program("sh", path, sizeof path), 0);
    EXPECT_STREQ(path, "/bin/sh");
    setenv("PATH", "rel_bin", 1);
    EXPECT_EQ(zem_find_program("sh", path, sizeof path), -1);
    unlink(fake.c_str());
    rmdir(dir.c_str());
    setenv("PATH", saved.c_str(), 1);
}

// The dialog runs while frames go on: starting it returns at once, a second start is refused
// while it is open, and the chosen file arrives through the same hand-over as a dropped file.
TEST(PdfDialog, RunsWithoutBlockingAndHandsOverTheChoice) {
    std::string doc_dir = make_dir();
    std::string doc = doc_dir + "/chosen.pdf";
    FILE* f = fopen(doc.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("%PDF-1.4\n", f);
    fclose(f);
    std::string bin = make_dir();
    std::string gate = bin + "/gate";
    write_script(bin + "/zenity", "while [ ! -e \"$GATE\" ]; do sleep 0.02; done; printf '%s\\n' \"$DOC\"\n");
    std::string saved_path = getenv("PATH");
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    setenv("DOC", doc.c_str(), 1);
    setenv("GATE", gate.c_str(), 1);
    EXPECT_STREQ(zemui_pdf_take_opened(), "");
    EXPECT_EQ(zemui_pdf_open_dialog_start(), 1);  // returns while the dialog waits for its gate
    EXPECT_EQ(zemui_pdf_open_dialog_running(), 1);
    EXPECT_EQ(zemui_pdf_open_dialog_start(), -1);
    EXPECT_STREQ(zemui_pdf_take_opened(), "");
    FILE* g = fopen(gate.c_str(), "w");
    ASSERT_TRUE(g);
    fclose(g);
    for (int i = 0; i < 500 && zemui_pdf_open_dialog_running(); i++) usleep(10000);
    EXPECT_EQ(zemui_pdf_open_dialog_running(), 0);
    EXPECT_EQ(std::string(zemui_pdf_take_opened()), doc);
    EXPECT_STREQ(zemui_pdf_take_opened(), "");  // taken once
    unlink((bin + "/zenity").c_str());
    setenv("PATH", bin.c_str(), 1);  // no dialog program at all
    EXPECT_EQ(zemui_pdf_open_dialog_start(), 0);
    setenv("PATH", saved_path.c_str(), 1);
    unsetenv("DOC");
    unsetenv("GATE");
    unlink(gate.c_str());
    unlink((bin + "/zenity").c_str());
    rmdir(bin.c_str());
    unlink(doc.c_str());
    rmdir(doc_dir.c_str());
}
