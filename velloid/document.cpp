// Opening and closing the one document the library holds.
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document.h"
#include "guard.h"
#include "images.h"
#include "state.h"

void lib_init_pdfium() {
    std::lock_guard<std::recursive_mutex> dl(cache().docLock);
    if (lib().pdfiumReady) return;
    FPDF_LIBRARY_CONFIG cfg{};
    cfg.version = 2;
    FPDF_InitLibraryWithConfig(&cfg);
    lib().pdfiumReady = true;
}

// Paths keep the 2048-character limit of the wide-character API the library was designed on.
static const size_t PATH_MAX_CHARS = 2048;

static size_t utf8_char_count(const char* s, bool* ok) {
    size_t n = 0;
    *ok = true;
    for (const unsigned char* p = (const unsigned char*)s; *p;) {
        int len = *p < 0x80 ? 1 : (*p >> 5) == 6 ? 2 : (*p >> 4) == 14 ? 3 : (*p >> 3) == 30 ? 4 : 0;
        if (!len) {
            *ok = false;
            return 0;
        }
        for (int i = 1; i < len; i++)
            if ((p[i] & 0xC0) != 0x80) {
                *ok = false;
                return 0;
            }
        n += len == 4 ? 2 : 1;  // a character outside the BMP takes two UTF-16 units
        p += len;
    }
    return n;
}

int lib_read_file(const char* path, std::vector<uint8_t>& out) {
    out.clear();
    bool ok;
    size_t n = utf8_char_count(path, &ok);
    if (!ok || n == 0 || n > PATH_MAX_CHARS) return -1;
    // O_NONBLOCK: a FIFO or device named like a document must not hold the caller at open; it is
    // then refused as not a regular file.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > 0x7fffffffLL) {
        close(fd);
        return -1;
    }
    try {
        out.resize((size_t)st.st_size);
    } catch (...) {
        close(fd);
        return -1;
    }
    size_t got = 0;
    while (got < out.size()) {
        ssize_t r = read(fd, out.data() + got, out.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += (size_t)r;
    }
    close(fd);
    if (got != out.size()) {
        out.clear();
        return -1;
    }
    return 0;
}

void lib_close_document_locked() {
    LibState& L = lib();
    L.closePending = false;
    L.scratch.clear();
    L.images.clear();
    if (L.doc) FPDF_CloseDocument(L.doc);
    L.doc = nullptr;
    std::vector<uint8_t>().swap(L.fileBytes);
}

void lib_finish_close(bool wait) {
    if (!lib().closePending) return;
    std::unique_lock<std::recursive_mutex> dl(cache().docLock, std::defer_lock);
    if (wait)
        dl.lock();
    else if (!dl.try_lock())
        return;
    if (lib().closePending) lib_close_document_locked();
}

// The client never waits here for a page build that PDFium holds up (some drawings keep it busy
// for tens of seconds): the cache and the current page go at once, and the PDFium document is
// closed by whoever holds the document lock next (the worker as soon as its build returns).
VELLOID_API void velloid_close(void) {
    PageCache& c = cache();
    {
        std::lock_guard<std::mutex> cl(c.cacheLock);
        c.pages.clear();
        c.queue.clear();
        c.generation++;
        c.prebuildMarker = -1;
        c.failedMarker = -1;
    }
    LibState& L = lib();
    L.cur.reset();
    L.pageCount = 0;
    // Set before trying the lock: a holder that lets go after this point sees it.
    L.closePending = true;
    lib_finish_close(false);
}

static int open_document(const char* path) {
    lib_init_pdfium();
    velloid_close();
    PageCache& c = cache();
    std::lock_guard<std::recursive_mutex> dl(c.docLock);
    lib_close_document_locked();  // the previous one, when a build held the lock at the close
    LibState& L = lib();
    if (!path) {
        fprintf(stderr, "[velloid] cannot open %s (pdfium error %lu)\n", "(null)", 0ul);
        return -1;
    }
    if (lib_read_file(path, L.fileBytes) != 0) {
        fprintf(stderr, "[velloid] cannot open %s (pdfium error %lu)\n", path,
                (unsigned long)FPDF_GetLastError());
        return -1;
    }
    L.doc = FPDF_LoadMemDocument(L.fileBytes.data(), (int)L.fileBytes.size(), nullptr);
    if (!L.doc) {
        fprintf(stderr, "[velloid] cannot open %s (pdfium error %lu)\n", path,
                (unsigned long)FPDF_GetLastError());
        std::vector<uint8_t>().swap(L.fileBytes);
        return -1;
    }
    L.imagesPlain = images_file_plain(L.fileBytes.data(), L.fileBytes.size());
    int n = FPDF_GetPageCount(L.doc);
    L.pageCount = n > 0 ? n : 0;
    return L.pageCount;
}

VELLOID_API int velloid_pdfium_lock(int mode) {
    std::recursive_mutex& m = cache().docLock;
    if (mode == 1) {
        m.lock();
        return 1;
    }
    if (mode == 2) return m.try_lock() ? 1 : 0;
    if (mode != 0) return 0;
    m.unlock();
    lib_finish_close(false);
    return 1;
}

VELLOID_API int velloid_open(const char* path) {
    return velloid_guard("open", -1, [&] {
        int n = open_document(path);
        if (n < 0) velloid_close();  // a half-read document must not stay
        return n;
    });
}
