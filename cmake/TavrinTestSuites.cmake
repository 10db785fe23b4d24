# One CTest entry per GoogleTest suite of a program, for programs whose start is the
# expensive part (a private X server and Qt per process, or the whole engine under the
# sanitizers): running each case in its own process cost ten times the tests themselves.
# The suites are listed after each build, like gtest_discover_tests does for single cases.
set(_TAVRIN_SUITE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TavrinListSuites.cmake)

# COSTS names suites that take minutes, as SUITE=SECONDS: CTest starts the costliest first, so on
# a fresh build they do not end a run with the other processors idle.
function(tavrin_discover_test_suites target)
  cmake_parse_arguments(ARG "" "PREFIX;LABELS;TIMEOUT;WORKING_DIRECTORY" "COSTS" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  get_target_property(emulator ${target} CROSSCOMPILING_EMULATOR)
  if(NOT emulator)
    set(emulator "")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  string(REPLACE ";" "|" emulator_arg "${emulator}")
  string(REPLACE ";" "|" costs_arg "${ARG_COSTS}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -DTEST_EXECUTABLE=$<TARGET_FILE:${target}>
      "-DTEST_EMULATOR=${emulator_arg}"
      -DTEST_PREFIX=${ARG_PREFIX}
      -DTEST_LABELS=${ARG_LABELS}
      -DTEST_TIMEOUT=${ARG_TIMEOUT}
      -DTEST_WORKING_DIR=${ARG_WORKING_DIRECTORY}
      "-DTEST_COSTS=${costs_arg}"
      -DOUT_FILE=${out}
      -P ${_TAVRIN_SUITE_SCRIPT}
    BYPRODUCTS ${out}
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${out})
endfunction()
