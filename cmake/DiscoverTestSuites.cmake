# Run by CTest (through the include file that ondivo_register_test_suites
# writes) when a test program is newer than its list of tests: lists the
# program's tests and writes one add_test per suite into ONDIVO_TESTS_FILE.
# Inputs: ONDIVO_EXE, ONDIVO_TESTS_FILE, ONDIVO_TEST_PREFIX, ONDIVO_RUN_SERIAL,
# ONDIVO_PROCESS_EACH, ONDIVO_WORKING_DIR.
cmake_policy(VERSION 3.25)
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${ONDIVO_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${ONDIVO_WORKING_DIR}"
    TIMEOUT 120
    RESULT_VARIABLE result
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${ONDIVO_EXE} failed (${result}):\n${listing}\n${errors}")
endif()

# Quotes a value for a CMake script.
function(ondivo_quoted out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "$" "\\$" value "${value}")
    set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

set(content "")
set(suites "")
# Comments of typed and value-parameterised tests follow the names; they may
# hold any character, so they go before the listing is split into lines.
string(REGEX REPLACE " *#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
    if(line STREQUAL "")
        continue()
    endif()
    if(line MATCHES "^  +(.+)$")
        if(NOT suite STREQUAL "")
            list(APPEND tests_${suite_id} "${CMAKE_MATCH_1}")
        endif()
    elseif(line MATCHES "^(.+)\\.$")
        set(suite "${CMAKE_MATCH_1}")
        string(MAKE_C_IDENTIFIER "${suite}" suite_id)
        set(suite_name_${suite_id} "${suite}")
        list(APPEND suites "${suite_id}")
        set(tests_${suite_id} "")
    endif()
endforeach()

set(count 0)
foreach(suite_id IN LISTS suites)
    set(suite "${suite_name_${suite_id}}")
    # Suites that only a parent test runs in a process of its own (their names
    # end in "Child"; they skip when run alone), and suites that are all disabled.
    if(suite MATCHES "Child$" OR suite MATCHES "(^|/)DISABLED_")
        continue()
    endif()
    set(tests "${tests_${suite_id}}")
    list(FILTER tests EXCLUDE REGEX "^DISABLED_")
    list(LENGTH tests n)
    if(n EQUAL 0)
        continue()
    endif()
    set(names "")
    set(filters "")
    set(costs "")
    if("${ONDIVO_TEST_PREFIX}${suite}" IN_LIST ONDIVO_PROCESS_EACH)
        foreach(test IN LISTS tests)
            list(APPEND names "${ONDIVO_TEST_PREFIX}${suite}.${test}")
            list(APPEND filters "${suite}.${test}")
        endforeach()
        set(per_test 1)
    else()
        list(APPEND names "${ONDIVO_TEST_PREFIX}${suite}")
        list(APPEND filters "${suite}.*")
        set(per_test ${n})
    endif()
    # A hung test ends its suite after five minutes plus half a minute per
    # further test, at most half an hour.
    math(EXPR timeout "300 + 30 * (${per_test} - 1)")
    if(timeout GREATER 1800)
        set(timeout 1800)
    endif()
    foreach(name filter IN ZIP_LISTS names filters)
        ondivo_quoted(qname "${name}")
        ondivo_quoted(qexe "${ONDIVO_EXE}")
        ondivo_quoted(qfilter "--gtest_filter=${filter}")
        ondivo_quoted(qdir "${ONDIVO_WORKING_DIR}")
        string(APPEND content "add_test(${qname} ${qexe} ${qfilter})\n")
        string(APPEND content "set_tests_properties(${qname} PROPERTIES WORKING_DIRECTORY ${qdir} "
            "ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${timeout} COST ${per_test}")
        if(ONDIVO_RUN_SERIAL)
            string(APPEND content " RUN_SERIAL TRUE")
        endif()
        string(APPEND content ")\n")
        math(EXPR count "${count} + 1")
    endforeach()
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "${ONDIVO_EXE} lists no tests")
endif()
file(WRITE "${ONDIVO_TESTS_FILE}" "${content}")
