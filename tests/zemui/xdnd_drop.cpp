// zemui_xdnd_drop: drops files on an X window the way a file manager does (the XDND protocol), so
// the window test can check real drops. No packaged tool sends one.
//
//   zemui_xdnd_drop WINDOW_ID ROOT_X ROOT_Y FILE...
//
// Exit 0 when the target accepted the drop and said it finished; 2 when it refused, 3 when it
// did not answer within 5 s, 1 on bad arguments or no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <ctype.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <time.h>

static Display* g_dpy;
static Window g_src, g_target;

static Atom atom(const char* name) { return XInternAtom(g_dpy, name, False); }

static void send_client(Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = g_dpy;
    ev.xclient.window = g_target;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    long l[5] = {l0, l1, l2, l3, l4};
    for (int i = 0; i < 5; i++) ev.xclient.data.l[i] = l[i];
    XSendEvent(g_dpy, g_target, False, NoEventMask, &ev);
    XFlush(g_dpy);
}

static double now_s(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

// Waits for the next event, at most until deadline; 0 on timeout.
static int next_event(XEvent* ev, double deadline) {
    while (!XPending(g_dpy)) {
        double left = deadline - now_s();
        if (left <= 0) return 0;
        struct pollfd pfd = {ConnectionNumber(g_dpy), POLLIN, 0};
        poll(&pfd, 1, (int)(left * 1000) + 1);
    }
    XNextEvent(g_dpy, ev);
    return 1;
}

static std::string uri_list(int n, char** files) {
    std::string out;
    for (int i = 0; i < n; i++) {
        char abs[4096];
        const char* path = realpath(files[i], abs) ? abs : files[i];
        out += "file://";
        for (const char* p = path; *p; p++) {
            unsigned char c = (unsigned char)*p;
            if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
                out += (char)c;
            } else {
                char esc[4];
                snprintf(esc, sizeof esc, "%%%02X", c);
                out += esc;
            }
        }
        out += "\r\n";
    }
    return out;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: %s WINDOW_ID ROOT_X ROOT_Y FILE...\n", argv[0]);
        return 1;
    }
    g_dpy = XOpenDisplay(nullptr);
    if (!g_dpy) {
        fprintf(stderr, "xdnd_drop: no display\n");
        return 1;
    }
    g_target = (Window)strtoul(argv[1], nullptr, 0);
    long x = atol(argv[2]), y = atol(argv[3]);
    std::string data = uri_list(argc - 4, argv + 4);
    Window root = DefaultRootWindow(g_dpy);
    g_src = XCreateSimpleWindow(g_dpy, root, 0, 0, 1, 1, 0, 0, 0);
    Atom aware = atom("XdndAware"), selection = atom("XdndSelection"), uri = atom("text/uri-list");
    Atom copy = atom("XdndActionCopy");

    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* prop = nullptr;
    long version = 0;
    if (XGetWindowProperty(g_dpy, g_target, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                           &prop) == Success &&
        prop && count == 1) {
        version = (long)*(Atom*)prop;
    }
    if (prop) XFree(prop);
    if (version < 1) {
        fprintf(stderr, "xdnd_drop: target is not XdndAware\n");
        return 2;
    }
    if (version > 5) version = 5;

    XSetSelectionOwner(g_dpy, selection, g_src, CurrentTime);
    send_client(atom("XdndEnter"), (long)g_src, version << 24, (long)uri, 0, 0);
    send_client(atom("XdndPosition"), (long)g_src, 0, x << 16 | y, CurrentTime, (long)copy);

    double deadline = now_s() + 5;
    int dropped = 0;
    XEvent ev;
    while (next_event(&ev, deadline)) {
        if (ev.type == ClientMessage && ev.xclient.message_type == atom("XdndStatus")) {
            if (dropped) continue;
            if (!(ev.xclient.data.l[1] & 1)) {
                send_client(atom("XdndLeave"), (long)g_src, 0, 0, 0, 0);
                fprintf(stderr, "xdnd_drop: target refused the drop\n");
                return 2;
            }
            send_client(atom("XdndDrop"), (long)g_src, 0, CurrentTime, 0, 0);
            dropped = 1;
        } else if (ev.type == SelectionRequest) {
            XSelectionRequestEvent& req = ev.xselectionrequest;
            XEvent reply = {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = g_dpy;
            reply.xselection.requestor = req.requestor;
            reply.xselection.selection = req.selection;
            reply.xselection.target = req.target;
            reply.xselection.time = req.time;
            reply.xselection.property = None;
            if (req.target == uri) {
                Atom property = req.property != None ? req.property : req.target;
                XChangeProperty(g_dpy, req.requestor, property, uri, 8, PropModeReplace,
                                (const unsigned char*)data.data(), (int)data.size());
                reply.xselection.property = property;
            }
            XSendEvent(g_dpy, req.requestor, False, NoEventMask, &reply);
            XFlush(g_dpy);
        } else if (ev.type == ClientMessage && ev.xclient.message_type == atom("XdndFinished")) {
            return 0;
        }
    }
    fprintf(stderr, "xdnd_drop: no answer from the target\n");
    return 3;
}
