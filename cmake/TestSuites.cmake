# Run by CTest before it reads a directory's tests: registers one test per
# GoogleTest suite of a test executable (see tovik_tests_by_suite in
# Tovik.cmake), so that the suite's tests share one process. The list is made
# again whenever the executable is newer than it.
#
# Set by the including file: TOVIK_SUITES_EXE, TOVIK_SUITES_OUT,
# TOVIK_SUITES_DIR (working directory), TOVIK_SUITES_LABEL, TOVIK_SUITES_ENV,
# TOVIK_SUITES_TARGET.

if(NOT EXISTS "${TOVIK_SUITES_EXE}")
  add_test("${TOVIK_SUITES_TARGET}_NOT_BUILT" "${TOVIK_SUITES_EXE}")
  return()
endif()

if(NOT EXISTS "${TOVIK_SUITES_OUT}" OR
   "${TOVIK_SUITES_EXE}" IS_NEWER_THAN "${TOVIK_SUITES_OUT}" OR
   "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${TOVIK_SUITES_OUT}")
  execute_process(
    COMMAND "${TOVIK_SUITES_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${TOVIK_SUITES_DIR}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${TOVIK_SUITES_EXE} could not list its tests (${listed}):\n"
                        "${listing}${listing_errors}")
  endif()
  # Only the suite lines matter (a name at the start of the line, ending in a
  # dot); what follows a '#' is a comment about type or value parameters,
  # which may hold any character.
  string(REGEX REPLACE "[;\\[\\]\\\\]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  set(enabled 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.")
      if(suite AND enabled)
        list(APPEND suites "${suite}")
      endif()
      set(suite "${CMAKE_MATCH_1}")
      set(enabled 0)
      if(suite MATCHES "^DISABLED_|/DISABLED_")
        set(suite "")
      endif()
    elseif(line MATCHES "^  ([^ #]+)")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        set(enabled 1)
      endif()
    endif()
  endforeach()
  if(suite AND enabled)
    list(APPEND suites "${suite}")
  endif()

  set(text "")
  foreach(suite IN LISTS suites)
    string(APPEND text
      "add_test([=[${suite}.*]=] [==[${TOVIK_SUITES_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([=[${suite}.*]=] PROPERTIES\n"
      "  WORKING_DIRECTORY [==[${TOVIK_SUITES_DIR}]==]\n"
      "  LABELS [==[${TOVIK_SUITES_LABEL}]==]\n"
      "  ENVIRONMENT [==[${TOVIK_SUITES_ENV}]==]\n"
      # A suite whose tests were all skipped (nothing passed, nothing failed:
      # the list of skipped tests ends the output) is reported as not run.
      "  SKIP_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests\\.\n(\\[  SKIPPED \\] [^\n]*\n)*$]==])\n")
  endforeach()
  file(WRITE "${TOVIK_SUITES_OUT}" "${text}")
endif()

include("${TOVIK_SUITES_OUT}")
