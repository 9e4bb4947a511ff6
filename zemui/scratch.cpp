// Per-thread scratch arenas and named fixed-capacity arenas.
//
// A thread's arena is a chain of 1 MiB blocks and a list of oversize blocks, one object each. A
// request takes room in the current block or moves on to the next block of the chain, appending
// a new one only at the end; an oversize request takes the smallest idle oversize block that fits
// and leaves the current block where it was. The outermost scope's end rewinds every block, so a
// frame that repeats the previous one's requests gets the same addresses and never calls malloc.
// Under ZEM_NO_SCRATCH each allocation is its own malloc, remembered so the outermost end can
// free it.
#include "zemui_scratch.h"

#include <initializer_list>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum : size_t { SCRATCH_BLOCK = 1u << 20, SCRATCH_ALIGN = 16 };
static const uint8_t POISON_BYTE = 0xDD;

struct ScratchBlock {
    ScratchBlock* next;
    size_t cap;   // bytes of the whole block, header included
    size_t used;  // offset of the first free byte from the block's start
};

struct HeapAlloc {
    void* p;
    size_t bytes;
};

struct ScratchState {
    int configured;
    int no_scratch;
    int poison;
    int depth;
    ScratchBlock *first, *cur;  // the chain of SCRATCH_BLOCK blocks
    ScratchBlock* large;        // oversize blocks
    int block_count;
    HeapAlloc* heap;  // ZEM_NO_SCRATCH: allocations of the open outermost scope
    size_t heap_n, heap_cap;
    ~ScratchState();
};

// Owned by its thread alone; the destructor gives a finished worker's blocks back.
static thread_local ScratchState g_scratch;

ScratchState::~ScratchState() {
    for (size_t i = 0; i < heap_n; i++) free(heap[i].p);
    free(heap);
    for (ScratchBlock* chain : {first, large}) {
        for (ScratchBlock* b = chain; b;) {
            ScratchBlock* next = b->next;
            free(b);
            b = next;
        }
    }
}

// Flushes what stdio holds (the trace log) and ends without running static destructors, which
// other threads may still be using.
[[noreturn]] static void scratch_fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fputs("Runtime error: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputs("\n", stderr);
    va_end(ap);
    fflush(nullptr);
    _exit(1);
}

static int env_on(const char* name) {
    const char* v = getenv(name);
    return v && v[0] && strcmp(v, "0") != 0;
}

static ScratchState& scratch_state(void) {
    ScratchState& s = g_scratch;
    if (!s.configured) {
        s.configured = 1;
        s.no_scratch = env_on("ZEM_NO_SCRATCH");
        s.poison = env_on("ZEM_SCRATCH_POISON");
    }
    return s;
}

static uintptr_t align_up(uintptr_t v) { return (v + SCRATCH_ALIGN - 1) & ~(uintptr_t)(SCRATCH_ALIGN - 1); }

// Address of `bytes` aligned bytes in b, or null when they do not fit.
static void* block_take(ScratchBlock* b, size_t bytes) {
    uintptr_t start = (uintptr_t)b, at = align_up(start + b->used);
    if (at - start > b->cap || bytes > b->cap - (at - start)) return nullptr;
    b->used = at - start + bytes;
    return (void*)at;
}

static ScratchBlock* new_block(ScratchState& s, size_t cap) {
    ScratchBlock* b = (ScratchBlock*)aligned_alloc(SCRATCH_ALIGN, align_up(cap));
    if (!b) scratch_fatal("out of memory (scratch block of %zu bytes).", cap);
    b->next = nullptr;
    b->cap = cap;
    b->used = sizeof(ScratchBlock);
    s.block_count++;
    return b;
}

static void* heap_alloc(ScratchState& s, size_t bytes) {
    if (s.heap_n == s.heap_cap) {
        size_t cap = s.heap_cap ? s.heap_cap * 2 : 256;
        HeapAlloc* grown = (HeapAlloc*)realloc(s.heap, cap * sizeof *grown);
        if (!grown) scratch_fatal("out of memory (scratch list of %zu allocations).", cap);
        s.heap = grown;
        s.heap_cap = cap;
    }
    void* p = nullptr;
    if (posix_memalign(&p, SCRATCH_ALIGN, bytes) != 0)
        scratch_fatal("out of memory (scratch allocation of %zu bytes).", bytes);
    s.heap[s.heap_n++] = {p, bytes};
    return p;
}

void zemui_scratch_begin(void) { scratch_state().depth++; }

int zemui_scratch_depth(void) { return scratch_state().depth; }

void zemui_scratch_end(void) {
    ScratchState& s = scratch_state();
    if (s.depth <= 0) scratch_fatal("scratch scope closed without being opened.");
    if (--s.depth > 0) return;
    for (size_t i = 0; i < s.heap_n; i++) {
        if (s.poison) memset(s.heap[i].p, POISON_BYTE, s.heap[i].bytes);
        free(s.heap[i].p);
    }
    s.heap_n = 0;
    for (ScratchBlock* chain : {s.first, s.large}) {
        for (ScratchBlock* b = chain; b; b = b->next) {
            if (s.poison && b->used > sizeof(ScratchBlock))
                memset((uint8_t*)b + sizeof(ScratchBlock), POISON_BYTE, b->used - sizeof(ScratchBlock));
            b->used = sizeof(ScratchBlock);
        }
    }
    s.cur = s.first;
}

void* zemui_scratch_alloc(size_t bytes) {
    ScratchState& s = scratch_state();
    if (s.depth <= 0) scratch_fatal("scratch allocation outside a scope.");
    if (bytes == 0) bytes = 1;  // distinct addresses for distinct allocations
    if (bytes > SIZE_MAX / 2) scratch_fatal("out of memory (scratch allocation of %zu bytes).", bytes);
    if (s.no_scratch) return heap_alloc(s, bytes);

    size_t need = align_up(sizeof(ScratchBlock)) + bytes;
    if (need > SCRATCH_BLOCK) {
        ScratchBlock* best = nullptr;
        for (ScratchBlock* b = s.large; b; b = b->next)
            if (b->used == sizeof(ScratchBlock) && b->cap >= need && (!best || b->cap < best->cap)) best = b;
        if (!best) {
            best = new_block(s, need);
            best->next = s.large;
            s.large = best;
        }
        return block_take(best, bytes);
    }
    for (ScratchBlock* b = s.cur; b; b = b->next) {
        if (void* p = block_take(b, bytes)) {
            s.cur = b;
            return p;
        }
    }
    ScratchBlock* b = new_block(s, SCRATCH_BLOCK);
    ScratchBlock** tail = s.cur ? &s.cur->next : &s.first;  // cur is the chain's last block here
    *tail = b;
    s.cur = b;
    return block_take(b, bytes);
}

char* zemui_scratch_strdup(const char* str) {
    if (!str) str = "";
    size_t n = strlen(str) + 1;
    char* p = (char*)zemui_scratch_alloc(n);
    memcpy(p, str, n);
    return p;
}

char* zemui_scratch_printf(const char* fmt, ...) {
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    int n = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n < 0) n = 0;  // an encoding error gives an empty text
    char* p = (char*)zemui_scratch_alloc((size_t)n + 1);
    p[0] = 0;
    if (n > 0) vsnprintf(p, (size_t)n + 1, fmt, again);
    va_end(again);
    return p;
}

int zemui_scratch_block_count(void) { return scratch_state().block_count; }

int zemui_scratch_owns(const void* p) {
    uintptr_t a = (uintptr_t)p;
    ScratchState& s = scratch_state();
    for (ScratchBlock* chain : {s.first, s.large})
        for (ScratchBlock* b = chain; b; b = b->next)
            if (a >= (uintptr_t)b + sizeof(ScratchBlock) && a < (uintptr_t)b + b->cap) return 1;
    return 0;
}

// [SECTION] Named arenas ------------------------------------------------------------------------

int zem_arena_init(ZemArena* a, const char* name, size_t cap) {
    a->name = name ? name : "?";
    a->used = 0;
    a->cap = 0;
    a->base = cap ? (uint8_t*)aligned_alloc(SCRATCH_ALIGN, align_up(cap)) : nullptr;
    if (cap && !a->base) return -1;
    a->cap = cap;
    return 0;
}

void* zem_arena_alloc(ZemArena* a, size_t bytes) {
    if (bytes == 0) bytes = 1;
    size_t at = align_up(a->used);  // base is aligned, so aligned offsets are aligned addresses
    if (at > a->cap || bytes > a->cap - at) scratch_fatal("arena %s exhausted.", a->name);
    a->used = at + bytes;
    return a->base + at;
}

void zem_arena_reset(ZemArena* a) {
    if (scratch_state().poison && a->used) memset(a->base, POISON_BYTE, a->used);
    a->used = 0;
}

void zem_arena_free(ZemArena* a) {
    free(a->base);
    a->base = nullptr;
    a->cap = a->used = 0;
}
