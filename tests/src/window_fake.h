#ifndef TESTS_WINDOW_FAKE_H
#define TESTS_WINDOW_FAKE_H

// A stand-in for the platform's window operations (move, resize, minimise, zoom) that records
// what the window chrome asked for.
struct FakeWindow {
    int resize_edge = 0;  // the edge of the last resize started, 0 = none
    int resizes = 0, drags = 0, minimizes = 0, zoom_toggles = 0;
    int zoomed = 0, live_resize = 0;
    int press_x = 0, press_y = 0;  // where this frame's press happened
    unsigned consumed = 0;         // press bits taken out of the platform's input
    int double_click = 0;          // the next title-bar press is a double click
};

extern FakeWindow g_win;

#endif
