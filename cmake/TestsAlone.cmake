# Test files are compiled in batches of eight (they share GoogleTest, the
# standard library and the library under test, so each batch parses those
# once). A file here is kept from those batches: its file-local helpers or
# using-declarations clash with another test file's in the same batch. Named
# as `<path>:<set>` it shares batches of its own with its program's other
# files of that set (they do not clash with each other); else it is compiled
# on its own.
set(TOVIK_TESTS_ALONE
  document-pdf/tovik-print-core/tests/print_oracle_test.cpp:1
  document-pdf/tovik-print-core/tests/setup_test.cpp:1
  money/calc-graph/tests/book_test.cpp
  schematron-parse/tests/parse_test.cpp
  schematron-xml/tests/serialize_test.cpp
  schematron-xpath/tests/compare_test.cpp:1
  schematron-xpath/tests/eval_test.cpp:1
  schematron-xpath/tests/functions_test.cpp:2
  schematron-xpath/tests/lexer_test.cpp:2
  schematron-xpath/tests/parser_test.cpp:1
  schematron-xpath/tests/samples_property_test.cpp:1
  schematron-xpath/tests/saxon_xpath_live_conformance.cpp
  sdk/einvoice-rules-pdfa/tests/rules_23_test.cpp
  sdk/tovik-validation-verify/tests/derive_test.cpp
  tovik-commands/tests/check_front_test.cpp:1
  tovik-commands/tests/header_conformance.cpp
  tovik-commands/tests/header_parties_test.cpp:1
  tovik-commands/tests/header_payment_test.cpp
  tovik-commands/tests/line_item_details_test.cpp:1
  tovik-commands/tests/line_period_test.cpp:1
  tovik-commands/tests/lines_sequence_conformance.cpp
  tovik-document-view-printtemplate/tests/view_test.cpp
  tovik-einvoice-edit/tovik-format-en16931/tests/path_eval_test.cpp
  tovik-einvoice-edit/tovik-format-en16931/tests/path_parse_test.cpp
  tovik-einvoice-edit/tovik-xml-patch/tests/splice_test.cpp
  tovik-gui-next/tests/console_test.cpp
  tovik-invoice-wizard/tests/wizard_test.cpp
  tovik-mcp/tests/describe_test.cpp:1
  tovik-mcp/tests/tools_test.cpp:1
  tovik-ui/qt/tests/boundaries_test.cpp:1
  tovik-ui/qt/tests/painter_test.cpp:1
  tovik-ui/qt/tests/text_test.cpp:1
  tovik-ui/tests/editor_test.cpp
  tovik-ui/tests/input_test.cpp
  tovik-ui/tests/pickers_test.cpp
  tovik-ui/tests/platform_test.cpp
  tovik-xml/tests/pattern_test.cpp:1
  tovik-xml/tests/regexp_test.cpp
  tovik-xml/tests/tree_arena_test.cpp:1
  tovik-xml/tests/tree_builder_test.cpp:1
  tovik-xsd/tests/conformance/xerces_facets.cpp
  tovik-xsd/tests/reader_components_test.cpp:1
  tovik-xsd/tests/reader_fixtures_test.cpp:1
  zandor-expr/tests/lexer_test.cpp
  zandor-validation/tests/bridge_glyph_test.cpp:1
  zandor-validation/tests/bridge_op_test.cpp:1
  zandor-validation/tests/validate_test.cpp:1
)
