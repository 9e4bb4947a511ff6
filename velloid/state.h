// Shared state of the page geometry library: the open document, the published page record, the
// page cache and the locks (state.cpp).
//
// Threads: the client's thread calls every export; the worker and the band-job threads build.
// The document lock (recursive) serialises every PDFium call and every page build, so the build
// scratch is only touched under it; a client that calls PDFium itself takes it too
// (velloid_pdfium_lock). The cache lock guards the cache fields and is always taken after the
// document lock. Everything here is allocated once and never freed: the detached worker may
// still run while static destructors do.
#ifndef VELLOID_STATE_H
#define VELLOID_STATE_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "build_scratch.h"
#include "dashes.h"
#include "images.h"
#include "pdfium_api.h"
#include "velloid.h"

// Frees 4096-aligned texture buffers.
struct AlignedFree {
    void operator()(void* p) const;
};
using AlignedBuf = std::unique_ptr<uint8_t, AlignedFree>;

// One built page: immutable once published, shared by the cache, the current page, retained
// handles and the worker.
struct Built {
    AlignedBuf curveTex;
    size_t curveBytes = 0;
    int curveW = 0, curveH = 0;
    AlignedBuf bandTex;
    size_t bandBytes = 0;
    int bandW = 0, bandH = 0;
    std::vector<VelloidInst> insts;
    std::vector<VelloidLine> lines;
    std::vector<VelloidLineGroup> groups;
    std::vector<VelloidInst> merged;
    std::vector<ImgData> images;
    std::vector<float> corners;
    float width = 0, height = 0;
    std::string stats;
    DashStats dashes;
    // Packing figures for the page tools.
    uint64_t curves = 0, curveTexelsUsed = 0, bandTexelsUsed = 0;
    double bandMs = 0, packMs = 0, walkMs = 0, instsMs = 0;
    BuildTimes times;

    size_t bytes() const;  // what eviction counts
};
using BuiltRef = std::shared_ptr<const Built>;

struct VelloidPage {
    BuiltRef page;
};

struct LibState {
    bool pdfiumReady = false;
    // The PDFium document, its bytes, the scratch and the images belong to the document lock.
    FPDF_DOCUMENT doc = nullptr;
    std::vector<uint8_t> fileBytes;  // the document is opened from memory: keep them alive
    bool imagesPlain = false;        // images_file_plain of fileBytes
    // The client's view of the document: 0 once closed, even while the PDFium document still
    // waits for a build to let go of the lock (closePending). Client thread only.
    int pageCount = 0;
    // Set by a close that found the document lock held: the next holder closes the document.
    std::atomic<bool> closePending{false};
    // Only the page build and document open/close touch it; the stages receive it as a parameter.
    BuildScratch scratch;
    DocImages images;  // rendered images of the document, shared between its pages
    std::atomic<bool> lineMode{false};
    std::atomic<bool> mergedMode{false};
    BuiltRef cur;  // the current page of the accessors
};

struct PageCache {
    std::recursive_mutex docLock;
    std::mutex cacheLock;
    std::condition_variable wake;
    std::map<int, BuiltRef> pages;
    std::deque<int> queue;
    int generation = 0;
    int current = 0;
    int prebuildMarker = -1;
    int failedMarker = -1;
    bool workerStarted = false;
};

LibState& lib();
PageCache& cache();

#endif
