#pragma once

// A headless application with one window for the wizard's tests; edits are
// checked by the validation front as in the program.

#include <tovik_ui/testing/headless.hpp>

namespace fixture {

using tovik_ui::testing::check_edits;

// The wizard's window is larger than the views' default.
struct Headless : tovik_ui::testing::Headless {
    Headless() : tovik_ui::testing::Headless({1100, 760}) {}
};

}  // namespace fixture
