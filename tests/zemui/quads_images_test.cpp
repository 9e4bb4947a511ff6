// Images: the 32-slot cache and its reload rules, and one image drawn pixel for pixel.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "render_gl.h"
#include "render_internal.h"

namespace {

// Writes small PPM files into a per-process directory and loads them through the image cache,
// checking which slot number comes back and what size it reports. SetUp releases the cache before
// each test, because the tests count on slots being handed out from 0. The files' modification
// times are set by hand, so a rewrite counts as a change however quickly it follows the first
// write. The last test goes on to draw a loaded image and compares the target's pixels.
class ImageSlots : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        // The process id keeps test processes running side by side apart. From the second test on
        // mkdir finds the directory already there, which does no harm, so its result is not looked
        // at.
        dir = ::testing::TempDir() + "zemui_images_" + std::to_string(getpid()) + "/";
        mkdir(dir.c_str(), 0700);
        zem_images_release();
    }
    // A w x h image whose every pixel is (v, v, v); mtime_s sets the file's modification time.
    std::string write(const std::string& name, int w, int h, int v, long mtime_s = 1000) {
        std::string path = dir + name;
        FILE* f = fopen(path.c_str(), "wb");
        fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (int i = 0; i < w * h * 3; i++) fputc(v, f);
        fclose(f);
        // The first entry is the access time and the second the modification time, both in whole
        // seconds.
        struct timespec times[2] = {{mtime_s, 0}, {mtime_s, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }
    std::string dir;
};

TEST_F(ImageSlots, SamePathReusesSlotAndReloadsWhenChanged) {
    std::string a = write("a.ppm", 3, 2, 10);
    int slot = zemui_load_image(a.c_str());
    ASSERT_GE(slot, 0);
    EXPECT_EQ(zemui_load_image(a.c_str()), slot);
    // Size and modification time both change here, from 1000 to 2000, under the same path.
    write("a.ppm", 5, 4, 10, 2000);
    EXPECT_EQ(zemui_load_image(a.c_str()), slot);
    EXPECT_EQ(zemui_image_width(slot), 5);
    EXPECT_EQ(zemui_image_height(slot), 4);
}

TEST_F(ImageSlots, PathRules) {
    write("thumb.ppm", 2, 2, 1);
    write("bad.ppm", 2, 2, 1);
    // Overwrites the good file: the header promises 2 * 2 * 3 = 12 bytes of pixels but 5 follow.
    FILE* f = fopen((dir + "bad.ppm").c_str(), "wb");
    fputs("P6 2 2 255\nshort", f);
    fclose(f);
    const struct {
        std::string path;
        bool ok;
    } cases[] = {
        {dir + "thumb.png", true},  // the PPM twin of a PNG name
        {dir + "thumb.PNG", true},
        {dir + "missing.png", false},
        {dir + "thumb.ppm", true},
        {dir + "bad.ppm", false},
        {dir + "thumb.bmp", false},
        {"", false},
        {"/" + std::string(1100, 'a') + ".ppm", false},
    };
    for (const auto& c : cases) EXPECT_EQ(zemui_load_image(c.path.c_str()) >= 0, c.ok) << c.path;
    // Valid slots are 0 to 31, so these are the nearest numbers outside on either side.
    EXPECT_EQ(zemui_image_width(-1), 0);
    EXPECT_EQ(zemui_image_width(32), 0);
}

TEST_F(ImageSlots, FullCacheReplacesLeastRecentlyUsed) {
    for (int i = 0; i < 32; i++)
        ASSERT_EQ(zemui_load_image(write("i" + std::to_string(i) + ".ppm", 1, 1, i).c_str()), i);
    // slot 0 drawn and slot 1 loaded again: slot 2 is now the least recently used
    zem_render_begin_frame(0, 0, 1.0f, 1.0f, 0.0f);
    zemui_draw_image(0, 0, 0, 4, 4);
    EXPECT_EQ(zemui_load_image((dir + "i1.ppm").c_str()), 1);
    int slot = zemui_load_image(write("new.ppm", 7, 1, 99).c_str());
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(zemui_image_width(2), 7);
    // a failed load leaves every slot as it was
    EXPECT_EQ(zemui_load_image((dir + "nothing.ppm").c_str()), -1);
    // The width of 7 marks the replaced slot, as the 32 images loaded first are 1 pixel wide.
    EXPECT_EQ(zemui_image_width(2), 7);
    EXPECT_EQ(zemui_image_width(3), 1);
}

TEST_F(ImageSlots, DrawnPixelForPixel) {
    std::string path = dir + "quad.ppm";
    FILE* f = fopen(path.c_str(), "wb");
    const uint8_t px[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 100, 50}};
    fputs("P6\n2 2\n255\n", f);
    fwrite(px, 1, sizeof(px), f);
    fclose(f);
    int slot = zemui_load_image(path.c_str());
    ASSERT_GE(slot, 0);
    GlTarget t = gl_target_make(4, 3);
    gl_frame_begin(t);
    zemui_draw_image(slot, 1, 1, 2, 2);
    gl_frame_end();
    std::vector<uint8_t> want(4 * 3 * 4, 0);
    // The ground is opaque black, so alpha is 255 in all 12 pixels, also outside the image.
    for (int i = 0; i < 12; i++) want[i * 4 + 3] = 255;
    for (int i = 0; i < 4; i++) {
        // Pixel i lands one column and one row in from the corner: i = 3 goes to column 2, row 2,
        // which is byte (2 * 4 + 2) * 4 = 40.
        uint8_t* o = &want[(((i / 2) + 1) * 4 + (i % 2) + 1) * 4];
        o[0] = px[i][0], o[1] = px[i][1], o[2] = px[i][2];
    }
    EXPECT_TRUE(gl_images_near(gl_target_read(t), want, 4, 3, 1, "image"));
    gl_target_free(&t);
}

}  // namespace
