# Vector page drawing: the frame geometry alone, and (under a private Xvfb, gl_xvfb.sh) the
# GPU picture against the CPU reference, the retained page image against direct drawing.

add_executable(zemui_slug_plan_tests pdf_plan_test.cpp)
target_link_libraries(zemui_slug_plan_tests PRIVATE zemui_internal GTest::gtest_main)
target_include_directories(zemui_slug_plan_tests PRIVATE ${CMAKE_SOURCE_DIR}/velloid)
gtest_discover_tests(zemui_slug_plan_tests)

if(TARGET velloid AND TARGET slug_ref)
  add_executable(zemui_slug_tests slug_scenes_test.cpp slug_cache_test.cpp slug_gl.cpp render_gl.cpp
    ${CMAKE_SOURCE_DIR}/tests/velloid/pdf_fixture.cpp)
  target_include_directories(zemui_slug_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/tests/velloid /usr/include/stb)
  target_compile_definitions(zemui_slug_tests PRIVATE VEMORA_CORPUS_DIR="${VEMORA_CORPUS}")
  # Pages come through the client's run-time binding, as in the program: linking libvelloid.so
  # here would bind its PDFium to the system FreeType that the platform layer links.
  target_link_libraries(zemui_slug_tests PRIVATE zemui_internal slug_ref GTest::gtest_main)
  add_dependencies(zemui_slug_tests velloid)
  set_target_properties(zemui_slug_tests PROPERTIES
    CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_SOURCE_DIR}/gl_xvfb.sh)
  gtest_discover_tests(zemui_slug_tests DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT 600)
  # The linear-colour switch is read once a process: its test has a process of its own.
  add_test(NAME zemui_slug_linear COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gl_xvfb.sh
    $<TARGET_FILE:zemui_slug_tests> --gtest_filter=SlugLinear.*)
  set_tests_properties(zemui_slug_linear PROPERTIES ENVIRONMENT ZEMUI_SRGB_LINEAR=1
    TIMEOUT 120)
  # So is the exact-width switch.
  add_test(NAME zemui_slug_exact_width COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gl_xvfb.sh
    $<TARGET_FILE:zemui_slug_tests> --gtest_filter=SlugWidth.*)
  set_tests_properties(zemui_slug_exact_width PROPERTIES ENVIRONMENT ZEMUI_PDF_EXACT_WIDTH=1
    TIMEOUT 120)
endif()
