# Test executables whose tests CTest runs one suite per process (the test
# named `<Suite>.*` runs all of that suite's tests): most of their tests take a
# few milliseconds, less than starting the process. On a failure the output
# names the failed tests. All other executables run one process per test: the
# long print tests too, whose layouts take up to a minute each on a busy
# machine and so run side by side.
set(TOVIK_TESTS_BY_SUITE
  schematron_xpath_tests
  tovik_xsd_tests
  zandor_validation_tests
  tovik_xml_tests
  tovik_commands_tests
  # Executables whose every test starts a process that loads the same fonts,
  # code lists and rule sets before it builds a headless app, a view or a
  # draft: one process per suite pays that once per suite (measured per
  # executable: tovik_app_tests 80.7 -> 22.3 CPU-s, the form view's 38.0 -> 9.6).
  tovik_app_tests
  tovik_document_view_form_tests
  tovik_invoice_wizard_tests
  tovik_document_view_commands_tests
  tovik_document_view_report_tests
  tovik_document_view_pdf_tests
  tovik_print_core_tests
  # Executables whose tests each print a PDF, start a server or load the same
  # tables first (measured per executable, user+sys, one process per test ->
  # one process for all: tovik_validation_pdfa_printed_tests 153.2 -> 18.6
  # CPU-s, tovik_mcp_tests 45.7 -> 8.4, the print view's 20.1 -> 4.2).
  tovik_validation_pdfa_printed_tests
  tovik_mcp_tests
  tovik_document_view_print_tests
  morvelpdf_pdf_tests
  tovik_xmltree_tests
  tovik_xml_patch_tests
  tovik_ui_tests
  tovik_format_en16931_tests
  tovik_gui_next_tests
  tovik_validation_tests
  tovik_document_view_printtemplate_tests
  tovik_document_view_xml_tests
)
