// zemui_scratch.h: per-thread scratch memory for what a frame builds and drops.
//
// USAGE
//   Lasting data lives on the heap. Texts and lists that live no longer than a frame (or a
//   worker's job) come from the calling thread's scratch arena, inside a scope:
//
//     zemui_scratch_begin();
//     char *label = zemui_scratch_printf("%d × %d", w, h);
//     ...                                       // use label, hand it down, never keep it
//     zemui_scratch_end();                      // label is released here
//
//   C++ callers write `ZemScratchScope scope;` instead of the pair. Scopes nest; everything
//   allocated since the outermost zemui_scratch_begin() is released together when the outermost
//   scope closes, not before. The frame loop opens a scope around each call of the draw callback,
//   so scratch taken while drawing lasts until the frame ends. A worker thread opens its own.
//
//   Each thread has its own arena: memory is 1 MiB blocks, an object larger than a block gets a
//   block of its own, and blocks are kept for the next scope, so a steady frame allocates nothing
//   from the system. A ZemArena is a named arena of fixed capacity that the caller owns, resets
//   and frees; it is not tied to scopes or threads.
//
// SWITCHES (read once per thread, at its first scratch call)
//   ZEM_NO_SCRATCH=1      every allocation comes from the heap and is freed when the outermost
//                         scope closes, so the address sanitizer sees each one.
//   ZEM_SCRATCH_POISON=1  released scratch (and reset ZemArena) memory is filled with 0xDD.
//
// RESULT RULE
//   Allocations are 16-byte aligned and never return null. Misuse and exhaustion are
//   programming errors or the end of memory: they print "Runtime error: ..." on stderr and end
//   the program with exit code 1 (an allocation outside any scope, closing an unopened scope, a
//   full ZemArena, the system refusing memory). zem_arena_init reports failure as -1.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] Scopes and scratch allocation (calling thread's arena) -------------------------------

void zemui_scratch_begin(void);
void zemui_scratch_end(void);
// Open scopes of the calling thread; 0 = none.
int zemui_scratch_depth(void);

void* zemui_scratch_alloc(size_t bytes);
// A copy of s (NUL-terminated); null s gives an empty text.
char* zemui_scratch_strdup(const char* s);
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
char *zemui_scratch_printf(const char *fmt, ...);

// Inspection, for tests and counters: blocks the calling thread holds (0 under ZEM_NO_SCRATCH),
// and whether p points into one of them.
int zemui_scratch_block_count(void);
int zemui_scratch_owns(const void* p);

// [SECTION] Named arena of fixed capacity -------------------------------------------------------

typedef struct ZemArena {
    const char* name;  // kept, not copied: a literal or a text that outlives the arena
    uint8_t* base;
    size_t cap;
    size_t used;
} ZemArena;

// Takes cap bytes from the heap. 0, or -1 when the heap refuses (the arena is then empty).
int zem_arena_init(ZemArena* a, const char* name, size_t cap);
// 16-byte aligned; a request that does not fit ends the program: "arena <name> exhausted".
void* zem_arena_alloc(ZemArena* a, size_t bytes);
// Releases every allocation at once; the capacity is kept.
void zem_arena_reset(ZemArena* a);
// Gives the capacity back to the heap.
void zem_arena_free(ZemArena* a);

#ifdef __cplusplus
}

// Opens a scratch scope for the lifetime of the object.
struct ZemScratchScope {
    ZemScratchScope() { zemui_scratch_begin(); }
    ~ZemScratchScope() { zemui_scratch_end(); }
    ZemScratchScope(const ZemScratchScope&) = delete;
    ZemScratchScope& operator=(const ZemScratchScope&) = delete;
};
#endif
