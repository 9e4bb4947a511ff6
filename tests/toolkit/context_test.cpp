// Identity across frames, the node buffer's limit, the pools, focus and hover, and animations.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "toolkit_frame.h"

namespace {

// Siblings under one parent: which of this frame's lids keep last frame's seq.
struct IdentityCase {
    const char* name;
    // The lids begun in the first and the second frame, in that order.
    std::vector<Lid> before, after;
    std::vector<bool> kept;  // per lid of `after`
};

// Matching only goes forward through last frame's siblings. In the swap, B matches the second
// place, A then lies behind that point and gets a new seq, and C is still ahead and keeps its own.
TEST(Identity, SiblingsKeepTheirSeqsOnlyInForwardOrder) {
    const Lid A = 11, B = 12, C = 13, X = 14;
    const IdentityCase cases[] = {
        {"insert at the front", {A, B, C}, {X, A, B, C}, {false, true, true, true}},
        {"swap the first two", {A, B, C}, {B, A, C}, {true, false, true}},
        {"remove the middle", {A, B, C}, {A, C}, {true, true}},
        {"same order", {A, B, C}, {A, B, C}, {true, true, true}},
    };
    for (const IdentityCase& k : cases) {
        TestUi ui;
        std::map<Lid, int> seen;
        ui.frame([&] {
            for (Lid l : k.before) seen[l] = Context_node_begin(ui.c, l);
        });
        ui.frame([&] {
            for (size_t i = 0; i < k.after.size(); i++) {
                int seq = Context_node_begin(ui.c, k.after[i]);
                // The count comes first so that a lid new in this frame, such as X, is false at
                // once and is not compared with a 0 that the map would insert.
                EXPECT_EQ(seen.count(k.after[i]) && seen[k.after[i]] == seq, (bool)k.kept[i])
                    << k.name << ", lid " << k.after[i];
            }
        });
    }
}

TEST(Identity, ChildrenMatchOnlyInsideTheParentTheyHadLastFrame) {
    const Lid P = 1, Q = 2, CHILD = 3;
    TestUi ui;
    int first = 0, again = 0, moved = 0;
    ui.frame([&] {
        Context_push_uid(ui.c, P);
        first = Context_node_begin(ui.c, CHILD);
        Context_pop_uid(ui.c);
    });
    ui.frame([&] {
        Context_push_uid(ui.c, P);
        again = Context_node_begin(ui.c, CHILD);
        Context_pop_uid(ui.c);
    });
    ui.frame([&] {
        Context_push_uid(ui.c, Q);  // a container that was absent last frame
        moved = Context_node_begin(ui.c, CHILD);
        Context_pop_uid(ui.c);
    });
    EXPECT_EQ(first, again);
    EXPECT_NE(moved, again);
    // Being different is not enough: the seq must also come from the current frame's range, not
    // from an older frame.
    EXPECT_GT(moved, Context_inspect_frame_base_seq(ui.c) - 2);
}

TEST(Identity, AFullNodeBufferStopsRecordingButWidgetsStillGetSeqs) {
    TestUi ui;
    std::vector<int> last(3), now(3);
    for (int f = 0; f < 2; f++)
        ui.frame(
            [&] {
                // These nodes use up all the room there is, as the count after three more begins
                // is still NODE_BUFFER_SLOTS - 1.
                for (int i = 0; i < NODE_BUFFER_SLOTS - 1; i++) Context_node_begin(ui.c, 1000 + i);
                // The first frame fills last and the second fills now. The lids 5 to 7 stay clear
                // of the fillers, which start at 1000.
                for (int i = 0; i < 3; i++) (f ? now : last)[i] = Context_node_begin(ui.c, 5 + i);
            },
            false);
    EXPECT_EQ(Context_inspect_node_count(ui.c), NODE_BUFFER_SLOTS - 1);
    for (int i = 0; i < 3; i++) EXPECT_NE(now[i], last[i]) << "an unrecorded node cannot keep its seq";
}

TEST(Pools, InitTakesTheStalestItemAndGrowsWhenAllAreFresh) {
    TestUi ui;
    int i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    ui.frame(
        [&] {
            i1 = Context_pool_init(ui.c, 101);
            i2 = Context_pool_init(ui.c, 102);
        },
        false);
    ui.frame(
        [&] {
            // Touching 102 marks it as used in this frame, which leaves 101 as the only stale
            // item.
            Context_pool_update(ui.c, i2);
            i3 = Context_pool_init(ui.c, 103);  // 101 was not touched this frame: its item is reused
            i4 = Context_pool_init(ui.c, 104);  // every item is fresh: the pool grows
        },
        false);
    EXPECT_EQ(i3, i1);
    // Reusing the item must also drop its old id, or a lookup of 101 would return the container
    // that now belongs to 103.
    EXPECT_EQ(Context_pool_get(ui.c->container_pool, 101), -1);
    EXPECT_EQ(Context_pool_get(ui.c->container_pool, 102), i2);
    // The first two items hold indices 0 and 1, so growing adds index 2.
    EXPECT_EQ(i4, 2);
}

TEST(Focus, APressFocusesAndTheReleaseLetsGoUnlessHeld) {
    TestUi ui;
    Rect r{10, 10, 50, 20};
    int seq = 0, held = 0;
    // Both controls are declared in every frame and differ in one option: the first lets go of
    // focus on release, the second holds it.
    auto build = [&] {
        seq = Context_node_begin(ui.c, 7);
        Context_update_control(ui.c, seq, r, 0);
        held = Context_node_begin(ui.c, 8);
        Context_update_control(ui.c, held, Rect{10, 40, 50, 20}, OPT_HOLD_FOCUS);
    };
    ui.move(20, 20);
    ui.frame(build);  // the root becomes the hover root
    ui.frame(build);
    EXPECT_EQ(ui.c->hover, seq);
    ui.press(20, 20);
    ui.frame(build);
    EXPECT_EQ(ui.c->focus, seq);
    ui.release();
    ui.frame(build);
    // A focus of 0 means that no control has it.
    EXPECT_EQ(ui.c->focus, 0);
    ui.move(20, 50);  // a press goes to the control the mouse hovered in the frame before
    ui.frame(build);
    ui.press(20, 50);
    ui.frame(build);
    ui.release();
    ui.frame(build);
    EXPECT_EQ(ui.c->focus, held) << "hold focus keeps it after the release";
    // This point is outside both controls, so the next press belongs to neither.
    ui.move(200, 200);
    ui.frame(build);
    ui.press(200, 200);
    ui.frame(build);
    EXPECT_EQ(ui.c->focus, 0) << "a press elsewhere takes it away";
}

TEST(Focus, APendingLidTakesFocusWhenItsNodeBegins) {
    TestUi ui;
    int seq = 0;
    // Set before the first frame, when the lid has no seq yet, so the request has to wait until
    // the node begins.
    Context_set_focus_lid(ui.c, 42);
    ui.frame([&] {
        seq = Context_node_begin(ui.c, 42);
        // No mouse button is down, so without the hold option the control would give the focus up
        // again in this call.
        Context_update_control(ui.c, seq, Rect{0, 0, 10, 10}, OPT_HOLD_FOCUS);
    });
    EXPECT_EQ(ui.c->focus, seq);
}

// Eased values half way through a 160 ms animation from 0 to 100 (t = 128 of 256).
TEST(Animation, EasingKindsHalfWayAndAfterTheEnd) {
    // 75 matches 1 - 0.5 squared, and 87 matches 1 - 0.5 cubed, which is 87.5 cut to a whole
    // number. Easing 2 overshoots the target on its way, and easing 1 has already reached it half
    // way.
    const struct { int easing, half; } cases[] = {{0, 75}, {3, 87}, {2, 106}, {1, 100}};
    for (auto k : cases) {
        TestUi ui;
        int key = 0;
        Context_anim_start_ease(ui.c, (uint64_t)&key, 0, 160, k.easing);
        // Each update advances 16 ms, so five make 80 of 160 ms and the next five reach the end.
        for (int i = 0; i < 5; i++) Context_anim_update_all(ui.c);
        EXPECT_EQ(Context_anim_get(ui.c, (uint64_t)&key, 100), k.half) << "easing " << k.easing;
        for (int i = 0; i < 5; i++) Context_anim_update_all(ui.c);
        EXPECT_FALSE(Context_anim_active(ui.c, (uint64_t)&key));
        EXPECT_EQ(Context_anim_get(ui.c, (uint64_t)&key, 100), 100);
    }
}

TEST(Animation, ARestartGoesOnFromTheCurrentValueAndA33rdIsIgnored) {
    TestUi ui;
    int keys[ANIM_MAX + 1];
    // One start more than the table holds. The last is refused, and reading its key gives the
    // target at once, as if the animation had already finished.
    for (int i = 0; i <= ANIM_MAX; i++) Context_anim_start(ui.c, (uint64_t)&keys[i], 0, 1000);
    EXPECT_EQ(ui.c->anim_count, ANIM_MAX);
    EXPECT_FALSE(Context_anim_active(ui.c, (uint64_t)&keys[ANIM_MAX]));
    EXPECT_EQ(Context_anim_get(ui.c, (uint64_t)&keys[ANIM_MAX], 100), 100);
    for (int i = 0; i < 30; i++) Context_anim_update_all(ui.c);  // 480 of 1000 ms
    int mid = Context_anim_get(ui.c, (uint64_t)&keys[0], 100);
    Context_anim_start(ui.c, (uint64_t)&keys[0], 0, 1000);
    // The restart asks for 0 and the target here is 0 too, so only a start from the current value
    // can give mid.
    EXPECT_EQ(Context_anim_get(ui.c, (uint64_t)&keys[0], 0), mid) << "a restart starts where it stood";
}

}  // namespace
