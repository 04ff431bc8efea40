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
)
