/*
 * Builds bands on a worker thread. The caller gathers jobs in batch without locking; whole batches
 * enter the jobs queue under the lock, and the worker takes them one at a time and adds them to
 * the atlas outside it. Draining hands over the last batch, helps empty the queue and waits for
 * the shape the worker still holds. band_feed_start comes before the first put, and one thread
 * makes all these calls, since batch has no lock.
 */
#include "band_feed.h"

#include <new>

// Runs on either thread, so the flag needs the lock; an exception leaving the worker's function
// would end the process.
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
        {
            std::unique_lock<std::mutex> l(f->lock);
            f->wake.wait(l, [f] { return f->closing || !f->jobs.empty(); });
            if (f->jobs.empty()) return;  // closing, nothing left
            job = std::move(f->jobs.front());
            f->jobs.pop_front();
            // Counted in the same lock hold as the pop, or a drain could find the queue empty and
            // banding 0 with this shape still in flight.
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
    f.batch.clear();
    f.batchCurves = 0;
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

static void band_feed_hand_over(BandFeed& f) {
    if (f.batch.empty()) return;
    {
        std::lock_guard<std::mutex> l(f.lock);
        for (Job& j : f.batch) f.jobs.push_back(std::move(j));
    }
    f.batch.clear();
    f.batchCurves = 0;
    f.wake.notify_one();
}

void band_feed_put(BandFeed& f, Job&& job) {
    if (!f.worker.joinable()) {
        band_feed_add(f, job);
        return;
    }
    // Read before the move below takes the curves away.
    f.batchCurves += job.info.curves.size();
    f.batch.push_back(std::move(job));
    if (f.batch.size() >= BAND_FEED_BATCH_SHAPES || f.batchCurves >= BAND_FEED_BATCH_CURVES)
        band_feed_hand_over(f);
}

bool band_feed_drain(BandFeed& f) {
    band_feed_hand_over(f);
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
            // Set under the lock, or the worker could miss the wake-up between testing its
            // condition and going to sleep.
            f.closing = true;
        }
        f.wake.notify_one();
        f.worker.join();
    }
    f.atlas = nullptr;
    return ok;
}

BandFeed::~BandFeed() { band_feed_finish(*this); }
