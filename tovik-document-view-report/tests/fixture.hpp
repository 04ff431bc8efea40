#pragma once

// Shared pieces of the report view's tests: sample invoices, a headless
// application with a window showing the view, and reports made by hand.

#include <tovik_document_view_report/report.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_validation_verify/verify.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/text.hpp>
#include <tovik_ui/window.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fixture {

namespace core = tovik_validation_core;

inline std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string sample(const char* name) {
    return read(std::filesystem::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931/ubl/examples" /
                name);
}

// The first sample with its tax-inclusive total raised by ten: BR-CO-15 and
// BR-CO-16 fire, and working the totals out again answers both.
inline std::string wrong_total() {
    std::string text = sample("ubl-tc434-example1.xml");
    const std::string from = "<cbc:TaxInclusiveAmount currencyID=\"EUR\">250.33";
    text.replace(text.find(from), from.size(), "<cbc:TaxInclusiveAmount currencyID=\"EUR\">260.33");
    return text;
}

inline core::Finding finding(std::string message, std::optional<std::string> rule,
                             core::Severity severity = core::Severity::Error,
                             std::optional<std::string> location = std::nullopt) {
    return {std::move(message), std::move(rule), std::move(location), severity};
}

inline core::ValidatorReport step(core::ValidatorKind kind, core::StatusKind status,
                                  std::vector<core::Finding> findings = {},
                                  std::optional<std::string> label = std::nullopt) {
    core::ValidatorReport s;
    s.validator = kind;
    s.status.kind = status;
    if (status == core::StatusKind::Skipped || status == core::StatusKind::Blocked ||
        status == core::StatusKind::Errored)
        s.status.cause = core::Cause{core::CauseKind::NoInvoice, {}};
    s.findings = std::move(findings);
    s.label = std::move(label);
    return s;
}

inline core::Report report(std::vector<core::ValidatorReport> steps) {
    core::Report r;
    r.valid = std::ranges::none_of(steps, [](const core::ValidatorReport& s) {
        return s.status.kind != core::StatusKind::Passed &&
               s.status.kind != core::StatusKind::Skipped;
    });
    r.steps = std::move(steps);
    return r;
}

// A headless application with the design system and, once a view is shown,
// one window that draws it.
struct Headless {
    Headless() {
        // Fixes run through the editing actions, which check their result
        // against the validation front as the program does.
        static const bool installed = (tovik_validation_verify::install(), true);
        (void)installed;
        tovik_designsystem::init(app);
    }
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock, std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>()};
    tovik_ui::Window* window_for_view = nullptr;

    void show(const tovik_ui::Entity<tovik_document_view_report::ReportView>& view) {
        auto v = view;
        window_for_view = &app.open_window({1200, 800}, [v](tovik_ui::Window&, tovik_ui::App&) {
            return std::shared_ptr<tovik_ui::View>(v.cell(), &v.cell()->value);
        });
    }
    const tovik_ui::Element& frame() {
        window_for_view->draw();
        return window_for_view->tree();
    }
    std::string text_of(std::string_view id) {
        const auto* e = frame().find(id);
        return e ? e->all_text() : "<none>";
    }
    bool has(std::string_view id) { return frame().find(id) != nullptr; }
    // Clicks the middle of the element with the id, as drawn now.
    bool click(std::string_view id) {
        const auto* e = frame().find(id);
        if (!e) return false;
        window_for_view->click({e->bounds.origin.x + e->bounds.size.width / 2,
                                e->bounds.origin.y + e->bounds.size.height / 2});
        return true;
    }
    // Lets background work hand back and the timers due by now fire.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            app.wait_background();
            app.run_until_idle();
        }
    }
};

}  // namespace fixture
