// Band building beside the PDFium walk: shapes handed to the feed are banded into the atlas on a
// thread of its own while the walking thread goes on asking PDFium for the next outlines (PDFium
// itself stays on one thread). One feed serves a page build from its text index (glyph outlines)
// through the object walk (fills, strokes, clipped pieces) to the atlas's packing: banding them
// after the walk took a page of many fills twice the walk's time on two cores.
#ifndef VELLOID_BAND_FEED_H
#define VELLOID_BAND_FEED_H

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "slughorn.h"

// One shape waiting for its band build.
struct Job {
    slughorn::Key key;
    slughorn::Atlas::ShapeInfo info;
};

// Shapes are handed over in batches: a drawing of thousands of small fills took a lock and a
// wake-up per shape. A batch goes when it holds this many shapes or curves.
static const size_t BAND_FEED_BATCH_SHAPES = 64;
static const size_t BAND_FEED_BATCH_CURVES = 2048;

struct BandFeed {
    slughorn::Atlas* atlas = nullptr;
    std::vector<Job> batch;  // the walking thread's, not yet handed over
    size_t batchCurves = 0;
    std::mutex lock;
    std::condition_variable wake;  // for the feed's thread: a shape, or closing
    std::condition_variable idle;  // for band_feed_drain: the feed's thread put its shape down
    std::deque<Job> jobs;
    int banding = 0;  // shapes the feed's thread has taken and not yet added
    bool closing = false;
    bool outOfMemory = false;
    std::thread worker;  // not running: shapes are banded as they are handed over

    BandFeed() = default;
    BandFeed(const BandFeed&) = delete;
    BandFeed& operator=(const BandFeed&) = delete;
    ~BandFeed();  // a build that ended in an exception may leave the thread running
};

// Starts the feed's thread for atlas a; without a second core, or when the thread cannot start,
// the feed bands each shape on the caller's thread.
void band_feed_start(BandFeed& f, slughorn::Atlas& a);
// Hands one shape over (in a batch). A shape the atlas refuses is left out, as addShape leaves it
// out.
void band_feed_put(BandFeed& f, Job&& job);
// Bands what is still waiting on the caller's thread too, and returns once every shape handed
// over is in the atlas (or refused); the feed's thread stays for more. False once banding any
// shape since band_feed_start ran out of memory.
bool band_feed_drain(BandFeed& f);
// Drains the feed and stops its thread; the same result as band_feed_drain. Does nothing to a
// feed that is not running.
bool band_feed_finish(BandFeed& f);

#endif
