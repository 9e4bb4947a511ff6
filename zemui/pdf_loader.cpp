// The one loader of the page rendering client (see pdf_internal.h for why PDFium needs its own
// link-map namespace). PDFium and libvelloid.so share that namespace, so the library's dependency
// on libpdfium.so resolves to the copy already loaded there (matched by its soname) instead of a
// second one.
#include "pdf_internal.h"

#include <dlfcn.h>
#include <link.h>
#include <mutex>

static std::mutex g_lib_lock;
static Lmid_t g_lib_ns;
static int g_lib_ns_ready;
static void (*g_ns_ctype_init)(void);

// The namespace has a C library of its own. It sets up a thread's locale tables (what tolower
// and isspace read) only for the threads it started itself and for the thread that loaded it;
// a thread started by our C library reaches PDFium with null tables, and PDFium's text rendering
// crashes lowering a font name. Its own initialiser fills them for the calling thread.
static void find_ctype_init(void) {
    void* libc = dlmopen(g_lib_ns, "libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (libc) g_ns_ctype_init = (void (*)(void))dlsym(libc, "__ctype_init");
}

void* zem_lib_open(const char* path, int origin) {
    if (!path || !path[0]) return nullptr;
#if defined(VEMORA_ASAN) || defined(VEMORA_TSAN)
    if (origin == ZEM_LIB_BUILT_HERE) return dlopen(path, RTLD_NOW | RTLD_LOCAL);
#else
    (void)origin;
#endif
    std::lock_guard<std::mutex> hold(g_lib_lock);
    void* lib = dlmopen(g_lib_ns_ready ? g_lib_ns : LM_ID_NEWLM, path, RTLD_NOW | RTLD_LOCAL);
    if (lib && !g_lib_ns_ready && dlinfo(lib, RTLD_DI_LMID, &g_lib_ns) == 0) {
        g_lib_ns_ready = 1;
        find_ctype_init();
    }
    return lib;
}

void zem_lib_thread_enter(void) {
    thread_local int entered = 0;
    if (entered || !g_ns_ctype_init) return;
    g_ns_ctype_init();
    entered = 1;
}

void* zem_lib_sym(void* lib, const char* name) { return lib && name ? dlsym(lib, name) : nullptr; }

void zem_lib_close(void* lib) {
    if (lib) dlclose(lib);
}
