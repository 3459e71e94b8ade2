# Registers the tests of a GoogleTest program with CTest, one CTest test per
# test suite: the suite's tests run one after another in one process, which
# loads Qt, the fonts, the plug-ins and the sound library once for them all
# instead of once per test. A suite named in ONDIVO_TESTS_PROCESS_EACH (as
# "<prefix>Suite") keeps a process per test: its tests need a fresh process
# each (say why where the name is added).
#
#   ondivo_register_test_suites(<target> [TEST_PREFIX <prefix>] [RUN_SERIAL])
#
# The suites are listed when CTest runs (the program's --gtest_list_tests, as
# CMake's own discovery does before each test run), so a suite added to a
# source needs no configuration step. Suites whose names end in "Child"
# (e.g. "…OnScreenChild") run only inside a parent test that starts them in a
# process of its own, often on a virtual screen, and are not registered. Each
# test gets the offscreen platform, a time-out that grows with the number of
# its tests, and a cost by that number, so that CTest starts the longest
# suites first.
set(ONDIVO_TESTS_PROCESS_EACH "" CACHE STRING
    "Test suites (\"<prefix>Suite\") whose tests each run in a process of their own")
set(ONDIVO_DISCOVER_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/DiscoverTestSuites.cmake)

function(ondivo_register_test_suites target)
    cmake_parse_arguments(ARG "RUN_SERIAL" "TEST_PREFIX" "" ${ARGN})
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_tests.cmake")
    set(serial FALSE)
    if(ARG_RUN_SERIAL)
        set(serial TRUE)
    endif()
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(exe \"$<TARGET_FILE:${target}>\")
if(EXISTS \"\${exe}\")
    if(NOT EXISTS \"${tests_file}\" OR \"\${exe}\" IS_NEWER_THAN \"${tests_file}\"
       OR \"${ONDIVO_DISCOVER_SUITES_SCRIPT}\" IS_NEWER_THAN \"${tests_file}\")
        set(ONDIVO_EXE \"\${exe}\")
        set(ONDIVO_TESTS_FILE \"${tests_file}\")
        set(ONDIVO_TEST_PREFIX \"${ARG_TEST_PREFIX}\")
        set(ONDIVO_RUN_SERIAL ${serial})
        set(ONDIVO_PROCESS_EACH \"${ONDIVO_TESTS_PROCESS_EACH}\")
        set(ONDIVO_WORKING_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")
        include(\"${ONDIVO_DISCOVER_SUITES_SCRIPT}\")
    endif()
    include(\"${tests_file}\")
else()
    add_test(\"${ARG_TEST_PREFIX}${target}_NOT_BUILT\" \"${target}_NOT_BUILT\")
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
