#pragma once

// The action tests exercise the actions and the pipeline around them; the
// after-change check against the real validation front is tested with the
// front itself. Both test programs of this library install, explicitly, a
// validator that finds nothing on every thread (finds_nothing.cpp).

namespace actions_test {

// Installs the validator that finds nothing as every thread's.
void install_finds_nothing();

}  // namespace actions_test
