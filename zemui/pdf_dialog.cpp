// Where a document comes from besides the home screen: the command line or VEMORA_PDF at start,
// a file dropped on the window, and the open dialog (a dialog program run as a child).
#include "pdf_internal.h"
#include "zem_dialog.h"
#include "zem.h"

#include <stdio.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

enum { PDF_PATH_BUF = 4096 };

static char g_startup_path[PDF_PATH_BUF];
static char g_taken_path[PDF_PATH_BUF];
static char g_dialog_path[ZEM_DIALOG_ANSWER_MAX];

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
    const char* path = pdf_startup_from_args(args, n);
    // Tabs, recent files and measurement files know a document by its path: the command line's
    // spelling ("../plans/a.pdf") is made the one a drop or the open dialog gives for the same file.
    char canonical[PATH_MAX];
    if (path[0] && realpath(path, canonical) && strlen(canonical) < sizeof g_startup_path)
        strcpy(g_startup_path, canonical);
    return g_startup_path;
}

// A file chosen in a dialog that ran without blocking the frames, waiting to be taken.
static ZemDialogJob g_open_job;

const char* zemui_pdf_take_opened(void) {
    snprintf(g_taken_path, sizeof g_taken_path, "%s", g_dropped_pdf);
    g_dropped_pdf[0] = 0;
    if (!g_taken_path[0]) zem_dialog_job_take(&g_open_job, g_taken_path, sizeof g_taken_path);
    return g_taken_path;
}

// [SECTION] Open dialog -------------------------------------------------------------------------

// GTK patterns are case-sensitive, so both spellings of the extension are listed; "*" is the
// pattern that matches every file name here.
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
static const ZemDialogArgs OPEN_PDF_ARGS = {ZENITY_ARGS, KDIALOG_ARGS};

static void open_dialog_into(char* out, size_t cap) {
    struct stat st;
    // A name that is no file means "nothing", like a cancel.
    if (zem_dialog_run(&OPEN_PDF_ARGS, out, cap) != 0 || stat(out, &st) != 0 || !S_ISREG(st.st_mode))
        out[0] = 0;
}

const char* zemui_pdf_open_dialog(void) {
    open_dialog_into(g_dialog_path, sizeof g_dialog_path);
    return g_dialog_path;
}

int zemui_pdf_open_dialog_start(void) { return zem_dialog_job_start(&g_open_job, open_dialog_into); }

int zemui_pdf_open_dialog_running(void) { return g_open_job.running.load(); }
