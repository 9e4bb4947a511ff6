// Page cache: cached reloads, neighbour queueing, eviction order, prebuild failures, close.
#include <gtest/gtest.h>

#include <set>
#include <sys/resource.h>
#include <unistd.h>

#include "page_cache.h"
#include "pdf_fixture.h"
#include "state.h"
#include "test_util.h"

static std::string text_page(const char* s) {
    return std::string("BT /F1 24 Tf 72 700 Td (") + s + ") Tj ET";
}

static std::string doc_of(int n, int brokenPage = -1) {
    std::vector<FixturePage> pages(n);
    for (int i = 0; i < n; i++) {
        pages[i].content = text_page(("Page " + std::to_string(i)).c_str());
        pages[i].broken = i == brokenPage;
    }
    return fixture_pdf(pages);
}

static std::set<int> cached_pages() {
    std::lock_guard<std::mutex> cl(cache().cacheLock);
    std::set<int> s;
    for (auto& kv : cache().pages) s.insert(kv.first);
    return s;
}

TEST(PageCache, CachedReloadReturnsTheSamePageWithoutRebuilding) {
    std::string path = fixture_write("three.pdf", doc_of(3));
    ASSERT_EQ(velloid_open(path.c_str()), 3);
    ASSERT_EQ(velloid_load_page(0), 0);
    const char* stats0 = velloid_stats();
    wait_worker_idle(0, 3);
    ASSERT_EQ(velloid_load_page(1), 0);
    EXPECT_NE(velloid_stats(), stats0);
    ASSERT_EQ(velloid_load_page(0), 0);
    EXPECT_EQ(velloid_stats(), stats0);  // the very same built record
    velloid_close();
}

TEST(PageCache, LoadingAPageQueuesItsMissingNeighbours) {
    struct Case {
        int load;
        std::set<int> cached;
    } cases[] = {{0, {0, 1}}, {4, {3, 4}}, {2, {1, 2, 3}}};
    std::string path = fixture_write("five.pdf", doc_of(5));
    for (const Case& c : cases) {
        ASSERT_EQ(velloid_open(path.c_str()), 5);
        ASSERT_EQ(velloid_load_page(c.load), 0);
        // Let the worker drain the neighbour queue without adding to it.
        for (int i = 0; i < 5000; i++) {
            bool idle;
            {
                std::lock_guard<std::mutex> cl(cache().cacheLock);
                idle = cache().queue.empty();
            }
            if (idle && cached_pages() == c.cached) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard<std::recursive_mutex> dl(cache().docLock);  // no build in flight
        EXPECT_EQ(cached_pages(), c.cached) << "load " << c.load;
    }
    velloid_close();
}

static BuiltRef fake_page(size_t bytes) {
    auto b = std::make_shared<Built>();
    b->curveBytes = bytes;
    return b;
}

TEST(PageCache, EvictionTakesTheFarthestPageAndTheLowerIndexOnATie) {
    const size_t MiB = 1 << 20;
    struct Case {
        const char* what;
        std::vector<int> pages;
        size_t bytesEach;
        int current;
        std::set<int> kept;
    } cases[] = {
        {"nine pages, current last", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"nine pages, tie", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"bytes over 256 MiB", {0, 1, 2, 3}, 100 * MiB, 0, {0, 1, 2}},
        {"bytes fit", {0, 1, 2}, 128 * MiB, 1, {0, 1, 2}},
        {"current never evicted", {5}, 1024 * MiB, 5, {5}},
        {"the current page does not count", {0, 5}, 200 * MiB, 5, {0, 5}},
    };
    for (const Case& c : cases) {
        PageCache pc;
        for (int p : c.pages) pc.pages[p] = fake_page(c.bytesEach);
        pc.current = c.current;
        cache_evict_locked(pc);
        std::set<int> kept;
        for (auto& kv : pc.pages) kept.insert(kv.first);
        EXPECT_EQ(kept, c.kept) << c.what;
    }
}

TEST(PageCache, NineLoadedPagesLeaveEightCached) {
    std::string path = fixture_write("nine.pdf", doc_of(9));
    ASSERT_EQ(velloid_open(path.c_str()), 9);
    for (int p = 0; p < 9; p++) {
        ASSERT_EQ(velloid_load_page(p), 0);
        wait_worker_idle(p, 9);
    }
    std::lock_guard<std::recursive_mutex> dl(cache().docLock);
    EXPECT_EQ(cached_pages(), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    velloid_close();
}

TEST(PageCache, PrebuildReportsAWorkerFailureOnce) {
    std::string path = fixture_write("broken1.pdf", doc_of(3, 1));
    int n = velloid_open(path.c_str());
    ASSERT_EQ(n, 3);
    int r = 1;
    for (int i = 0; i < 10000 && r == 1; i++) {
        r = velloid_prebuild(1);
        if (r == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(r, -1);
    EXPECT_EQ(velloid_prebuild(1), 1);  // queued anew
    velloid_close();
}

TEST(PageCache, AFailedLoadLeavesTheCurrentPageAlone) {
    std::string path = fixture_write("broken2.pdf", doc_of(3, 2));
    ASSERT_EQ(velloid_open(path.c_str()), 3);
    ASSERT_EQ(velloid_load_page(0), 0);
    const char* stats = velloid_stats();
    float w = velloid_page_width();
    EXPECT_EQ(velloid_load_page(2), -2);
    EXPECT_EQ(velloid_stats(), stats);
    EXPECT_EQ(velloid_page_width(), w);
    velloid_close();
}

TEST(PageCache, RetainedPageOutlivesClose) {
    std::string path = fixture_write("one.pdf", doc_of(1));
    ASSERT_EQ(velloid_open(path.c_str()), 1);
    ASSERT_EQ(velloid_load_page(0), 0);
    VelloidPage* h = velloid_page_retain();
    ASSERT_NE(h, nullptr);
    const Built* b = h->page.get();
    velloid_close();
    EXPECT_FALSE(b->stats.empty());  // still alive through the handle
    velloid_page_release(h);
    velloid_page_release(nullptr);
}

TEST(PageCache, EverythingIsEmptyAfterClose) {
    std::string path = fixture_write("closed.pdf", doc_of(2));
    ASSERT_EQ(velloid_open(path.c_str()), 2);
    ASSERT_EQ(velloid_load_page(0), 0);
    velloid_close();
    int n = -1, w = -1, h = -1;
    EXPECT_EQ(velloid_load_page(0), -1);
    EXPECT_EQ(velloid_prebuild(0), -1);
    EXPECT_EQ(velloid_page_width(), 0.0f);
    EXPECT_EQ(velloid_page_height(), 0.0f);
    EXPECT_EQ(velloid_curve_texture(&w, &h), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(velloid_band_texture(&w, &h), nullptr);
    EXPECT_EQ(velloid_instances(&n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(velloid_lines(&n), nullptr);
    EXPECT_EQ(velloid_line_groups(&n), nullptr);
    EXPECT_EQ(velloid_merged(&n), nullptr);
    EXPECT_EQ(velloid_corners(&n), nullptr);
    EXPECT_EQ(velloid_image_count(), 0);
    VelloidImage img;
    EXPECT_EQ(velloid_image(0, &img), 0);
    float x, y;
    EXPECT_EQ(velloid_snap(0, 0, 1e9f, &x, &y), 0);
    EXPECT_STREQ(velloid_stats(), "");
    EXPECT_EQ(velloid_page_retain(), nullptr);
    EXPECT_EQ(velloid_texture_log2_width(), 13);
}

#if !defined(VEMORA_ASAN) && !defined(VEMORA_TSAN)
// Memory running out in the middle of a page build is a failed load, not the end of the program:
// nothing thrown inside the library crosses its C interface. The build runs in a child process
// with its address space capped just above what is already mapped; the big A1 plan cannot be
// built within that. (The sanitizers reserve more address space than any such cap.)
static int load_with_capped_memory(const std::string& plan) {
    if (velloid_open(plan.c_str()) < 1) return 3;
    FILE* statm = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (!statm || fscanf(statm, "%lu", &pages) != 1) return 4;
    rlim_t bytes = pages * 4096ul + (64ul << 20);
    struct rlimit cap;
    cap.rlim_cur = cap.rlim_max = bytes;
    setrlimit(RLIMIT_AS, &cap);
    return velloid_load_page(0) == -2 ? 0 : 5;
}

TEST(PageCache, RunningOutOfMemoryIsAFailedLoad) {
    std::string plan = std::string(VEMORA_CORPUS_DIR) + "/arch_floorplans_A1_autocad2017.pdf";
    // A fresh process: memory mapped by earlier tests' threads would leave room under the cap.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(load_with_capped_memory(plan)), ::testing::ExitedWithCode(0), "failed");
}
#endif

// Close and reopen while the worker is still building neighbours, loading and prebuilding in
// between: every build that was under way finishes or is dropped, none outlives its document,
// and the sanitizer builds watch every access.
TEST(PageCache, CloseWhileTheWorkerBuilds) {
    std::string paper = std::string(VEMORA_CORPUS_DIR) + "/text_heavy_paper_14p.pdf";
    std::string small = fixture_write("five.pdf", doc_of(5));
    for (int round = 0; round < 12; round++) {
        const std::string& path = round % 3 == 2 ? small : paper;
        int n = velloid_open(path.c_str());
        ASSERT_GT(n, 0);
        int p = round % n;
        ASSERT_EQ(velloid_load_page(p), 0);  // queues its neighbours
        velloid_prebuild((p + 2) % n);
        if (round % 2) {
            ASSERT_EQ(velloid_load_page((p + 1) % n), 0);
        }
        VelloidPage* kept = round % 4 == 0 ? velloid_page_retain() : nullptr;
        velloid_close();
        velloid_page_release(kept);
        EXPECT_EQ(velloid_load_page(0), -1);
    }
    ASSERT_EQ(velloid_open(small.c_str()), 5);
    ASSERT_EQ(velloid_load_page(4), 0);
    wait_worker_idle(4, 5);
    EXPECT_EQ(cached_pages(), (std::set<int>{3, 4}));
    velloid_close();
}

// Waits until the worker holds the document lock building page p, or has built it; true for the
// first (the lock was busy when looked at).
static bool wait_worker_building(int p) {
    for (int i = 0; i < 20000; i++) {
        if (!velloid_pdfium_lock(2)) return true;
        velloid_pdfium_lock(0);
        {
            std::lock_guard<std::mutex> cl(cache().cacheLock);
            if (cache().pages.count(p)) return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// A close never waits for PDFium: with the lock held elsewhere (as a build stuck inside PDFium
// holds it) it returns at once, the document reads as closed, and the holder closes the PDFium
// document when it lets go.
TEST(PageCache, CloseDoesNotWaitForTheDocumentLock) {
    std::string path = fixture_write("held.pdf", doc_of(3));
    ASSERT_EQ(velloid_open(path.c_str()), 3);
    ASSERT_EQ(velloid_load_page(0), 0);
    wait_worker_idle(0, 3);
    std::mutex m;
    std::condition_variable cv;
    bool held = false, closed = false, closedWhileHeld = false;
    std::thread holder([&] {
        velloid_pdfium_lock(1);
        std::unique_lock<std::mutex> lk(m);
        held = true;
        cv.notify_all();
        cv.wait_for(lk, std::chrono::seconds(60), [&] { return closed; });
        closedWhileHeld = closed;
        lk.unlock();
        velloid_pdfium_lock(0);
    });
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return held; });
    }
    velloid_close();
    {
        std::lock_guard<std::mutex> lk(m);
        closed = true;
    }
    cv.notify_all();
    EXPECT_EQ(velloid_load_page(0), -1);
    EXPECT_EQ(velloid_prebuild(1), -1);
    EXPECT_STREQ(velloid_stats(), "");
    holder.join();
    EXPECT_TRUE(closedWhileHeld);
    std::lock_guard<std::recursive_mutex> dl(cache().docLock);
    EXPECT_EQ(lib().doc, nullptr);
    EXPECT_FALSE(lib().closePending);
}

// A build that was under way when its document closed is dropped when it returns, not kept in
// the cache until the next open (a hostile page's records can take gigabytes), and the worker
// closes the PDFium document it was holding up.
TEST(PageCache, ABuildThatOutlivesItsDocumentIsDropped) {
    std::string paper = std::string(VEMORA_CORPUS_DIR) + "/text_heavy_paper_14p.pdf";
    int caught = 0;
    for (int round = 0; round < 6; round++) {
        ASSERT_EQ(velloid_open(paper.c_str()), 14);
        ASSERT_EQ(velloid_load_page(0), 0);  // the worker builds page 1 next
        bool building = wait_worker_building(1);
        caught += building;
        velloid_close();
        velloid_pdfium_lock(1);  // the build has returned
        EXPECT_TRUE(cached_pages().empty()) << "round " << round;
        velloid_pdfium_lock(0);
        if (building) {
            // The worker finishes the close after its build; the release above may have done it.
            for (int i = 0; i < 5000 && lib().closePending; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::lock_guard<std::recursive_mutex> dl(cache().docLock);
            EXPECT_EQ(lib().doc, nullptr) << "round " << round;
        }
    }
    EXPECT_GT(caught, 0);  // the build was caught under way at least once
}
