// The exception barrier of the library's C interface and of its worker. Inside, the atlas
// reports errors with exceptions and containers throw when memory runs out; nothing thrown may
// cross into the program, which would end it. Every export that allocates or builds runs its body
// through velloid_guard and answers its failure code instead.
#ifndef VELLOID_GUARD_H
#define VELLOID_GUARD_H

#include <cstdio>
#include <exception>

// f(), or `failed` with "[velloid] <what> failed: <reason>" on standard error when it throws.
template <class F, class R>
R velloid_guard(const char* what, R failed, F f) {
    try {
        return f();
    } catch (const std::exception& e) {
        fprintf(stderr, "[velloid] %s failed: %s\n", what, e.what());
    } catch (...) {
        fprintf(stderr, "[velloid] %s failed\n", what);
    }
    return failed;
}

#endif
