#pragma once

// A headless application with one window for the wizard's tests; edits are
// checked by the validation front as in the program.

#include <tovik_validation_verify/verify.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/text.hpp>
#include <tovik_ui/window.hpp>

#include <memory>

namespace fixture {

struct Blank final : tovik_ui::View {
    tovik_ui::Element render(tovik_ui::Window&, tovik_ui::App&) override { return tovik_ui::div(); }
};

// Edits are checked against the validation front, as in the program.
inline void check_edits() {
    static const bool installed = (tovik_validation_verify::install(), true);
    (void)installed;
}

struct Headless {
    Headless() { check_edits(); }
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock, std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>()};
    tovik_ui::Window& window = app.open_window(
        {1100, 760}, [](tovik_ui::Window&, tovik_ui::App&) { return std::make_shared<Blank>(); });
};

}  // namespace fixture
