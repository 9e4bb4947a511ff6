// Trace log and UI-stall watchdog, both switched on by VEMORA_POPEN_LOG.
//
// The log is opened and closed per line so that a line survives whatever happens to the process
// next. The watchdog thread never ends; it only reads atomics and the fixed path buffer, never
// objects that static destructors free at exit.
#include "zem.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <thread>
#include <time.h>
#include <unistd.h>

int (*g_inflight_hook)(uint32_t tid, char* buf, int cap);

static char g_tlog_path[4096];
static int g_tlog_state = -1;  // -1 not read yet, 0 off, 1 on
static int64_t g_process_start_ms = -1;

static void tlog_config(void) {
    if (g_tlog_state >= 0) return;
    const char* p = getenv("VEMORA_POPEN_LOG");
    g_tlog_state = p && *p && strlen(p) < sizeof g_tlog_path;
    if (g_tlog_state) snprintf(g_tlog_path, sizeof g_tlog_path, "%s", p);
}

int zem_tlog_enabled(void) {
    tlog_config();
    return g_tlog_state;
}

// Process age counts from the kernel's record of when the process started (field 22 of
// /proc/self/stat, clock ticks since boot), so time spent before main() is included.
static int64_t process_start_ms(void) {
    if (g_process_start_ms >= 0) return g_process_start_ms;
    int64_t start_ms = 0;
    FILE* f = fopen("/proc/self/stat", "r");
    if (f) {
        char buf[1024];
        size_t n = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        buf[n] = 0;
        // The command name may contain spaces; fields are counted after its closing parenthesis.
        const char* p = strrchr(buf, ')');
        unsigned long long ticks = 0;
        if (p && sscanf(p + 2,
                        "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d "
                        "%*d %llu",
                        &ticks) == 1)
            start_ms = (int64_t)(ticks * 1000ULL / (unsigned long long)sysconf(_SC_CLK_TCK));
    }
    g_process_start_ms = start_ms;
    return start_ms;
}

static int64_t boot_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void zem_tlog(const char* fmt, ...) {
    if (!zem_tlog_enabled()) return;
    int64_t start = process_start_ms();
    FILE* f = fopen(g_tlog_path, "a");
    if (!f) return;
    fprintf(f, "%lu age=%llums ", (unsigned long)zem_tick_ms(), (unsigned long long)(boot_ms() - start));
    va_list ap;
    va_start(ap, fmt);
    vfprintf(f, fmt, ap);
    va_end(ap);
    fputc('\n', f);
    fclose(f);
}

static void watchdog_main(void) {
    int stalled = 0;
    uint32_t stall_start = 0, last_report = 0;
    static char list[1400];
    for (;;) {
        zem_sleep_us(100000);
        uint32_t now = zem_tick_ms(), beat = g_ui_beat.load(std::memory_order_relaxed);
        if (now - beat <= 300) {
            if (stalled) zem_tlog("UI recovered after %lums", (unsigned long)(now - stall_start));
            stalled = 0;
            continue;
        }
        if (!stalled) {
            stalled = 1;
            stall_start = beat;
            last_report = now - 1000;
        }
        if (now - last_report < 1000) continue;
        last_report = now;
        int n = g_inflight_hook ? g_inflight_hook(g_ui_tid, list, (int)sizeof list) : 0;
        zem_tlog("UI STALL %lums, in-flight shell-outs: %s", (unsigned long)(now - stall_start),
                 n > 0 ? list : "(none -- stalled outside popen)");
    }
}

void zem_watchdog_start(void) {
    if (!zem_tlog_enabled()) return;
    process_start_ms();
    std::thread(watchdog_main).detach();
}
