# Quad renderer, images and text. Tests that need OpenGL run under a private Xvfb through
# gl_xvfb.sh (the test program's launcher, so discovery and every test go through it).

# Rules without a GPU: UTF-8, widths, atlases and glyph cells, the PPM reader.
add_executable(zemui_text_tests fonts_text_test.cpp quads_ppm_test.cpp)
target_link_libraries(zemui_text_tests PRIVATE zemui_internal GTest::gtest_main)
gtest_discover_tests(zemui_text_tests TEST_PREFIX "zemui_text.")

# Pixels on small off-screen targets of a GL 3.3 core context.
add_executable(zemui_render_tests quads_pixels_test.cpp quads_images_test.cpp
  render_pipeline_test.cpp fonts_glyph_test.cpp quads_layer_test.cpp render_gl.cpp)
target_include_directories(zemui_render_tests PRIVATE /usr/include/stb)
target_link_libraries(zemui_render_tests PRIVATE zemui_internal GTest::gtest_main)
set_target_properties(zemui_render_tests PROPERTIES
  CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_SOURCE_DIR}/gl_xvfb.sh)
gtest_discover_tests(zemui_render_tests TEST_PREFIX "zemui_render." DISCOVERY_TIMEOUT 30)

# A scene of every drawable mode and text in both faces: writes a PNG and times frames.
add_executable(zemui_render_scene render_scene.cpp render_gl.cpp)
target_include_directories(zemui_render_scene PRIVATE /usr/include/stb)
target_link_libraries(zemui_render_scene PRIVATE zemui_internal GTest::gtest)
