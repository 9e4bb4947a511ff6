// Band jobs add shapes from several threads at once; the packed textures must not depend on the
// interleaving. Run under the thread sanitizer (the tsan preset) as well.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "shapes.h"

using slughorn::Atlas;
using slughorn::Key;
using namespace shapes;

namespace {

constexpr int kShapes = 400;

Atlas::ShapeInfo shapeFor(int i) {
    // A mix of sizes and band counts, numbers and texts.
    float r = 3.0f + float(i % 17);
    Curves c = concat(circle(0, 0, r, true, 4 + i % 9), rect(-r / 3, -r / 4, r / 3, r / 4, false));
    return info(c, i % 5 == 0 ? 6 : 0, i % 7 == 0 ? 9 : 0);
}

Key keyFor(int i) { return i % 3 == 0 ? Key("g" + std::to_string(i)) : Key(uint32_t(i)); }

}  // namespace

TEST(Parallel, ConcurrentAddShapeMatchesSerialBuild) {
    Atlas serial(8192);
    for (int i = 0; i < kShapes; ++i) serial.addShape(keyFor(i), shapeFor(i));
    serial.build();

    Atlas parallel(8192);
    std::atomic<int> next{kShapes};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Hand out shapes from the top down, so the insertion order differs from the
            // serial run as well as between threads.
            for (int i; (i = --next) >= 0;) parallel.addShape(keyFor(i), shapeFor(i));
        });
    }
    for (std::thread& t : threads) t.join();
    parallel.build();

    ASSERT_EQ(parallel.shapeCount(), size_t(kShapes));
    ASSERT_EQ(parallel.curveTextureBytes(), serial.curveTextureBytes());
    ASSERT_EQ(parallel.bandTextureBytes(), serial.bandTextureBytes());
    EXPECT_EQ(std::memcmp(parallel.curveTextureData(), serial.curveTextureData(), serial.curveTextureBytes()),
              0);
    EXPECT_EQ(std::memcmp(parallel.bandTextureData(), serial.bandTextureData(), serial.bandTextureBytes()),
              0);
    for (int i = 0; i < kShapes; ++i) {
        auto a = serial.getShape(keyFor(i)), b = parallel.getShape(keyFor(i));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->bandLocX, b->bandLocX);
        EXPECT_EQ(a->bandLocY, b->bandLocY);
    }
}
