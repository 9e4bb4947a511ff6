#ifndef TESTS_PAINT_RECORDER_H
#define TESTS_PAINT_RECORDER_H

// A stand-in for the platform's drawing and font operations that records what is drawn. It
// provides what pageview_fake_client.cpp does not, so both link into one test.
#include <string>
#include <vector>

struct PaintCall {
    // 'f' filled rectangle, 'r' filled rounded rectangle, 'e' filled ellipse, 't' text, 's' stroked
    // rectangle, 'l' line (x, y to w, h), 'o' stroked ellipse, 'q' stroked rounded rectangle
    char op;
    int rgb, alpha;
    int x, y, w, h, r;
    std::string text;
    int font_size, font_variant;  // the font a text was drawn with
};

struct PaintRecorder {
    std::vector<PaintCall> calls;
    int font_size, font_variant;  // the active font
    std::vector<int> atlases;     // size * 4 + variant of every atlas built
    int hud_visible;
    // Pictures loaded: a picture is a ".ppm" file that exists (a ".png" name stands for its
    // ".ppm" twin), its slot the order of its first load, every one 362 x 512.
    std::vector<std::string> images;
    int view_w, view_h;
};

extern PaintRecorder g_paint;

// Forgets the calls; the only atlas and the active font are 13 regular; the overlay is hidden in a
// 1280 x 800 view.
void paint_reset(void);
// The stand-in's text width: half a point per byte and point of size, bold a point wider.
int paint_text_w(const char* text, int size, int variant);
// The recorded calls with one op.
std::vector<PaintCall> paint_calls(char op);

#endif
