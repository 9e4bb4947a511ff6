# Page rendering client: binding and back-end choice, the fallback's page loads and tiles,
# snapping, the open dialog, PDFium's own FreeType, and (under a private Xvfb) the GPU upload.

# Stand-ins for libvelloid.so, one folder each, named as the binding looks for the library.
foreach(kind missing_export open_fails huge_curve)
  string(TOUPPER ${kind} define)
  add_library(pdf_fake_${kind} SHARED pdf_fake_velloid.cpp)
  target_compile_definitions(pdf_fake_${kind} PRIVATE FAKE_${define}=1)
  set_target_properties(pdf_fake_${kind} PROPERTIES OUTPUT_NAME velloid
    LIBRARY_OUTPUT_DIRECTORY ${VEMORA_OUT}/pdf_fakes/${kind})
endforeach()

# Renders with a plainly loaded PDFium in a process holding no other FreeType.
add_executable(pdf_plain_render pdf_plain_render.cpp)
target_include_directories(pdf_plain_render PRIVATE ${CMAKE_SOURCE_DIR}/velloid)
target_link_libraries(pdf_plain_render PRIVATE ${CMAKE_DL_LIBS})

set(PDF_TEST_COMMON pdf_test_util.cpp ${CMAKE_SOURCE_DIR}/tests/velloid/pdf_fixture.cpp)
function(pdf_test_target name)
  add_executable(${name} ${ARGN} ${PDF_TEST_COMMON})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/tests/velloid ${CMAKE_SOURCE_DIR}/velloid)
  target_compile_definitions(${name} PRIVATE VEMORA_CORPUS_DIR="${VEMORA_CORPUS}"
    VEMORA_IMGDIFF="${CMAKE_SOURCE_DIR}/../shared/tools/imgdiff.py"
    PDF_PLAIN_RENDER="$<TARGET_FILE:pdf_plain_render>")
  target_link_libraries(${name} PRIVATE zemui_internal GTest::gtest_main)
  # The libraries are loaded at run time from the test's own folder.
  add_dependencies(${name} velloid pdf_plain_render pdf_fake_missing_export pdf_fake_open_fails
    pdf_fake_huge_curve)
endfunction()

pdf_test_target(zemui_pdf_tests pdf_bind_test.cpp pdf_cpu_load_test.cpp pdf_snap_test.cpp pdf_thumb_test.cpp
  pdf_tiles_test.cpp pdf_freetype_test.cpp pdf_dialog_test.cpp)
if(VEMORA_TSAN)
  # The calls that meet the client's threads: page loads, tile jobs, opens and closes.
  gtest_discover_tests(zemui_pdf_tests TEST_FILTER "PdfCpuLoad.*:PdfBind.*:PdfTiles.*"
    DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  return()
endif()
gtest_discover_tests(zemui_pdf_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)

pdf_test_target(zemui_pdf_gpu_tests pdf_gpu_test.cpp)
set_target_properties(zemui_pdf_gpu_tests PROPERTIES
  CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_SOURCE_DIR}/gl_xvfb.sh)
gtest_discover_tests(zemui_pdf_gpu_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
