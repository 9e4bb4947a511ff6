// Crash handler: appends the signal, the time and a backtrace to crash.log, then lets the
// previous handler (the default, or a sanitizer's) end the process.
//
// The folder is $LOCALAPPDATA/Vemora, else $XDG_STATE_HOME/Vemora or ~/.local/state/Vemora; never
// a shared temporary folder, where another user could plant the file first. The path is worked
// out at install time so the handler itself only creates folders, formats and writes.
#include "zem.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static char g_crash_dir[1024];
static char g_crash_path[1100];
static const int k_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
static struct sigaction g_prev[sizeof k_signals / sizeof k_signals[0]];
static int g_installed;

static int crash_dir_config(void) {
    const char* local = getenv("LOCALAPPDATA");
    const char* state = getenv("XDG_STATE_HOME");
    const char* home = getenv("HOME");
    size_t ln = local ? strlen(local) : 0;
    int n;
    if (ln >= 1 && ln <= 243)
        n = snprintf(g_crash_dir, sizeof g_crash_dir, "%s", local);
    else if (state && state[0] == '/')
        n = snprintf(g_crash_dir, sizeof g_crash_dir, "%s", state);
    else if (home && home[0] == '/')
        n = snprintf(g_crash_dir, sizeof g_crash_dir, "%s/.local/state", home);
    else
        return 0;
    if (n <= 0 || n >= (int)sizeof g_crash_dir - 8) return 0;
    while (n > 1 && g_crash_dir[n - 1] == '/') g_crash_dir[--n] = 0;
    strcat(g_crash_dir, "/Vemora");
    snprintf(g_crash_path, sizeof g_crash_path, "%s/crash.log", g_crash_dir);
    return 1;
}

static void write_str(int fd, const char* s) {
    size_t n = strlen(s);
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= (size_t)w;
    }
}

static void zem_crash_filter(int sig, siginfo_t* info, void*) {
    zemui_mkdir_p(g_crash_dir);
    int fd = open(g_crash_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        char line[1400];
        time_t t = time(nullptr);
        struct tm tm;
        localtime_r(&t, &tm);
        snprintf(line, sizeof line, "---- %04d-%02d-%02d %02d:%02d:%02d  exception 0x%08lx at %p\n",
                 tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                 (unsigned long)sig, info ? info->si_addr : nullptr);
        write_str(fd, line);
        void* frames[48];
        int count = backtrace(frames, 48);
        for (int i = 0; i < count; i++) {
            Dl_info dl;
            const char* module = "?";
            unsigned long offset = (unsigned long)frames[i];
            if (dladdr(frames[i], &dl) && dl.dli_fname && dl.dli_fname[0]) {
                module = dl.dli_fname;
                offset = (unsigned long)((char*)frames[i] - (char*)dl.dli_fbase);
            }
            snprintf(line, sizeof line, "  #%u %p  %s+0x%lx\n", (unsigned)i, frames[i], module, offset);
            write_str(fd, line);
        }
        close(fd);
    }
    // Hand the signal back to whoever had it, so the process still ends (or the sanitizer reports).
    for (size_t i = 0; i < sizeof k_signals / sizeof k_signals[0]; i++)
        if (k_signals[i] == sig) sigaction(sig, &g_prev[i], nullptr);
    raise(sig);
}

void zem_crash_install(void) {
    if (g_installed || !crash_dir_config()) return;
    g_installed = 1;
    // The first backtrace() loads the unwinder, which allocates: do it now, not while crashing.
    void* warm[2];
    backtrace(warm, 2);
    tzset();
    // Its own stack, so a stack overflow can still be logged.
    static char alt_stack[64 * 1024];
    stack_t ss = {};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa = {};
    sa.sa_sigaction = zem_crash_filter;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < sizeof k_signals / sizeof k_signals[0]; i++)
        sigaction(k_signals[i], &sa, &g_prev[i]);
}
