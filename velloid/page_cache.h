// The page cache, its neighbour queue and the worker that builds ahead (page_cache.cpp).
#ifndef VELLOID_PAGE_CACHE_H
#define VELLOID_PAGE_CACHE_H

#include "state.h"

// Page p for generation g, built when not cached; null when the page cannot be built or the
// document changed (generation moved on) meanwhile.
BuiltRef cache_get_page(int p, int generation);
void cache_start_worker_locked();       // cache lock held
void cache_evict_locked(PageCache& c);  // cache lock held

#endif
