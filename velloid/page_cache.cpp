// The page cache: built pages by index, the neighbour queue and the detached worker that builds
// ahead of the client, and eviction by distance from the current page.
#include <cstdlib>
#include <thread>

#include "document.h"
#include "guard.h"
#include "page_build.h"
#include "page_cache.h"
#include "state.h"

static const size_t CACHE_MAX_BYTES = 268435456;  // 256 MiB
static const size_t CACHE_MAX_PAGES = 8;

// Evicts pages (never the current one) until the rest fits. Cache lock held.
void cache_evict_locked(PageCache& c) {
    for (;;) {
        size_t sum = 0;
        int pick = -1, pickDist = -1;
        for (auto& [idx, page] : c.pages) {
            if (idx == c.current) continue;
            sum += page->bytes();
            int dist = std::abs(idx - c.current);
            if (dist > pickDist) {  // map order is ascending, so ties keep the lower index
                pickDist = dist;
                pick = idx;
            }
        }
        if (pick < 0) return;
        if (sum <= CACHE_MAX_BYTES && c.pages.size() <= CACHE_MAX_PAGES) return;
        c.pages.erase(pick);
    }
}

BuiltRef cache_get_page(int p, int generation) {
    PageCache& c = cache();
    {
        std::lock_guard<std::mutex> cl(c.cacheLock);
        auto it = c.pages.find(p);
        if (it != c.pages.end()) return it->second;
    }
    std::lock_guard<std::recursive_mutex> dl(c.docLock);
    {
        std::lock_guard<std::mutex> cl(c.cacheLock);
        if (generation != c.generation) return nullptr;
        auto it = c.pages.find(p);
        if (it != c.pages.end()) return it->second;
    }
    BuiltRef built = page_build(p);
    if (!built) return nullptr;
    std::lock_guard<std::mutex> cl(c.cacheLock);
    // The close does not wait for a build: one that outlived its document is dropped now rather
    // than held in the cache until the next open.
    if (generation != c.generation) return nullptr;
    c.pages[p] = built;
    cache_evict_locked(c);
    return built;
}

static void worker_main() {
    PageCache& c = cache();
    for (;;) {
        int p, gen;
        {
            std::unique_lock<std::mutex> cl(c.cacheLock);
            c.wake.wait(cl, [&] { return !c.queue.empty(); });
            p = c.queue.front();
            c.queue.pop_front();
            gen = c.generation;
        }
        BuiltRef r =
            velloid_guard("background page build", BuiltRef(), [&] { return cache_get_page(p, gen); });
        lib_finish_close(true);  // the client closed the document while this build ran
        std::lock_guard<std::mutex> cl(c.cacheLock);
        if (!r && gen == c.generation) c.failedMarker = p;
    }
}

void cache_start_worker_locked() {
    PageCache& c = cache();
    if (c.workerStarted) return;
    // Without a worker the pages are still built on demand: a failed thread start only loses the
    // building ahead, and the next request tries again.
    c.workerStarted = velloid_guard("worker start", false, [] {
        std::thread(worker_main).detach();
        return true;
    });
}

static int load_page(int p) {
    LibState& L = lib();
    PageCache& c = cache();
    // The page count changes only in open and close, on the client's side: reading it without
    // the document lock keeps a cached load from waiting for a worker build.
    if (p < 0 || p >= L.pageCount) return -1;
    int gen, count = L.pageCount;
    {
        std::lock_guard<std::mutex> cl(c.cacheLock);
        gen = c.generation;
        c.current = p;
    }
    BuiltRef page = cache_get_page(p, gen);
    if (!page) return -2;
    L.cur = page;
    std::lock_guard<std::mutex> cl(c.cacheLock);
    c.queue.clear();
    if (p + 1 < count && !c.pages.count(p + 1)) c.queue.push_back(p + 1);
    if (p > 0 && !c.pages.count(p - 1)) c.queue.push_back(p - 1);
    cache_start_worker_locked();
    c.wake.notify_one();
    return 0;
}

static int prebuild(int p) {
    LibState& L = lib();
    PageCache& c = cache();
    if (p < 0 || p >= L.pageCount) return -1;
    std::lock_guard<std::mutex> cl(c.cacheLock);
    if (c.pages.count(p)) {
        c.prebuildMarker = -1;
        return 0;
    }
    if (p == c.failedMarker) {
        c.failedMarker = -1;
        c.prebuildMarker = -1;
        return -1;
    }
    if (p != c.prebuildMarker) {
        c.prebuildMarker = p;
        c.current = p;
        c.queue.clear();
        c.queue.push_back(p);
        cache_start_worker_locked();
        c.wake.notify_one();
    }
    return 1;
}

VELLOID_API int velloid_load_page(int p) {
    return velloid_guard("page load", -2, [&] { return load_page(p); });
}

VELLOID_API int velloid_prebuild(int p) {
    return velloid_guard("prebuild", -1, [&] { return prebuild(p); });
}
