// Clipboard text through SDL on a private X server: the size limit and its flag, round trips, and
// exchange with another program (xclip) in both directions.
#include "zemui.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

struct Video {
    Video() {
        // A missing display fails the test: a clipboard that was never reached has not passed.
        EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    ~Video() { SDL_Quit(); }
};

TEST(Clipboard, WithoutTheVideoSubsystemNothingHappens) {
    EXPECT_EQ(zemui_set_clipboard("x"), 0);
    EXPECT_STREQ(zemui_get_clipboard(), "");
    EXPECT_EQ(zemui_clipboard_truncated(), 0);
}

TEST(Clipboard, LimitAndRoundTrips) {
    Video video;
    struct Case {
        const char* what;
        std::string text, want;
        int truncated;
    } cases[] = {
        {"short", "Length\t12.5 ft", "Length\t12.5 ft", 0},
        {"20,000 characters are refused whole", std::string(20000, 'x'), "", 1},
        {"UTF-8",
         "Fl\xc3\xa4"
         "che \xe2\x9c\x93",
         "Fl\xc3\xa4"
         "che \xe2\x9c\x93",
         0},
        {"16,383 bytes and the terminator fit", std::string(16383, 'a'), std::string(16383, 'a'), 0},
        {"one byte more does not", std::string(16384, 'a'), "", 1},
        {"a four-byte character ending at the limit", std::string(16379, 'b') + "\xf0\x9f\x93\x90",
         std::string(16379, 'b') + "\xf0\x9f\x93\x90", 0},
        {"an empty text clears", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(zemui_set_clipboard(c.text.c_str()), 1) << SDL_GetError();
        std::string got = zemui_get_clipboard();
        EXPECT_EQ(got.size(), c.want.size());
        EXPECT_TRUE(got == c.want);
        EXPECT_EQ(zemui_clipboard_truncated(), c.truncated);
    }
}

// Another program owns the selection, then reads ours: what a paste into a spreadsheet does.
TEST(Clipboard, ExchangeWithAnotherProgram) {
    Video video;
    ASSERT_EQ(system("printf 'from xclip\\t1' | xclip -selection clipboard -i >/dev/null 2>&1"), 0);
    // xclip takes the selection from a background copy of itself, after its first copy has
    // ended: wait until the server has seen it.
    std::string theirs;
    for (int i = 0; i < 500 && theirs.empty(); i++) {
        theirs = zemui_get_clipboard();
        if (theirs.empty()) SDL_Delay(10);
    }
    EXPECT_EQ(theirs, "from xclip\t1");

    ASSERT_EQ(zemui_set_clipboard("Area\t41.0 sq ft"), 1);
    // Our window answers the other program's request only while events are pumped.
    std::string got;
    std::atomic<int> done{0};
    std::thread reader([&] {
        FILE* p = popen("timeout 10 xclip -selection clipboard -o 2>/dev/null", "r");
        char buf[256];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) got.append(buf, n);
        if (p) pclose(p);
        done = 1;
    });
    for (int i = 0; i < 2000 && !done; i++) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    reader.join();
    EXPECT_EQ(got, "Area\t41.0 sq ft");
}

}  // namespace
