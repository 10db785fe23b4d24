# Writes add_test lines, one per suite of TEST_EXECUTABLE, into OUT_FILE.
execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${status}):\n${listing}")
endif()
string(REPLACE "|" ";" emulator "${TEST_EMULATOR}")
string(REPLACE "|" ";" costs "${TEST_COSTS}")
set(content "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in column 0 and end with '.', maybe followed by a type comment.
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${TEST_PREFIX}${suite}")
    set(cost "")
    foreach(pair IN LISTS costs)
      if(pair MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
        set(cost " COST ${CMAKE_MATCH_2}")
      endif()
    endforeach()
    set(command "")
    foreach(part IN LISTS emulator)
      string(APPEND command " [==[${part}]==]")
    endforeach()
    string(APPEND content
      "add_test([==[${name}]==]${command} [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " LABELS [==[${TEST_LABELS}]==] TIMEOUT ${TEST_TIMEOUT}${cost})\n")
  endif()
endforeach()
file(WRITE "${OUT_FILE}" "${content}")
