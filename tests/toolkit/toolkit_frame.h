#ifndef TESTS_TOOLKIT_FRAME_H
#define TESTS_TOOLKIT_FRAME_H

// A context driven frame by frame as the program drives it: input set before the frame, widgets
// built inside a root window that fills a 400 x 300 view, frame end, then (on request) rendering
// into the recording stand-in. Frame texts live in one scratch scope for the whole test.
#include <memory>

#include "platform_fake.h"
#include "toolkit.h"
#include "zemui_scratch.h"

const Lid ROOT_UID = (Lid)0x100000000ull;
const int ROOT_OPTS = OPT_NO_TITLE | OPT_NO_RESIZE | OPT_NO_FRAME | OPT_NO_SCROLL;

struct TestUi {
    std::unique_ptr<Context> owned{new Context()};
    Context* c = owned.get();
    TestUi() {
        zemui_scratch_begin();
        Context_init(c);
        c->style.size_y = FAKE_LINE_H;
        g_fake_calls.clear();
    }
    ~TestUi() { zemui_scratch_end(); }
    // One frame: the builder runs inside the root window when `root` is set.
    template <class F>
    void frame(F build, bool root = true) {
        Context_begin_frame(c);
        if (root) {
            Context_set_container_rect(c, ROOT_UID, Rect{0, 0, 400, 300});
            if (Context_begin_window_ex(c, "Root", Rect{0, 0, 400, 300}, ROOT_OPTS, ROOT_UID)) {
                build();
                Context_end_window(c);
            }
        } else {
            build();
        }
        Context_end_frame(c);
    }
    void move(int x, int y) { c->mouse_x = x, c->mouse_y = y; }
    void press(int x, int y) {
        move(x, y);
        c->mouse_down |= MOUSE_LEFT;
        c->mouse_pressed |= MOUSE_LEFT;
    }
    void release() { c->mouse_down &= ~MOUSE_LEFT; }
    void render() {
        g_fake_calls.clear();
        render_commands(c);
    }
};

#endif
