# Shared helpers of the libraries: targets with the project's warnings, test
# executables registered with CTest, benchmarks and embedded file tables.

set(TOVIK_WARNINGS -Wall -Wextra -Wpedantic)
include(${CMAKE_CURRENT_LIST_DIR}/TestsAlone.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SourcesAlone.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TestsBySuite.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/BenchAlone.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/LoadOnFirstUse.cmake)
set(TOVIK_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# Programs link with GNU gold where the compiler can use it (binutils ships it
# beside the default linker): a clean build links about 190 programs, and gold
# links a test program in about a third of the processor time (measured on
# tovik_mcp_tests: 3.3 -> 1.2 CPU-s). A linker named in the flags is kept.
if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=gold" TOVIK_LINKER_GOLD)
  if(TOVIK_LINKER_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()

# Environment of the window tests under Xvfb. There is no session bus there:
# left to itself, Qt's accessibility bridge tries to start one when the event
# loop begins and, now and then, blocks the UI thread on it for good, so the
# window stays black. An address that cannot work makes it give up at once.
set(TOVIK_GUI_TEST_ENV "QT_QPA_PLATFORM=xcb;DBUS_SESSION_BUS_ADDRESS=disabled:")

# tovik_unity(<target> <batch size> <list of files alone> <sources...>)
# Compiles the target's sources in batches, so that the headers they share are
# parsed once per batch. A file named in the list (by its path from the source
# root) is kept from those batches: on its own, or, when named as
# `<path>:<set>`, in batches of its own with the target's other files of the
# same set (files that clash with some of the others but not with each other).
function(tovik_unity target batch alone)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  # In a batch, a file's anonymous namespace is the batch's: GCC then takes the
  # file for a header and warns of every class of it that uses a type from
  # that namespace, which is sound code in a file of its own.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  set(together "")
  set(sets "")
  foreach(src IN LISTS ARGN)
    if(NOT src MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE abs)
    cmake_path(RELATIVE_PATH abs BASE_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE rel)
    if(rel IN_LIST ${alone})
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    set(in_set "")
    foreach(entry IN LISTS ${alone})
      if(entry MATCHES "^(.*):([A-Za-z0-9_]+)$" AND CMAKE_MATCH_1 STREQUAL rel)
        set(in_set "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    if(in_set STREQUAL "")
      list(APPEND together ${src})
    else()
      list(APPEND sets ${in_set})
      list(APPEND "set_${in_set}" ${src})
    endif()
  endforeach()
  if(NOT sets)
    return()
  endif()
  # The files of the main batches keep the batches, and the names, CMake gives
  # them; each set's files are batched after them.
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  tovik_unity_groups("" ${batch} ${together})
  list(REMOVE_DUPLICATES sets)
  foreach(set IN LISTS sets)
    tovik_unity_groups("set${set}_" ${batch} ${set_${set}})
  endforeach()
endfunction()

# tovik_unity_groups(<prefix> <batch size> <sources...>)
# Puts the sources, in order, into groups of <batch size> named <prefix>0, ...
function(tovik_unity_groups prefix batch)
  set(index 0)
  foreach(src IN LISTS ARGN)
    math(EXPR group "${index} / ${batch}")
    set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${prefix}${group}")
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# tovik_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [NO_UNITY] [BATCH <n>])
# A library's sources compile in batches of sixteen (see tovik_unity): they
# share the standard library, fmt and the library's own headers, and sixteen
# parse those once for about a quarter less processor time than two batches
# of eight (measured on the libraries of three to five batches); BATCH gives
# a library whose files clash in larger batches a smaller size. A file whose
# file-local names clash with another's is listed in SourcesAlone.cmake.
function(tovik_library target)
  cmake_parse_arguments(ARG "NO_UNITY" "BATCH" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_BATCH)
    set(ARG_BATCH 16)
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  if(NOT ARG_NO_UNITY)
    tovik_unity(${target} ${ARG_BATCH} TOVIK_SOURCES_ALONE ${ARG_SOURCES})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_compile_options(${target} PRIVATE ${TOVIK_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tovik_tests(<target> LABELS <kind> <library labels...> SOURCES ... [DEPS ...])
# One GoogleTest executable per library (kind `unit`), and optionally a second
# one for the cases from outside suites and oracles (kind `conformance`). Tests find the standard artefacts
# through the TOVIK_ARTEFACTS environment variable and the compile definition
# TOVIK_ARTEFACTS_DIR.
function(tovik_tests target)
  cmake_parse_arguments(ARG "NO_UNITY" "" "LABELS;SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  # Test files share most of their headers (GoogleTest, the standard library,
  # the library under test): compiled in batches they parse those once.
  # A file whose helpers share a name with another file's stays on its own
  # (listed in TestsAlone.cmake).
  if(NOT ARG_NO_UNITY)
    tovik_unity(${target} 8 TOVIK_TESTS_ALONE ${ARG_SOURCES})
  endif()
  target_compile_options(${target} PRIVATE ${TOVIK_WARNINGS})
  # In the test build the tests' own files are compiled without optimisation:
  # the code under test is in the libraries, which keep theirs, and compiling
  # the test files is about half of that build.
  target_compile_options(${target} PRIVATE $<$<CONFIG:CI>:-O0>)
  target_compile_definitions(${target} PRIVATE
    TOVIK_ARTEFACTS_DIR="${TOVIK_ARTEFACTS}"
    TOVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TOVIK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    TOVIK_NODE_MODULES_DIR="${TOVIK_NODE_MODULES}")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  # Discovery flattens list-valued test properties: the first label (the kind,
  # `unit` or `conformance`) goes on the executable's tests, the others (the
  # library's labels) on the directory, which hands them to all its tests.
  list(POP_FRONT ARG_LABELS kind)
  if(target IN_LIST TOVIK_TESTS_BY_SUITE)
    tovik_tests_by_suite(${target} ${kind} "TOVIK_ARTEFACTS=${TOVIK_ARTEFACTS}")
  else()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${kind} ENVIRONMENT "TOVIK_ARTEFACTS=${TOVIK_ARTEFACTS}")
  endif()
  if(ARG_LABELS)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${ARG_LABELS})
  endif()
endfunction()

# tovik_tests_by_suite(<target> <label> <environment>)
# Registers one CTest test per GoogleTest suite of the executable, named
# `<Suite>.*`, instead of one per test: for executables of many small tests,
# where starting a process for each costs more than the test. The list of
# suites is read from the executable when CTest starts (TestSuites.cmake).
function(tovik_tests_by_suite target label environment)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"set(TOVIK_SUITES_TARGET [==[${target}]==])
set(TOVIK_SUITES_EXE [==[$<TARGET_FILE:${target}>]==])
set(TOVIK_SUITES_OUT [==[${base}.cmake]==])
set(TOVIK_SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(TOVIK_SUITES_LABEL [==[${label}]==])
set(TOVIK_SUITES_ENV [==[${environment}]==])
include([==[${TOVIK_CMAKE_DIR}/TestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# tovik_bench(<target> SOURCES ... [DEPS ...])
function(tovik_bench target)
  if(NOT TOVIK_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  # The benchmarks build in the dev, release and asan presets; the ci preset
  # leaves them out to keep the test run's build short. Files of one program
  # share Google Benchmark, the standard library and the library under
  # measure, so they compile in one batch. A file whose helpers clash with
  # another's is listed in BenchAlone.cmake.
  list(LENGTH ARG_SOURCES count)
  if(count GREATER 1)
    tovik_unity(${target} 8 TOVIK_BENCH_ALONE ${ARG_SOURCES})
  endif()
  target_compile_options(${target} PRIVATE ${TOVIK_WARNINGS})
  target_compile_definitions(${target} PRIVATE TOVIK_ARTEFACTS_DIR="${TOVIK_ARTEFACTS}")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# tovik_embed(<target> NAME <name> BASE_DIR <dir> FILES <relative paths...>)
#
# Embeds files into <target> as a constant table of (relative path, bytes)
# through `.incbin`, so the program never reads them at run time. Generates the
# header <embedded/<name>.hpp> declaring
#     std::span<const tovik_common::EmbeddedFile> embedded::<name>();
# Each file's bytes are followed by a NUL that is not part of its size.
function(tovik_embed target)
  cmake_parse_arguments(ARG "" "NAME;BASE_DIR" "FILES" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_BASE_DIR)
    message(FATAL_ERROR "tovik_embed: NAME and BASE_DIR are required")
  endif()
  set(gen_dir "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  set(hpp "${gen_dir}/embedded/${ARG_NAME}.hpp")
  set(cpp "${gen_dir}/${ARG_NAME}.cpp")
  set(asm "${gen_dir}/${ARG_NAME}.S")

  set(asm_text "    .section .rodata\n")
  set(decls "")
  set(rows "")
  set(deps "")
  set(index 0)
  foreach(rel IN LISTS ARG_FILES)
    set(abs "${ARG_BASE_DIR}/${rel}")
    if(NOT EXISTS "${abs}")
      message(FATAL_ERROR "tovik_embed: missing file ${abs}")
    endif()
    list(APPEND deps "${abs}")
    set(sym "tovik_embed_${ARG_NAME}_${index}")
    string(APPEND asm_text
      "    .balign 16\n    .global ${sym}_begin\n${sym}_begin:\n"
      "    .incbin \"${abs}\"\n    .global ${sym}_end\n${sym}_end:\n    .byte 0\n")
    string(APPEND decls "extern \"C\" const unsigned char ${sym}_begin[];\nextern \"C\" const unsigned char ${sym}_end[];\n")
    string(APPEND rows "    {\"${rel}\", std::string_view(reinterpret_cast<const char*>(${sym}_begin), static_cast<std::size_t>(${sym}_end - ${sym}_begin))},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND asm_text "    .section .note.GNU-stack,\"\",@progbits\n")

  file(CONFIGURE OUTPUT "${asm}" CONTENT "${asm_text}" @ONLY)
  file(CONFIGURE OUTPUT "${hpp}" CONTENT
"#pragma once
#include <span>
#include <tovik_common/embed.hpp>
namespace embedded {
std::span<const tovik_common::EmbeddedFile> ${ARG_NAME}();
}
" @ONLY)
  file(CONFIGURE OUTPUT "${cpp}" CONTENT
"#include <embedded/${ARG_NAME}.hpp>
${decls}
namespace {
const tovik_common::EmbeddedFile table[] = {
${rows}    {\"\", std::string_view()}
};
}
std::span<const tovik_common::EmbeddedFile> embedded::${ARG_NAME}() {
    return std::span<const tovik_common::EmbeddedFile>(table, ${index});
}
" @ONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${deps}")
  # Every table is named `table`: each stays out of the target's batches.
  set_source_files_properties("${cpp}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE "${asm}" "${cpp}")
  target_include_directories(${target} PUBLIC "${gen_dir}")
  target_link_libraries(${target} PUBLIC tovik_common)
endfunction()
