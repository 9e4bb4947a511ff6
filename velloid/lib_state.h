// Internal state of the page geometry library: the open document, the build scratch of one page
// build, the published page record and the page cache.
//
// Threads: the client's thread calls every export; the worker and the band-job threads build.
// The document lock (recursive) serialises every PDFium call and every page build, so the build
// scratch is only touched under it. The cache lock guards the cache fields and is always taken
// after the document lock. Everything here is allocated once and never freed: the detached
// worker may still run while static destructors do.
#ifndef VELLOID_LIB_STATE_H
#define VELLOID_LIB_STATE_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdfium_api.h"
#include "slughorn.h"
#include "velloid.h"

// Affine matrix, double precision: (x, y) -> (a x + c y + e, b x + d y + f).
struct Mat {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// P∘M: M (an object's own matrix) applied first, then its parent P.
Mat mat_concat(const Mat& P, const Mat& M);
Mat mat_from_fs(const FS_MATRIX& m);
void mat_apply(const Mat& m, double x, double y, double* ox, double* oy);

// One path segment with its point in page space.
struct PathSeg {
    int type;  // FPDF_SEGMENT_*
    bool close;
    double x, y;
};

// One shape placement, in paint order.
struct Pending {
    slughorn::Key key;
    Mat m;
    uint32_t color;
};

// One shape waiting for its band build.
struct Job {
    slughorn::Key key;
    slughorn::Atlas::ShapeInfo info;
};

struct ImgData {
    VelloidImage rec;  // pixels points into px
    std::vector<uint8_t> px;
};

// What dashed-line merging found on a page (diagnostics for tests and tools).
struct DashStats {
    int candidates = 0, dots = 0, dashedLines = 0, crossings = 0;
};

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
    double bandMs = 0, packMs = 0;

    size_t bytes() const;  // what eviction counts
};
using BuiltRef = std::shared_ptr<const Built>;

struct VelloidPage {
    BuiltRef page;
};

// Scratch of one page build (reset at the start and end of each build).
struct BuildScratch {
    FPDF_PAGE page = nullptr;
    FPDF_TEXTPAGE text = nullptr;
    std::unordered_map<FPDF_PAGEOBJECT, std::vector<int>> textIndex;
    std::vector<Pending> pending;
    std::vector<Job> jobs;
    std::unique_ptr<slughorn::Atlas> atlas;
    std::vector<slughorn::Atlas::Curve> batch;  // stroke batch
    uint32_t batchColor = 0;
    double batchBox[4] = {1e30, 1e30, -1e30, -1e30};
    std::vector<VelloidInst> insts;
    std::vector<ImgData> images;
    std::vector<float> corners;
    std::vector<float> edges;           // x0, y0, x1, y1 per straight stroked segment
    std::vector<VelloidLine> lines;
    std::vector<uint32_t> linePaintPos;  // placements existing when each line was recorded
    std::vector<float> dashCands;        // x0, y0, x1, y1 per two-point stroke
    std::unordered_set<slughorn::Key, slughorn::KeyHash> glyphKeys;
    Mat pageMat;
    float pageW = 0, pageH = 0;
    int shapeNames = 0, nLines = 0, nFills = 0, nStrokes = 0, nGlyphs = 0, nShadings = 0,
        nEvenOdd = 0;

    void clear();
};

struct LibState {
    bool pdfiumReady = false;
    FPDF_DOCUMENT doc = nullptr;
    std::vector<uint8_t> fileBytes;  // the document is opened from memory: keep them alive
    int pageCount = 0;
    BuildScratch scratch;
    std::atomic<bool> lineMode{false};
    std::atomic<bool> mergedMode{false};
    BuiltRef cur;  // gCur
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

// Opening a file into memory under the library's size rules: 0, or -1 on failure.
int lib_read_file(const char* path, std::vector<uint8_t>& out);
void lib_init_pdfium();

// The page build (document lock held). Null when PDFium cannot load the page.
BuiltRef page_build(int index);
// Gets page p for generation g, building it when needed (Part of the cache protocol).
BuiltRef cache_get_page(int p, int generation);
void cache_start_worker_locked();  // cache lock held
void cache_evict_locked(PageCache& c);  // cache lock held

// The walk hands what it finds to the builders through this seam.
struct WalkDevice {
    void (*path)(FPDF_PAGEOBJECT obj, const Mat& m);
    void (*image)(FPDF_PAGEOBJECT obj, const Mat& m);
    void (*text)(FPDF_PAGEOBJECT obj);
};
extern const WalkDevice g_build_device;

void walk_object(const WalkDevice& dev, FPDF_PAGEOBJECT obj, const Mat& parent, int depth);
void text_index_build(BuildScratch& s);
void glyphs_process(FPDF_PAGEOBJECT obj);
void paths_process(FPDF_PAGEOBJECT obj, const Mat& m);
void images_process(FPDF_PAGEOBJECT obj, const Mat& m);
void strokes_flush();
// Queues one shape (stored around its centre) with its band job and placement.
void shape_add(const std::string& name, std::vector<slughorn::Atlas::Curve>&& curves, const Mat& M,
               uint32_t color);

// The filled outline of path segments as quadratics (nonzero): a move or a first line opens a
// sub-path, curve points come in threes, a close flag or the next move closes the sub-path with
// a line back to its start. Throws the decomposer's error on a non-finite coordinate.
void outline_from_segments(const std::vector<PathSeg>& segs, float tolerance,
                           std::vector<slughorn::Atlas::Curve>& out);

// Snap corners, straight edges and dash candidates of one path.
void snap_collect_path(const std::vector<PathSeg>& segs, bool filled, bool stroked);
// Line mode: true when the stroke yields line records (moves and lines only, at least one
// segment); lines_from_stroke then appends them with their paint positions.
bool lines_stroke_fits(const std::vector<PathSeg>& segs);
void lines_from_stroke(const std::vector<PathSeg>& segs, double width, int cap, int join,
                       uint32_t rgb);

// Line groups from the lines' paint positions; precedes[i] = instances before placement i.
void lines_build_groups(const std::vector<uint32_t>& paintPos,
                        const std::vector<uint32_t>& precedes, uint32_t instCount,
                        std::vector<VelloidLineGroup>& out);
void lines_build_merged(Built& b);
// Dashed-line merging and corner completion over the scratch's candidates and edges.
DashStats dashes_merge(BuildScratch& s, std::vector<float>& corners);

#endif
