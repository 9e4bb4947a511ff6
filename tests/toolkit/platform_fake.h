#ifndef TESTS_TOOLKIT_PLATFORM_FAKE_H
#define TESTS_TOOLKIT_PLATFORM_FAKE_H

// A stand-in for the platform's drawing operations that records each call as one line of text
// ("rect 1 2 3 4", "fill 0x0a0b0c", "clip 0 0 10 10", "text 5 6 hello", ...). Text is 6 points a
// byte wide and 14 points high; the platform draws no icon of its own, so the toolkit's fallback
// shapes show up as lines and rectangles.
#include <string>
#include <vector>

extern std::vector<std::string> g_fake_calls;
const int FAKE_CHAR_W = 6, FAKE_LINE_H = 14;

// The recorded calls that start with the prefix.
std::vector<std::string> fake_calls(const std::string& prefix);

#endif
