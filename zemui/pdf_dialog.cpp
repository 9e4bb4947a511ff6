// Where a document comes from besides the home screen: the command line or VEMORA_PDF at start,
// a file dropped on the window, and the open dialog (a dialog program run as a child).
#include "pdf_internal.h"
#include "zem_spawn.h"
#include "zem.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <thread>

enum { PDF_PATH_BUF = 4096 };

static char g_startup_path[PDF_PATH_BUF];
static char g_taken_path[PDF_PATH_BUF];
static char g_dialog_path[PDF_PATH_BUF];

static int ends_pdf(const char* s, size_t len) { return len > 4 && strncasecmp(s + len - 4, ".pdf", 4) == 0; }

const char* pdf_startup_from_args(const char* args, size_t n) {
    g_startup_path[0] = 0;
    size_t at = strnlen(args, n) + 1;  // the program itself is not a document
    while (at < n) {
        const char* arg = args + at;
        size_t len = strnlen(arg, n - at);
        if (ends_pdf(arg, len) && len < sizeof g_startup_path) {
            memcpy(g_startup_path, arg, len);
            g_startup_path[len] = 0;
            return g_startup_path;
        }
        at += len + 1;
    }
    const char* env = getenv("VEMORA_PDF");
    if (env && strlen(env) < sizeof g_startup_path) strcpy(g_startup_path, env);
    return g_startup_path;
}

// The arguments come from /proc/self/cmdline so that no caller has to keep argv.
const char* zemui_pdf_startup_path(void) {
    static char args[65536];
    size_t n = 0;
    FILE* f = fopen("/proc/self/cmdline", "rb");
    if (f) {
        n = fread(args, 1, sizeof args - 1, f);
        fclose(f);
    }
    args[n] = 0;
    return pdf_startup_from_args(args, n);
}

// A file chosen in a dialog that ran without blocking the frames, waiting to be taken.
static std::mutex g_chosen_lock;
static char g_chosen_path[PDF_PATH_BUF];
static std::atomic<int> g_dialog_running;

const char* zemui_pdf_take_opened(void) {
    snprintf(g_taken_path, sizeof g_taken_path, "%s", g_dropped_pdf);
    g_dropped_pdf[0] = 0;
    if (!g_taken_path[0]) {
        std::lock_guard<std::mutex> hold(g_chosen_lock);
        snprintf(g_taken_path, sizeof g_taken_path, "%s", g_chosen_path);
        g_chosen_path[0] = 0;
    }
    return g_taken_path;
}

// [SECTION] Open dialog -------------------------------------------------------------------------

// Argument lists per dialog program. GTK patterns are case-sensitive, so both spellings of the
// extension are listed; "*" is the pattern that matches every file name here.
static const char* const ZENITY_ARGS[] = {
    "--file-selection",
    "--file-filter=PDF drawings (*.pdf) | *.pdf *.PDF",
    "--file-filter=All files | *",
    nullptr,
};
static const char* const KDIALOG_ARGS[] = {
    "--getopenfilename",
    ":vemora",
    "*.pdf *.PDF|PDF drawings (*.pdf)\n*|All files",
    nullptr,
};

const char* zemui_pdf_open_dialog(void) {
    g_dialog_path[0] = 0;
    static const struct {
        const char* name;
        const char* const* args;
    } programs[] = {{"zenity", ZENITY_ARGS}, {"yad", ZENITY_ARGS}, {"kdialog", KDIALOG_ARGS}};
    char exe[1024];
    for (const auto& p : programs) {
        if (zem_find_program(p.name, exe, sizeof exe) != 0) continue;
        const char* argv[8] = {exe};
        for (int i = 0; p.args[i]; i++) argv[i + 1] = p.args[i];
        int truncated = 0;
        int code = zem_spawn_capture(argv, g_dialog_path, sizeof g_dialog_path, &truncated);
        size_t len = strlen(g_dialog_path);
        while (len && (g_dialog_path[len - 1] == '\n' || g_dialog_path[len - 1] == '\r'))
            g_dialog_path[--len] = 0;
        struct stat st;
        // Cancel, a failed start, a cut-off answer or a name that is no file all mean "nothing".
        if (code != 0 || truncated || stat(g_dialog_path, &st) != 0 || !S_ISREG(st.st_mode))
            g_dialog_path[0] = 0;
        break;
    }
    return g_dialog_path;
}

int zemui_pdf_open_dialog_start(void) {
    char exe[1024];
    if (zem_find_program("zenity", exe, sizeof exe) != 0 && zem_find_program("yad", exe, sizeof exe) != 0 &&
        zem_find_program("kdialog", exe, sizeof exe) != 0)
        return 0;
    if (g_dialog_running.exchange(1)) return -1;
    // The dialog is another process: waiting for it on its own thread keeps frames coming (the
    // window repaints, the stall watchdog stays quiet) while the user chooses.
    try {
        std::thread([] {
            const char* chosen = zemui_pdf_open_dialog();
            {
                std::lock_guard<std::mutex> hold(g_chosen_lock);
                snprintf(g_chosen_path, sizeof g_chosen_path, "%s", chosen);
            }
            g_dialog_running.store(0);
            zemui_invalidate();
        }).detach();
    } catch (...) {
        g_dialog_running.store(0);
        return 0;
    }
    return 1;
}

int zemui_pdf_open_dialog_running(void) { return g_dialog_running.load(); }
