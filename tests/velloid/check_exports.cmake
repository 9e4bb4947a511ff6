execute_process(COMMAND nm -D --defined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [TDBRVW] [^\n]+" rows "${out}")
set(names "")
foreach(r ${rows})
  string(REGEX REPLACE "^[0-9a-f]+ . " "" n "${r}")
  list(APPEND names ${n})
endforeach()
set(expected velloid_open velloid_close velloid_load_page velloid_prebuild velloid_page_width
  velloid_page_height velloid_curve_texture velloid_band_texture velloid_texture_log2_width
  velloid_instances velloid_lines velloid_line_groups velloid_merged velloid_image_count
  velloid_image velloid_corners velloid_snap velloid_stats velloid_set_line_mode
  velloid_set_merged_mode velloid_page_retain velloid_page_release velloid_thumbnail velloid_free velloid_pdfium_lock)
list(SORT names)
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports differ:\n got: ${names}\n want: ${expected}")
endif()
message(STATUS "25 exports")
