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
