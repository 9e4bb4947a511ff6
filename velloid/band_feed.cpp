#include "band_feed.h"

#include <new>

static void band_feed_add(BandFeed& f, Job& job) {
    try {
        f.atlas->addShape(job.key, std::move(job.info));
    } catch (const std::bad_alloc&) {
        std::lock_guard<std::mutex> l(f.lock);
        f.outOfMemory = true;
    } catch (...) {
        // refused (band header overflow, coordinates a half-float atlas cannot hold): left out
    }
}

static void band_feed_run(BandFeed* f) {
    for (;;) {
        Job job;
        // The next outline is usually microseconds away: waiting for it awake saves a sleep and
        // a wake-up per glyph, which on a virtual machine cost more than banding it.
        for (int spin = 0; spin < 4000; spin++) {
            {
                std::lock_guard<std::mutex> l(f->lock);
                if (f->closing || !f->jobs.empty()) break;
            }
            std::this_thread::yield();
        }
        {
            std::unique_lock<std::mutex> l(f->lock);
            f->wake.wait(l, [f] { return f->closing || !f->jobs.empty(); });
            if (f->jobs.empty()) return;  // closing, nothing left
            job = std::move(f->jobs.front());
            f->jobs.pop_front();
            f->banding++;
        }
        band_feed_add(*f, job);
        {
            std::lock_guard<std::mutex> l(f->lock);
            f->banding--;
        }
        f->idle.notify_all();
    }
}

void band_feed_start(BandFeed& f, slughorn::Atlas& a) {
    band_feed_finish(f);
    f.atlas = &a;
    f.closing = f.outOfMemory = false;
    f.banding = 0;
    f.jobs.clear();
    if (std::thread::hardware_concurrency() < 2) return;
    try {
        f.worker = std::thread(band_feed_run, &f);
    } catch (...) {
        // no thread: band_feed_put bands on the caller's thread
    }
}

void band_feed_put(BandFeed& f, Job&& job) {
    if (!f.worker.joinable()) {
        band_feed_add(f, job);
        return;
    }
    {
        std::lock_guard<std::mutex> l(f.lock);
        f.jobs.push_back(std::move(job));
    }
    f.wake.notify_one();
}

bool band_feed_drain(BandFeed& f) {
    // The caller's thread is free now: it bands what is left alongside the feed's thread.
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> l(f.lock);
            if (f.jobs.empty()) break;
            job = std::move(f.jobs.front());
            f.jobs.pop_front();
        }
        band_feed_add(f, job);
    }
    std::unique_lock<std::mutex> l(f.lock);
    f.idle.wait(l, [&f] { return f.banding == 0; });
    return !f.outOfMemory;
}

bool band_feed_finish(BandFeed& f) {
    if (!f.atlas) return true;
    bool ok = band_feed_drain(f);
    if (f.worker.joinable()) {
        {
            std::lock_guard<std::mutex> l(f.lock);
            f.closing = true;
        }
        f.wake.notify_one();
        f.worker.join();
    }
    f.atlas = nullptr;
    return ok;
}

BandFeed::~BandFeed() { band_feed_finish(*this); }
