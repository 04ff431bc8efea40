#pragma once

// Shared pieces of the commands view's tests: sample invoices and a headless
// application with one window.

#include <tovik_validation_verify/verify.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/text.hpp>
#include <tovik_ui/window.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fixture {

inline std::string sample(const char* name) {
    const auto path =
        std::filesystem::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931/ubl/examples" / name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Blank final : tovik_ui::View {
    tovik_ui::Element render(tovik_ui::Window&, tovik_ui::App&) override { return tovik_ui::div(); }
};

// Edits are checked against the validation front, as in the program; without
// it every edit is refused.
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
        {1000, 700}, [](tovik_ui::Window&, tovik_ui::App&) { return std::make_shared<Blank>(); });
};

}  // namespace fixture
