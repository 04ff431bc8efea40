# The code editor's syntax trees: the tree-sitter library of the system and the
# XML grammar compiled from the sources of the npm package that scripts/setup
# installs, with the grammar's own highlight queries embedded.

find_package(PkgConfig REQUIRED)
pkg_check_modules(TOVIK_TREE_SITTER IMPORTED_TARGET tree-sitter)
if(NOT TOVIK_TREE_SITTER_FOUND)
  message(FATAL_ERROR "tree-sitter not found: install libtree-sitter-dev (scripts/setup does)")
endif()

set(TOVIK_TREE_SITTER_XML
    "${TOVIK_NODE_MODULES}/@tree-sitter-grammars/tree-sitter-xml"
    CACHE PATH "The npm package @tree-sitter-grammars/tree-sitter-xml")
if(NOT EXISTS "${TOVIK_TREE_SITTER_XML}/xml/src/parser.c")
  message(FATAL_ERROR "The XML grammar is missing at ${TOVIK_TREE_SITTER_XML}: "
                      "run scripts/setup, which installs @tree-sitter-grammars/tree-sitter-xml")
endif()

# A grammar is generated for one range of the library's language versions: check
# it here rather than fail on the first parse.
find_path(TOVIK_TREE_SITTER_API tree_sitter/api.h HINTS ${TOVIK_TREE_SITTER_INCLUDE_DIRS})
file(STRINGS "${TOVIK_TREE_SITTER_API}/tree_sitter/api.h" ts_defines
     REGEX "^#define TREE_SITTER_(MIN_COMPATIBLE_)?LANGUAGE_VERSION [0-9]+")
string(REGEX REPLACE ".*#define TREE_SITTER_LANGUAGE_VERSION ([0-9]+).*" "\\1" ts_max "${ts_defines}")
string(REGEX REPLACE ".*#define TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION ([0-9]+).*" "\\1" ts_min "${ts_defines}")
file(STRINGS "${TOVIK_TREE_SITTER_XML}/xml/src/parser.c" grammar_define
     REGEX "^#define LANGUAGE_VERSION [0-9]+")
string(REGEX REPLACE "#define LANGUAGE_VERSION ([0-9]+)" "\\1" grammar_abi "${grammar_define}")
if(NOT ts_max MATCHES "^[0-9]+$" OR NOT ts_min MATCHES "^[0-9]+$" OR NOT grammar_abi MATCHES "^[0-9]+$")
  message(FATAL_ERROR "Cannot read the language versions of tree-sitter (${TOVIK_TREE_SITTER_API}) "
                      "or of the XML grammar (${TOVIK_TREE_SITTER_XML})")
endif()
if(grammar_abi LESS ts_min OR grammar_abi GREATER ts_max)
  message(FATAL_ERROR "The XML grammar (${TOVIK_TREE_SITTER_XML}) has language version "
                      "${grammar_abi}, but the installed tree-sitter library reads versions "
                      "${ts_min} to ${ts_max}: install the grammar version that scripts/setup names")
endif()
message(STATUS "XML grammar: language version ${grammar_abi} (the tree-sitter library reads ${ts_min} to ${ts_max})")

# Generated C of the grammar: compiled as it comes, without the project's warnings.
add_library(tovik_ui_xml_grammar STATIC
  "${TOVIK_TREE_SITTER_XML}/xml/src/parser.c"
  "${TOVIK_TREE_SITTER_XML}/xml/src/scanner.c")
target_include_directories(tovik_ui_xml_grammar PRIVATE "${TOVIK_TREE_SITTER_XML}/xml/src")
set_target_properties(tovik_ui_xml_grammar PROPERTIES C_STANDARD 11 POSITION_INDEPENDENT_CODE ON)
target_compile_options(tovik_ui_xml_grammar PRIVATE -w)
