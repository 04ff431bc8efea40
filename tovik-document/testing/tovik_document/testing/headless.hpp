#pragma once

// What the tests of the editing views share: the after-change check installed
// as in the program, and a headless application on a fake clock with one
// window that draws nothing of its own.

#include <tovik_ui/app.hpp>
#include <tovik_ui/text.hpp>
#include <tovik_ui/window.hpp>

#include <tovik_validation_verify/verify.hpp>

#include <memory>

namespace tovik_document::testing {

// Edits are checked against the validation front, as in the program; without
// it every edit is refused. Installed once per process.
inline void check_edits() {
    static const bool installed = (tovik_validation_verify::install(), true);
    (void)installed;
}

struct Blank final : tovik_ui::View {
    tovik_ui::Element render(tovik_ui::Window&, tovik_ui::App&) override { return tovik_ui::div(); }
};

struct Headless {
    explicit Headless(tovik_ui::Size size = {1000, 700})
        : window(app.open_window(
              size, [](tovik_ui::Window&, tovik_ui::App&) { return std::make_shared<Blank>(); })) {
        check_edits();
    }
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock, std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>()};
    tovik_ui::Window& window;
};

}  // namespace tovik_document::testing
