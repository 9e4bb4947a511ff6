// The interface program's build (compile-error lines, the fallback without the grid mode) and the
// sRGB-linear switch, checked on an sRGB off-screen target.
#include <stdlib.h>

#include <string>

#include <epoxy/gl.h>

#include "render_gl.h"
#include "render_internal.h"
#include "shader_build.h"

// Checks the renderer's setup in two tests. The first builds the shader program from sound and
// broken sources and looks at the return code, the grid flag and the text on stderr. The second
// sets up the renderer again for each value of ZEMUI_SRGB_LINEAR, draws a small frame and reads
// back a few pixels. Both need the context from gl_test_ready, and the second ends by setting up
// the renderer with the variable unset.
extern "C" const unsigned char glsl_zemui_shader_vs[];
extern "C" const unsigned char glsl_zemui_shader_fs[];
extern "C" const unsigned char glsl_zemui_icons[];

namespace {

TEST(ShaderBuild, ErrorLinesAndGridFallback) {
    REQUIRE_GL();
    const std::string vs = (const char*)glsl_zemui_shader_vs;
    const std::string fs = (const char*)glsl_zemui_shader_fs;
    const std::string icons = (const char*)glsl_zemui_icons;
    const std::string broken = "this is not a shader;\n";
    // The bad line counts only while ZEMUI_NO_GRID is undefined, so a build with that macro
    // defined can still succeed: result 0 with grid 0.
    const std::string grid_only_broken = "#ifndef ZEMUI_NO_GRID\n" + broken + "#endif\n" + fs;
    // A null says or never skips that check. The grid value is compared only when the build
    // succeeds, so the 1 in the vertex row has no effect.
    const struct {
        const char* name;
        std::string vs, fs;
        int result, grid;
        const char* says;
        const char* never;
    } cases[] = {
        {"sound", vs, fs, 0, 1, nullptr, "[zemui]"},
        {"grid part broken", vs, grid_only_broken, 0, 0, "[zemui] PS compile error: ", "(no grid)"},
        {"pixel stage broken", vs, broken, -1, 0, "[zemui] PS compile error (no grid): ", nullptr},
        {"vertex stage broken", broken, fs, -1, 1, "[zemui] VS compile error: ", "PS compile"},
    };
    for (const auto& c : cases) {
        ZemShaderSources src = {c.vs.c_str(), icons.c_str(), c.fs.c_str()};
        unsigned program = 0;
        int grid = -1;
        ::testing::internal::CaptureStderr();
        int r = zem_shader_build(&src, 0, &program, &grid);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.result) << c.name;
        if (r == 0) {
            EXPECT_EQ(grid, c.grid) << c.name;
            glDeleteProgram(program);
        }
        if (c.says) {
            EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
        }
        if (c.never) {
            EXPECT_EQ(err.find(c.never), std::string::npos) << c.name << ": " << err;
        }
    }
}

// Half-transparent white over black: blended in linear light it is stored as sRGB 188, blended
// as stored bytes it is 128. Opaque colours and the clear colour come back unchanged either way.
TEST(SrgbSwitch, OnlyExactlyOneTurnsItOn) {
    REQUIRE_GL();
    const struct {
        const char* value;  // null = unset
        int on;
    } cases[] = {{"1", 1}, {nullptr, 0}, {"0", 0}, {"1 ", 0}, {"10", 0}};
    for (const auto& c : cases) {
        if (c.value)
            setenv("ZEMUI_SRGB_LINEAR", c.value, 1);
        else
            unsetenv("ZEMUI_SRGB_LINEAR");
        // The environment is changed before this restart, so each case gets a renderer initialised
        // under its own value.
        zem_render_shutdown();
        ASSERT_EQ(zem_render_init(), 0);
        EXPECT_EQ(zem_srgb_linear_enabled(), c.on) << (c.value ? c.value : "unset");

        GlTarget t = gl_target_make(12, 4, true);
        zem_render_set_target_framebuffer(t.fbo);
        zem_render_begin_frame(t.w, t.h, 1.0f, 1.0f, 0.0f);
        zemui_clear(0x808080);
        zemui_set_fill(0x000000);
        zemui_fill_rect(0, 0, 4, 4);
        // 128 / 255 is about 0.502. Taken as linear light, that encodes to about 0.737 in sRGB,
        // and 0.737 * 255 gives 188.
        zemui_set_fill_alpha(0xFFFFFF, 128);
        zemui_fill_rect(0, 0, 4, 4);
        zemui_set_fill(0x336699);
        zemui_fill_rect(4, 0, 4, 4);
        gl_frame_end();
        std::vector<uint8_t> img = gl_target_read(t);
        // The samples lie one pixel or more inside their rectangles, away from any edge smoothing.
        // Column 10 is outside both rectangles, which end at column 8, so it shows the clear
        // colour.
        const uint8_t* half = &img[(1 * 12 + 1) * 4];
        const uint8_t* solid = &img[(1 * 12 + 5) * 4];
        const uint8_t* cleared = &img[(1 * 12 + 10) * 4];
        int want_half = c.on ? 188 : 128;
        EXPECT_NEAR(half[0], want_half, 1) << (c.value ? c.value : "unset");
        EXPECT_NEAR(solid[0], 0x33, 1);
        EXPECT_NEAR(solid[1], 0x66, 1);
        EXPECT_NEAR(solid[2], 0x99, 1);
        EXPECT_NEAR(cleared[0], 0x80, 1);
        gl_target_free(&t);
    }
    unsetenv("ZEMUI_SRGB_LINEAR");
    zem_render_shutdown();
    ASSERT_EQ(zem_render_init(), 0);
}

}  // namespace
