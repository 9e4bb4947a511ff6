// Opening documents: page counts, page sizes under rotation, file rules, the statistics line.
#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "pdf_fixture.h"
#include "test_util.h"

TEST(Open, FailuresReturnMinusOneAndLeaveTheLibraryClosed) {
    std::string empty = fixture_write("empty.pdf", "");
    std::string junk = fixture_write("junk.pdf", "this is not a PDF file at all\n");
    // No file is created under this name. Its last part runs past 2100 bytes, while common file
    // systems limit one name to 255, so the open itself has to fail.
    std::string longPath = fixture_dir() + "/" + std::string(2100, 'a') + ".pdf";
    std::string dir = fixture_dir();
    // A FIFO named like a drawing: refused at once, never waited on for a writer.
    std::string fifo = fixture_dir() + "/pipe.pdf";
    // mkfifo fails when the name already exists. That can happen if fixture_dir fell back to the
    // working directory and an earlier run left its pipe there.
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // These pointers borrow from the strings above, which therefore have to stay alive and
    // unchanged until the loop ends.
    const char* cases[] = {"/nonexistent/none.pdf", empty.c_str(), junk.c_str(),
                           longPath.c_str(),        dir.c_str(),   fifo.c_str()};
    for (const char* path : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(velloid_open(path), -1) << path;
        std::string err = testing::internal::GetCapturedStderr();
        // With a start position of 0, rfind can match only at index 0, so this checks that the
        // message begins with the prefix.
        EXPECT_EQ(err.rfind("[velloid] cannot open ", 0), 0u) << err;
        // Loading a page has to fail as well, which shows that the failed open left no document
        // behind.
        EXPECT_EQ(velloid_load_page(0), -1);
    }
}

TEST(Open, DisplayedPageSizeFollowsTheRotation) {
    struct Case {
        int rotate;
        float w, h;
    } cases[] = {{0, 300, 500}, {90, 500, 300}, {180, 300, 500}, {270, 500, 300}};
    for (const Case& c : cases) {
        FixturePage p;
        p.w = 300, p.h = 500, p.rotate = c.rotate;
        p.content = "BT /F1 12 Tf 10 10 Td (x) Tj ET";
        ASSERT_TRUE(load_fixture_page("rot.pdf", p));
        EXPECT_EQ(velloid_page_width(), c.w) << c.rotate;
        EXPECT_EQ(velloid_page_height(), c.h) << c.rotate;
        velloid_close();
    }
}

TEST(Open, StatisticsLineHasItsFixedFormat) {
    FixturePage p;
    p.content = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET";
    ASSERT_TRUE(load_fixture_page("stats.pdf", p));
    std::string s = velloid_stats();
    // regex_match has to consume the whole string, so a field added at either end fails too.
    // Timings and the instance total may be any number; the other counts are literal, with 5
    // glyphs for the five letters of Hello.
    EXPECT_TRUE(std::regex_match(
        s, std::regex("\\d+ instances \\+ 0 lines \\(0 fills, 0 strokes, 5 glyphs\\); 0 images, "
                      "skipped: 0 shadings; 0 even-odd fills drawn nonzero; clip paths 0 exact, 0 by "
                      "box; 0 strips; ms: load\\+text \\d+, "
                      "walk \\d+, atlas \\d+, insts \\d+; left out: 0 over budget, 0 beyond numbers")))
        << s;
    EXPECT_LE(s.size(), 255u);
    velloid_close();
}
