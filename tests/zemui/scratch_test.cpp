// Scratch scopes and named arenas: release at the outermost end, reuse across frames, the two
// switches, the fatal misuses, and one arena per thread.
//
// Each test that depends on an arena's history or on a switch runs on a fresh thread: the arena
// and the switches belong to the thread and are read at its first scratch call.
#include "zemui_scratch.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

namespace {

const size_t MiB = 1u << 20;

// The tests set the switches themselves; a value inherited from the shell would change them.
const bool g_switches_cleared = (unsetenv("ZEM_NO_SCRATCH"), unsetenv("ZEM_SCRATCH_POISON"), true);

void on_fresh_thread(const std::function<void()>& fn) { std::thread(fn).join(); }

// Sets one variable for the guard's lifetime; threads started meanwhile read it.
struct EnvSet {
    const char* name;
    EnvSet(const char* n, const char* v) : name(n) { setenv(n, v, 1); }
    ~EnvSet() { unsetenv(name); }
};

bool all_bytes(const void* p, size_t n, uint8_t v) {
    const uint8_t* b = (const uint8_t*)p;
    for (size_t i = 0; i < n; i++)
        if (b[i] != v) return false;
    return true;
}

TEST(Scratch, NestedScopesReleaseOnlyAtOutermostEnd) {
    on_fresh_thread([] {
        zemui_scratch_begin();
        char* outer = (char*)zemui_scratch_alloc(64);
        memset(outer, 'o', 64);
        zemui_scratch_begin();
        char* inner = (char*)zemui_scratch_alloc(64);
        memset(inner, 'i', 64);
        zemui_scratch_end();
        EXPECT_EQ(zemui_scratch_depth(), 1);
        // The inner end released nothing: a new request lands after the inner one, both texts live.
        char* after = (char*)zemui_scratch_alloc(64);
        EXPECT_GE(after, inner + 64);
        EXPECT_TRUE(all_bytes(outer, 64, 'o'));
        EXPECT_TRUE(all_bytes(inner, 64, 'i'));
        zemui_scratch_end();
        EXPECT_EQ(zemui_scratch_depth(), 0);
        ZemScratchScope scope;
        EXPECT_EQ(zemui_scratch_alloc(64), outer);  // the outermost end rewound the arena
    });
}

// One frame's requests: small texts, enough mid-size lists to spill into a second block, and an
// object larger than a block. Answers the addresses it got.
std::vector<void*> steady_frame(int frame) {
    ZemScratchScope scope;
    std::vector<void*> got;
    for (int i = 0; i < 5; i++) got.push_back(zemui_scratch_printf("row %d of frame", i));
    for (int i = 0; i < 5; i++) got.push_back(zemui_scratch_alloc(300 * 1024));
    got.push_back(zemui_scratch_alloc(3 * MiB));
    got.push_back(zemui_scratch_strdup("after the large one"));
    memset(got[10], frame, 3 * MiB);
    EXPECT_STREQ((char*)got[4], "row 4 of frame");
    EXPECT_STREQ((char*)got.back(), "after the large one");
    return got;
}

TEST(Scratch, SteadyFramesReuseTheSameBlocksAndAddresses) {
    on_fresh_thread([] {
        std::vector<void*> first = steady_frame(1);
        // 1.5 MiB of lists take two chain blocks; the 3 MiB object has its own.
        EXPECT_EQ(zemui_scratch_block_count(), 3);
        for (int frame = 2; frame <= 6; frame++) {
            EXPECT_EQ(steady_frame(frame), first) << "frame " << frame;
            EXPECT_EQ(zemui_scratch_block_count(), 3) << "frame " << frame;
        }
        // The text after the large object stayed in the chain's current block.
        EXPECT_TRUE(zemui_scratch_owns(first.back()));
        EXPECT_EQ((char*)first.back(), (char*)first[9] + 300 * 1024);
    });
}

TEST(Scratch, EveryAllocationIsAlignedAndWritable) {
    const size_t sizes[] = {0, 1, 3, 15, 16, 17, 100, 4095, MiB - 64, MiB, 2 * MiB + 1};
    on_fresh_thread([&] {
        ZemScratchScope scope;
        for (size_t n : sizes) {
            uint8_t* p = (uint8_t*)zemui_scratch_alloc(n);
            EXPECT_EQ((uintptr_t)p % 16, 0u) << n << " bytes";
            EXPECT_TRUE(zemui_scratch_owns(p)) << n << " bytes";
            memset(p, 0x5A, n);
        }
    });
    ZemArena a;
    ASSERT_EQ(zem_arena_init(&a, "align", 4096), 0);
    for (size_t n : sizes) {
        if (n >= 100) continue;
        EXPECT_EQ((uintptr_t)zem_arena_alloc(&a, n) % 16, 0u) << n << " bytes";
    }
    zem_arena_free(&a);
}

TEST(Scratch, LargeObjectsGetTheirOwnBlockAndTheSmallestIdleOneLater) {
    on_fresh_thread([] {
        {
            ZemScratchScope scope;
            zemui_scratch_alloc(10);
            memset(zemui_scratch_alloc(2 * MiB), 2, 2 * MiB);
            memset(zemui_scratch_alloc(8 * MiB), 1, 8 * MiB);
            EXPECT_EQ(zemui_scratch_block_count(), 3);
        }
        ZemScratchScope scope;
        // A 2 MiB request takes the 2 MiB block, not the 8 MiB one that a later request may need.
        char* two = (char*)zemui_scratch_alloc(2 * MiB);
        char* eight = (char*)zemui_scratch_alloc(7 * MiB);
        EXPECT_TRUE(all_bytes(two, 2 * MiB, 2));
        EXPECT_TRUE(all_bytes(eight, 7 * MiB, 1));
        EXPECT_EQ(zemui_scratch_block_count(), 3);
    });
}

// Released memory, kept through a pointer from before the release: 0xDD under the switch,
// untouched without it; both for scratch scopes and for a named arena's reset.
TEST(Scratch, PoisonFillsReleasedMemory) {
    struct Case {
        const char* poison;  // ZEM_SCRATCH_POISON, null = unset
        uint8_t expect;
    } cases[] = {{"1", 0xDD}, {nullptr, 0x11}, {"0", 0x11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poison ? c.poison : "unset");
        std::unique_ptr<EnvSet> env(c.poison ? new EnvSet("ZEM_SCRATCH_POISON", c.poison) : nullptr);
        on_fresh_thread([&] {
            zemui_scratch_begin();
            uint8_t* small = (uint8_t*)zemui_scratch_alloc(256);
            uint8_t* large = (uint8_t*)zemui_scratch_alloc(2 * MiB);
            memset(small, 0x11, 256);
            memset(large, 0x11, 2 * MiB);
            zemui_scratch_end();
            EXPECT_TRUE(all_bytes(small, 256, c.expect));
            EXPECT_TRUE(all_bytes(large, 2 * MiB, c.expect));

            ZemArena a;
            ASSERT_EQ(zem_arena_init(&a, "poison", 1024), 0);
            uint8_t* p = (uint8_t*)zem_arena_alloc(&a, 100);
            memset(p, 0x11, 100);
            zem_arena_reset(&a);
            EXPECT_TRUE(all_bytes(p, 100, c.expect));
            EXPECT_EQ(zem_arena_alloc(&a, 100), p);
            zem_arena_free(&a);
        });
    }
}

TEST(Scratch, NoScratchTakesEveryAllocationFromTheHeap) {
    EnvSet env("ZEM_NO_SCRATCH", "1");
    on_fresh_thread([] {
        for (int frame = 0; frame < 3; frame++) {
            ZemScratchScope scope;
            std::vector<void*> got;
            for (size_t n : {size_t(1), size_t(40), size_t(5000), 3 * MiB})
                got.push_back(zemui_scratch_alloc(n));
            got.push_back(zemui_scratch_printf("%s-%d", "label", 7));
            for (void* p : got) {
                EXPECT_EQ((uintptr_t)p % 16, 0u);
                EXPECT_FALSE(zemui_scratch_owns(p));
            }
            memset(got[3], 0, 3 * MiB);
            EXPECT_STREQ((char*)got[4], "label-7");
        }
        EXPECT_EQ(zemui_scratch_block_count(), 0);
    });
}

#ifdef VEMORA_ASAN
// The reason for the switch: the sanitizer reports a text used after its scope closed.
TEST(ScratchDeathTest, NoScratchLetsTheSanitizerSeeUseAfterRelease) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EnvSet env("ZEM_NO_SCRATCH", "1");
    EXPECT_DEATH(on_fresh_thread([] {
                     zemui_scratch_begin();
                     volatile char* s = zemui_scratch_strdup("released");
                     zemui_scratch_end();
                     fprintf(stderr, "%c\n", s[0]);
                 }),
                 "heap-use-after-free");
}
#endif

TEST(ScratchDeathTest, MisuseAndExhaustionEndTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        void (*run)();
        const char* message;
    } cases[] = {
        {"alloc outside a scope", [] { zemui_scratch_alloc(8); },
         "^Runtime error: scratch allocation outside a scope\\.\n$"},
        {"printf after the outermost end",
         [] {
             zemui_scratch_begin();
             zemui_scratch_end();
             zemui_scratch_printf("%d", 1);
         },
         "^Runtime error: scratch allocation outside a scope\\.\n$"},
        {"end without begin", [] { zemui_scratch_end(); },
         "^Runtime error: scratch scope closed without being opened\\.\n$"},
        {"full named arena",
         [] {
             ZemArena a;
             zem_arena_init(&a, "measure-labels", 64);
             zem_arena_alloc(&a, 33);  // 48 with the alignment
             zem_arena_alloc(&a, 16);  // exactly full
             zem_arena_alloc(&a, 1);
         },
         "^Runtime error: arena measure-labels exhausted\\.\n$"},
    };
    for (const Case& c : cases) EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), c.message) << c.what;
}

TEST(Scratch, EachThreadHasItsOwnArena) {
    ZemScratchScope scope;
    char* mine = (char*)zemui_scratch_alloc(1000);
    memset(mine, 'M', 1000);
    uintptr_t theirs = 0;
    on_fresh_thread([&] {
        EXPECT_EQ(zemui_scratch_depth(), 0);  // the main thread's open scope is not this thread's
        ZemScratchScope worker_scope;
        char* p = (char*)zemui_scratch_alloc(1000);
        memset(p, 'W', 1000);
        theirs = (uintptr_t)p;
        EXPECT_TRUE(zemui_scratch_owns(p));
        EXPECT_FALSE(zemui_scratch_owns(mine));
    });
    EXPECT_FALSE(zemui_scratch_owns((void*)theirs));
    EXPECT_TRUE(zemui_scratch_owns(mine));
    EXPECT_TRUE(all_bytes(mine, 1000, 'M'));
}

}  // namespace
