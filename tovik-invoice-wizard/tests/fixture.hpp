#pragma once

// A headless application with one window for the wizard's tests; edits are
// checked by the validation front as in the program.

#include <tovik_document/testing/headless.hpp>

namespace fixture {

using tovik_document::testing::check_edits;

// The wizard's window is larger than the views' default.
struct Headless : tovik_document::testing::Headless {
    Headless() : tovik_document::testing::Headless({1100, 760}) {}
};

}  // namespace fixture
