// Clocks, sleeping and process figures.
#include "zem.h"

#include <stdio.h>
#include <time.h>
#include <unistd.h>

int64_t zemui_now_us(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

uint32_t zem_tick_ms(void) { return (uint32_t)(zemui_now_us() / 1000); }

void zem_sleep_us(int64_t us) {
    if (us <= 0) return;
    struct timespec ts = {(time_t)(us / 1000000), (long)(us % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0) {}
}

int64_t zemui_now_epoch_s(void) { return (int64_t)time(nullptr); }

uint64_t zemui_rss_bytes(void) {
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    int n = fscanf(f, "%llu %llu", &size, &resident);
    fclose(f);
    if (n != 2) return 0;
    return (uint64_t)resident * (uint64_t)sysconf(_SC_PAGESIZE);
}

// The shared application code lays out its chrome by the Windows rules on this platform too.
int zemui_platform_is_win32(void) { return 1; }

const char* zemui_fmt_local_time(int64_t t) {
    static char text[32];
    text[0] = 0;
    time_t tt = (time_t)t;
    struct tm local;
    // A year too large for the text gives an empty text, not a partial one.
    if ((int64_t)tt != t || !localtime_r(&tt, &local) ||
        !strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local))
        text[0] = 0;
    return text;
}
