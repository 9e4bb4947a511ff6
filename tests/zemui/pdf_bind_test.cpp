// Binding and back-end choice: which library ends up serving a document, what is said on the way,
// and the page-load codes of both back ends.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pdf_test_util.h"
#include "zem.h"
#include "zem_spawn.h"
#include "zemui.h"

static std::string three_pages() {
    static std::string path =
        fixture_write("three.pdf", fixture_pdf({vector_page(), vector_page(), vector_page()}));
    return path;
}

TEST(PdfMuldiv, Table) {
    struct Case {
        int a, b, c, want;
    } cases[] = {
        {2000000000, 2, 1, 2147483647},    // clamped above
        {-2000000000, 2, 1, -2147483647},  // clamped below, never INT_MIN
        {INT_MIN, 1, 1, -2147483647},
        {5, 7, 0, 0},   // division by zero
        {7, 3, 2, 10},  // truncation toward zero
        {-7, 3, 2, -10},
        {1000000, 1000000, 1000000, 1000000},  // the product needs 64 bits
        {2147483647, 2147483647, 2147483647, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zemui_pdf_muldiv(c.a, c.b, c.c), c.want) << c.a << " " << c.b << " " << c.c;
}

// Which back end serves the document and what standard error says, per library folder.
TEST(PdfBind, BackEndChoiceTable) {
    ASSERT_EQ(pdfw_init(), 1);
    char empty_tmpl[] = "/tmp/pdf_nolib_XXXXXX";
    std::string empty = mkdtemp(empty_tmpl);
    struct Case {
        const char* name;
        std::string dir;
        const char* cpu_env;
        int slug_ok, gpu;
        const char* says;
    } cases[] = {
        {"library absent", empty, nullptr, 0, 0, ""},
        {"export missing", fake_velloid_dir("missing_export"), nullptr, 0, 0, ""},
        {"library cannot open", fake_velloid_dir("open_fails"), nullptr, 1, 0,
         "pdf: GPU back end could not open the file, using CPU\n"},
        {"CPU forced", test_exe_dir(), "1", 0, 0, ""},
        {"library present", test_exe_dir(), nullptr, 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cpu_env) setenv("ZEMUI_PDF_CPU", c.cpu_env, 1);
        EXPECT_EQ(pdfw_bind_library(c.dir.c_str()), c.slug_ok);
        unsetenv("ZEMUI_PDF_CPU");
        testing::internal::CaptureStderr();
        EXPECT_EQ(zemui_pdf_open(three_pages().c_str()), 3);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.says);
        EXPECT_EQ(pdfw_gpu_active(), c.gpu);
        zemui_pdf_close();
    }
    rmdir(empty.c_str());
}

// Without PDFium nothing opens and the one line says so. Run in a copy of this program placed
// where no libpdfium.so can be found (the binding happens once per process).
TEST(PdfBind, NoPdfiumMeansNoDocument) {
    if (getenv("PDF_TEST_NO_PDFIUM")) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(zemui_pdf_open(three_pages().c_str()), 0);
        EXPECT_EQ(pdfw_init(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "pdf: libpdfium.so not found\n");
        return;
    }
    char tmpl[] = "/tmp/pdf_nopdfium_XXXXXX";
    std::string dir = mkdtemp(tmpl), copy = dir + "/zemui_pdf_tests";
    std::string cmd = "cp /proc/" + std::to_string(getpid()) + "/exe " + copy;
    ASSERT_EQ(system(cmd.c_str()), 0);
    setenv("PDF_TEST_NO_PDFIUM", "1", 1);
    const char* argv[] = {copy.c_str(), "--gtest_filter=PdfBind.NoPdfiumMeansNoDocument", nullptr};
    char out[8192];
    int code = zem_spawn_capture(argv, out, sizeof out, nullptr);
    unsetenv("PDF_TEST_NO_PDFIUM");
    unlink(copy.c_str());
    rmdir(dir.c_str());
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(strstr(out, "[  PASSED  ] 1 test"), nullptr) << out;
}

TEST(PdfBind, LoadPageCodes) {
    bind_cpu();
    zemui_pdf_close();
    EXPECT_EQ(zemui_pdf_load_page(0), 1);  // no document
    ASSERT_EQ(zemui_pdf_open(three_pages().c_str()), 3);
    EXPECT_EQ(zemui_pdf_load_page(3), 2);
    EXPECT_EQ(zemui_pdf_load_page(-1), 2);
    int gen = pdfw_gen();
    EXPECT_EQ(zemui_pdf_load_page(2), 0);
    EXPECT_NE(pdfw_gen(), gen);
    EXPECT_EQ(zemui_pdf_page_w(), 612000);
    EXPECT_EQ(zemui_pdf_page_h(), 792000);
    EXPECT_EQ(zemui_pdf_prebuild(2), 0);  // the page shown is ready
    EXPECT_STREQ(zemui_pdf_stats(), "");
    zemui_pdf_close();
    EXPECT_EQ(zemui_pdf_page_w(), 0);
}

TEST(PdfBind, UnreadableFileIsNamed) {
    bind_cpu();
    testing::internal::CaptureStderr();
    EXPECT_EQ(zemui_pdf_open("/nonexistent/drawing.pdf"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pdf: cannot read /nonexistent/drawing.pdf\n");
    EXPECT_EQ(zemui_pdf_open(""), 0);
    EXPECT_EQ(zemui_pdf_open(nullptr), 0);
}

// Without a GL context the vector upload fails: the page still loads, through PDFium.
TEST(PdfBind, FailedUploadFallsBackToTiles) {
    bind_vector();
    ASSERT_EQ(zemui_pdf_open(three_pages().c_str()), 3);
    ASSERT_EQ(pdfw_gpu_active(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(zemui_pdf_load_page(1), 0);
    std::string said = testing::internal::GetCapturedStderr();
    // The code depends on what is missing without a context; the line's form does not.
    int code = -1;
    ASSERT_EQ(sscanf(said.c_str(), "pdf: GPU upload failed (%d)", &code), 1) << said;
    EXPECT_EQ(said, "pdf: GPU upload failed (" + std::to_string(code) + "), falling back to CPU\n");
    EXPECT_TRUE(code >= 1 && code <= 4) << code;
    EXPECT_EQ(pdfw_gpu_active(), 0);
    EXPECT_EQ(zemui_pdf_page_w(), 612000);
    EXPECT_GT(pdfw_page_w(), 0);
    // The next document goes to the library again and the fallback one is closed.
    int gen = pdfw_gen();
    ASSERT_EQ(zemui_pdf_open(three_pages().c_str()), 3);
    EXPECT_EQ(pdfw_gpu_active(), 1);
    EXPECT_EQ(pdfw_page_w(), 0);
    EXPECT_NE(pdfw_gen(), gen);
    zemui_pdf_close();
}

// The file disappears between opening and the failed upload: nothing is left to fall back to.
TEST(PdfBind, FallbackReopenFailureIsThree) {
    bind_vector();
    std::string path = fixture_write("vanishing.pdf", fixture_pdf({vector_page()}));
    ASSERT_EQ(zemui_pdf_open(path.c_str()), 1);
    unlink(path.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(zemui_pdf_load_page(0), 3);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("pdf: cannot read " + path + "\n"), std::string::npos) << said;
    EXPECT_EQ(pdfw_gpu_active(), 0);
}

// A file that cannot be shown leaves the document being viewed open and current, in either back
// end; a FIFO named like a drawing is refused at once instead of blocking the UI thread.
TEST(PdfBind, FailedOpenKeepsTheCurrentDocument) {
    std::string fifo = fixture_write("pipe.pdf", "") + ".fifo.pdf";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string broken = fixture_write("broken.pdf", "%PDF-1.4\nnot a drawing\n");
    std::string corpus = VEMORA_CORPUS_DIR;
    const char* bad[] = {broken.c_str(), fifo.c_str(), "/nonexistent/x.pdf",
                         "(corpus)/broken_fuzzed_no_pages.pdf", "(corpus)/broken_xref_stream_bad_W.pdf"};
    for (int vector = 0; vector < 2; vector++) {
        if (vector)
            bind_vector();
        else
            bind_cpu();
        ASSERT_EQ(zemui_pdf_open(three_pages().c_str()), 3);
        ASSERT_EQ(zemui_pdf_load_page(2), 0);
        int active = pdfw_gpu_active();
        for (const char* b : bad) {
            std::string path = b;
            if (path.rfind("(corpus)", 0) == 0) path = corpus + path.substr(8);
            SCOPED_TRACE(path + (vector ? " (vector)" : " (fallback)"));
            testing::internal::CaptureStderr();
            EXPECT_EQ(zemui_pdf_open(path.c_str()), 0);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(pdfw_gpu_active(), active);
            EXPECT_EQ(zemui_pdf_page_w(), 612000);
            EXPECT_EQ(zemui_pdf_load_page(1), 0);
        }
        zemui_pdf_close();
    }
    unlink(fifo.c_str());
}

// While PDFium is held by the library's worker the UI thread's calls return at once: an open runs
// on its thread (the shown document stays until the new one was read), snapping and the fallback's
// in-frame render do without PDFium, and a close drops the open in flight. One lock serves both:
// the client's probe waits for the library's build.
TEST(PdfBind, AStuckBuildHoldsNoCallOfTheUiThread) {
    bind_vector();
    ASSERT_NE(g_vl.pdfium_lock, nullptr);
    ASSERT_EQ(zemui_pdf_open(three_pages().c_str()), 3);
    std::string other = fixture_write("other.pdf", fixture_pdf({vector_page(), vector_page()}));
    {
        HeldPdfium stuck(1);
        ASSERT_EQ(zemui_pdf_open_start(other.c_str()), 1);
        EXPECT_EQ(zemui_pdf_open_start(other.c_str()), -1);  // one at a time
        for (int frame = 0; frame < 20; frame++) {
            ASSERT_EQ(zemui_pdf_open_poll(), ZEMUI_PDF_OPENING);
            zem_sleep_us(1000);
        }
        EXPECT_EQ(pdfw_gpu_active(), 1);  // still the document shown
        zemui_pdf_close();
        EXPECT_EQ(pdfw_gpu_active(), 0);
        EXPECT_EQ(stuck.end(), 1);
    }
    int r;
    while ((r = zemui_pdf_open_poll()) == ZEMUI_PDF_OPENING) zem_sleep_us(1000);
    EXPECT_EQ(r, ZEMUI_PDF_OPEN_NONE);  // dropped by the close
    EXPECT_EQ(pdfw_gpu_active(), 0);

    // The fallback's page: the frame's render and snapping give up instead of waiting.
    ASSERT_EQ(cpu_open(three_pages().c_str()), 3);
    ASSERT_EQ(cpu_load_page(0), 0);
    std::vector<uint8_t> px(64 * 64 * 4);
    {
        HeldPdfium stuck(1);
        EXPECT_EQ(pdfw_render(px.data(), 64, 0, 0, 64, 64, 612, 792, pdfw_gen(), 0), -1);
        int sx, sy;
        EXPECT_EQ(cpu_snap(100000, 100000, 1000000, &sx, &sy), 0);
        EXPECT_EQ(stuck.end(), 1);
    }
    EXPECT_EQ(pdfw_render(px.data(), 64, 0, 0, 64, 64, 612, 792, pdfw_gen(), 0), 1);
    cpu_close();

    // An open started while held ends once the lock is free, with the new document served.
    {
        HeldPdfium stuck(1);
        ASSERT_EQ(zemui_pdf_open_start(other.c_str()), 1);
        EXPECT_EQ(zemui_pdf_open_poll(), ZEMUI_PDF_OPENING);
        EXPECT_EQ(stuck.end(), 1);
    }
    while ((r = zemui_pdf_open_poll()) == ZEMUI_PDF_OPENING) zem_sleep_us(1000);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(pdfw_gpu_active(), 1);
    zemui_pdf_close();
}

TEST(PdfBind, LineModeFollowsEnvironment) {
    bind_vector();
    struct Case {
        const char* env;
        bool lines;
    } cases[] = {{nullptr, true}, {"0", false}, {"1", true}, {"off", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        if (c.env)
            setenv("ZEMUI_PDF_LINES", c.env, 1);
        else
            unsetenv("ZEMUI_PDF_LINES");
        ASSERT_EQ(zemui_pdf_open(three_pages().c_str()), 3);
        ASSERT_EQ(g_vl.load_page(0), 0);
        int n = 0;
        g_vl.lines(&n);
        EXPECT_EQ(n > 0, c.lines);
        zemui_pdf_close();
    }
    unsetenv("ZEMUI_PDF_LINES");
}

TEST(PdfStartup, ArgumentsThenEnvironment) {
    const std::string too_long(4096, 'x');
    struct Case {
        std::vector<std::string> args;
        const char* env;
        const char* want;
    } cases[] = {
        {{"vemora", "-v", "plan.PDF", "b.pdf"}, nullptr, "plan.PDF"},
        {{"vemora", ".pdf"}, nullptr, ""},  // only the extension
        {{"vemora.pdf"}, nullptr, ""},      // the program itself
        {{"vemora", "x.pdfx"}, "/env/drawing.pdf", "/env/drawing.pdf"},
        {{"vemora", "/a/b.Pdf"}, "/env/drawing.pdf", "/a/b.Pdf"},
        {{"vemora"}, too_long.c_str(), ""},  // longer than 4095 bytes
    };
    for (const Case& c : cases) {
        std::string block;
        for (const std::string& a : c.args) block += a + '\0';
        if (c.env)
            setenv("VEMORA_PDF", c.env, 1);
        else
            unsetenv("VEMORA_PDF");
        EXPECT_STREQ(pdf_startup_from_args(block.data(), block.size()), c.want) << c.args.back();
    }
    setenv("VEMORA_PDF", "/env/x.pdf", 1);
    EXPECT_STREQ(zemui_pdf_startup_path(), "/env/x.pdf");  // the test has no .pdf argument
    unsetenv("VEMORA_PDF");
}

TEST(PdfStartup, DroppedFileIsTakenOnce) {
    snprintf(g_dropped_pdf, sizeof g_dropped_pdf, "/drop/plan.pdf");
    EXPECT_STREQ(zemui_pdf_take_opened(), "/drop/plan.pdf");
    EXPECT_STREQ(zemui_pdf_take_opened(), "");
}
