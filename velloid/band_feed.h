// Band building beside the PDFium walk: shapes handed to the feed are banded into the atlas on a
// thread of its own while the walking thread goes on asking PDFium for the next outlines (PDFium
// itself stays on one thread). A text page's glyph outlines are banded this way: their banding
// took half of the text stage on one core.
#ifndef VELLOID_BAND_FEED_H
#define VELLOID_BAND_FEED_H

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "shape_queue.h"  // Job

struct BandFeed {
    slughorn::Atlas* atlas = nullptr;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool closing = false;
    bool outOfMemory = false;
    std::thread worker;  // not running: shapes are banded as they are handed over
};

// Starts the feed's thread for atlas a; without a second core, or when the thread cannot start,
// the feed bands each shape on the caller's thread.
void band_feed_start(BandFeed& f, slughorn::Atlas& a);
// Hands one shape over. A shape the atlas refuses is left out, as addShape leaves it out.
void band_feed_put(BandFeed& f, Job&& job);
// Waits until every shape handed over is in the atlas (or refused) and stops the thread. False
// when banding one of them ran out of memory.
bool band_feed_finish(BandFeed& f);

#endif
