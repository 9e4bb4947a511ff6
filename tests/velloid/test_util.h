#ifndef TESTS_VELLOID_UTIL_H
#define TESTS_VELLOID_UTIL_H

#include <chrono>
#include <thread>

#include "pdf_fixture.h"
#include "velloid.h"

// Writes a one-page fixture document and makes its page current; false when that fails.
inline bool load_fixture_page(const std::string& name, const FixturePage& page) {
    std::string path = fixture_write(name, fixture_pdf({page}));
    return velloid_open(path.c_str()) == 1 && velloid_load_page(0) == 0;
}

// Waits until the worker has nothing queued or running (see the page_stats tool).
inline void wait_worker_idle(int page, int count) {
    int probe = page + 1 < count ? page + 1 : page - 1;
    if (probe < 0) return;
    for (int i = 0; i < 20000 && velloid_prebuild(probe) == 1; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

#endif
