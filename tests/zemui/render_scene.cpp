// zemui_render_scene: draws one scene with every drawable quad mode and text at several sizes in
// both faces into an off-screen target, writes it as PNG and times it.
//
//   zemui_render_scene [--out scene.png] [--scale S] [--frames N]
//
// Timing: N frames of the whole scene, each ended with glFinish; the median is printed. Run it
// through gl_xvfb.sh (it needs an X display for its GL context).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "render_gl.h"
#include "render_internal.h"

// Draws a fixed picture of shapes, icons, an image, clipping and text, saves it as PNG and, with
// --frames, prints frame times. main gets the GL context first, loads a generated picture, then
// draws the same scene repeatedly through draw_scene inside an open frame. Fonts are built when
// selecting them fails, which makes the first frame dearer than the later ones. The scene is laid
// out in unscaled units, and the target is that size times the scale.
static const int SCENE_W = 1200, SCENE_H = 760;

// Uses the monotonic clock, so a change of the system time cannot distort a frame time; only the
// difference between two calls has a meaning.
static double now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The process id in the name keeps two runs at the same time from overwriting each other's
// picture. The caller deletes the file.
static std::string write_test_image() {
    std::string path = "/tmp/zemui_scene_" + std::to_string(getpid()) + ".ppm";
    FILE* f = fopen(path.c_str(), "wb");
    const int w = 48, h = 32;
    fprintf(f, "P6\n# scene picture\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Squares of 8 pixels: x = 10, y = 3 gives 1 + 0, which is odd, so a plain yellow
            // square. Even squares hold a gradient whose largest values, 47 * 5 = 235 and 31 * 7 =
            // 217, still fit in a byte.
            int check = ((x / 8) + (y / 8)) & 1;
            fputc(check ? 230 : x * 5, f);
            fputc(check ? 230 : y * 7, f);
            fputc(check ? 60 : 200, f);
        }
    fclose(f);
    return path;
}

static void label(int x, int y, const char* text) {
    if (!zemui_select_font(12, 0)) zemui_build_font_atlas_variant(12, 0);
    zemui_set_fill(0x9AA0A6);
    zemui_draw_atlas_text(text, x, y);
}

// The selected font and the fill colour stay changed after the call, so a shape drawn next has to
// set its own fill.
static void text_at(int size, int variant, int rgb, int x, int y, const char* text) {
    if (!zemui_select_font(size, variant)) zemui_build_font_atlas_variant(size, variant);
    zemui_set_fill(rgb);
    zemui_draw_atlas_text(text, x, y);
}

static void draw_scene(int image_slot) {
    zemui_clear(0x202124);

    // shapes
    label(20, 8, "rectangles, rounded, borders, glows");
    zemui_set_fill(0x4285F4);
    zemui_fill_rect(20, 28, 60, 40);
    zemui_set_stroke(0xE8EAED);
    zemui_set_line_width(1);
    zemui_stroke_rect(92, 28, 60, 40);
    zemui_set_line_width(3);
    zemui_stroke_rect(164, 28, 60, 40);
    zemui_set_fill(0x34A853);
    zemui_fill_rounded_rect(236, 28, 60, 40, 6);
    zemui_fill_rounded_rect(308, 28, 90, 24, 100);  // capsule
    zemui_set_line_width(1.5f);
    zemui_set_stroke(0xFBBC04);
    zemui_stroke_rounded_rect(410, 28, 60, 40, 10);
    // The translucent shape covers the outlined one from x = 440 to 470, so the picture shows
    // blending over earlier drawing.
    zemui_set_fill_alpha(0xEA4335, 140);
    zemui_fill_rounded_rect(440, 44, 60, 40, 12);
    zemui_set_fill(0x8AB4F8);
    // The last argument is packed here instead of being a plain radius: 8 in the low byte, 10 in
    // the byte above it, and bit 16 set. The next call sets bit 17 as well.
    zemui_fill_rounded_rect(520, 28, 90, 40, 65536 | (10 << 8) | 8);
    zemui_fill_rounded_rect(624, 28, 90, 40, 65536 | 131072 | (14 << 8) | 12);

    label(740, 8, "ellipses");
    zemui_set_fill(0xF28B82);
    zemui_fill_ellipse(740, 28, 60, 40);
    zemui_fill_ellipse(812, 28, 40, 40);
    zemui_set_stroke(0xE8EAED);
    zemui_set_line_width(2);
    zemui_stroke_ellipse(864, 28, 60, 40);
    zemui_set_line_width(1);
    zemui_stroke_ellipse(936, 28, 40, 40);

    label(1000, 8, "lines");
    const float widths[] = {1, 2, 4};
    for (int i = 0; i < 3; i++) {
        zemui_set_line_width(widths[i]);
        zemui_set_stroke(0xE8EAED);
        zemui_draw_line(1000 + i * 60, 30, 1050 + i * 60, 70);
        zemui_draw_line(1000 + i * 60, 75, 1050 + i * 60, 75);
    }
    zemui_set_line_width(5);
    // Both ends are the same point, which covers the line of zero length.
    zemui_draw_line(1185, 40, 1185, 40);

    // icons at three sizes
    label(20, 96, "icons 11..30 at 16, 24 and 40");
    zemui_set_stroke(0xE8EAED);
    for (int icon = 11; icon <= 30; icon++) {
        // At 58 units per icon, icon 30 starts at 20 + 19 * 58 = 1122, and its largest version
        // ends at 1162, inside the 1200-unit width.
        int x = 20 + (icon - 11) * 58;
        zemui_draw_icon(icon, x, 116, 16, 16);
        zemui_draw_icon(icon, x, 138, 24, 24);
        zemui_draw_icon(icon, x, 168, 40, 40);
    }

    // image and clipping
    label(20, 218, "image 1:1 and stretched; nested clip");
    zemui_draw_image(image_slot, 20, 238, 48, 32);
    zemui_draw_image(image_slot, 80, 238, 144, 96);
    zemui_set_fill(0x3C4043);
    zemui_fill_rect(240, 238, 160, 96);
    zemui_push_clip(250, 248, 120, 60);
    // This rectangle runs past the first one. Their overlap is x 300 to 370 and y 248 + 10 = 258
    // to 308, well inside the bounds of the ellipse drawn next.
    zemui_push_clip(300, 258, 200, 200);
    zemui_set_fill(0x81C995);
    zemui_fill_ellipse(240, 238, 160, 96);
    // One pop for each push; a clip left in place would also cut the text that follows.
    zemui_pop_clip();
    zemui_pop_clip();

    // text: interface face and the embedded monospace face, light on dark and dark on light
    label(420, 218, "Inter (variants 0, 1) and Iosevka (2, 3)");
    const int sizes[] = {11, 13, 16, 20, 28};
    int y = 236;
    for (int s : sizes) {
        char line[160];
        snprintf(line, sizeof(line), "%d px  Takeoff 12'-6\" area 48.25 m\xC2\xB2 \xE2\x80\x94 Fox", s);
        text_at(s, 0, 0xE8EAED, 420, y, line);
        // The line step is 1.25 times the size in whole numbers, plus 2: size 13 gives 16 + 2 =
        // 18.
        y += s * 5 / 4 + 2;
    }
    text_at(16, 1, 0xFFFFFF, 420, y, "Bold 16 px: Measurements, Notes, Export CSV");

    zemui_set_fill(0xF1F3F4);
    zemui_fill_rect(20, 410, 1160, 340);
    y = 418;
    for (int s : sizes) {
        text_at(s, 0, 0x202124, 30, y, "Quick brown fox jumps 0123456789");
        text_at(s, 1, 0x202124, 620, y, "Bold: Pack my box with jugs");
        y += s * 5 / 4 + 4;
    }
    const int mono[] = {12, 14, 18};
    for (int s : mono) {
        text_at(s, 2, 0x1A73E8, 30, y, "mono: for (int i = 0; i < n; i++) { x[i] = 0x1F; } // ok");
        text_at(s, 3, 0x1A73E8, 620, y, "bold: {} [] () <> => != == ~ | &");
        y += s * 5 / 4 + 4;
    }
    text_at(16, 0, 0x202124, 30, y,
            "Fallbacks: \xE4\xB8\xAD\xE6\x96\x87 \xE6\x97\xA5\xE6\x9C\xAC "
            "\xE2\x86\x92 \xE2\x88\x9A \xCE\xA9 \xC3\xA9\xC3\xBC\xC3\xB1");
    text_at(16, 2, 0x202124, 620, y, "Mono CJK \xE4\xB8\xAD\xE6\x96\x87|ab|");
    if (!zemui_select_font(14, 0)) zemui_build_font_atlas_variant(14, 0);
    zemui_set_fill(0x5F6368);
    zemui_draw_atlas_text_vertical("Vertical text", 1160, 420);
    if (!zemui_select_font(20, 0)) zemui_build_font_atlas_variant(20, 0);
    zemui_set_fill(0x202124);
    zemui_draw_atlas_debug(900, 612, 256, 128);
}

int main(int argc, char** argv) {
    const char* out = "scene.png";
    float scale = 1.0f;
    int frames = 0;
    for (int i = 1; i < argc; i++) {
        // An option counts only if a value follows it; a trailing option or an unknown word is
        // skipped without a message.
        if (!strcmp(argv[i], "--out") && i + 1 < argc)
            out = argv[++i];
        else if (!strcmp(argv[i], "--scale") && i + 1 < argc)
            scale = (float)atof(argv[++i]);
        else if (!strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = atoi(argv[++i]);
    }
    if (!gl_test_ready()) {
        fprintf(stderr, "render_scene: no GL context (run through gl_xvfb.sh)\n");
        return 1;
    }
    GlTarget t = gl_target_make((int)(SCENE_W * scale), (int)(SCENE_H * scale));
    std::string image = write_test_image();
    int slot = zemui_load_image(image.c_str());
    zem_render_set_target_framebuffer(t.fbo);

    std::vector<double> times;
    // One pass more than asked, because pass 0 is not timed: --frames 20 draws 21 and keeps 20
    // times. Without the option two passes are drawn.
    for (int f = 0; f < (frames > 0 ? frames : 1) + 1; f++) {
        double t0 = now_ms();
        zem_render_begin_frame(t.w, t.h, scale, scale, 0.0f);
        draw_scene(slot);
        gl_frame_end();
        if (f > 0) times.push_back(now_ms() - t0);  // the first frame rasterises every glyph
    }
    // Nothing is drawn in this extra frame, since the pixels read below must still be those of the
    // last scene.
    zem_render_begin_frame(t.w, t.h, scale, scale, 0.0f);
    printf("quads %d, draw calls %d\n", zemui_frame_quads(), zem_render_draws_last());
    if (frames > 0) {
        std::sort(times.begin(), times.end());
        // At least one time exists here because frames is above 0. An even count takes the upper
        // of the two middle values: 4 times give index 2.
        printf("frame median %.2f ms over %d frames (min %.2f, max %.2f)\n", times[times.size() / 2],
               (int)times.size(), times.front(), times.back());
    }
    std::vector<uint8_t> px = gl_target_read(t);
    int ok = stbi_write_png(out, t.w, t.h, 4, px.data(), t.w * 4);
    printf("%s %s\n", ok ? "wrote" : "could not write", out);
    unlink(image.c_str());
    return ok ? 0 : 1;
}
