#pragma once

// What the tests and benchmarks of the editing views share: the after-change
// check installed as in the program, a headless application on a fake clock
// with one window that draws nothing of its own, and for the benchmarks the
// example invoice made longer by copies of its lines, a tab's document over a
// text and a validation that answers at once with no finding.

#include <tovik_document/document.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_validation_verify/verify.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/clock.hpp>
#include <tovik_ui/text.hpp>
#include <tovik_ui/window.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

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

// An app on a fake clock with the after-change check installed.
struct HeadlessApp {
    HeadlessApp() { check_edits(); }
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock, std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>()};
};

// The app with one window that draws nothing of its own.
struct Headless : HeadlessApp {
    explicit Headless(tovik_ui::Size size = {1000, 700})
        : window(app.open_window(
              size, [](tovik_ui::Window&, tovik_ui::App&) { return std::make_shared<Blank>(); })) {}
    tovik_ui::Window& window;
};

inline std::string example1() {
    std::ifstream in(std::filesystem::path(TOVIK_ARTEFACTS_DIR) /
                         "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Example 1 with its 20 invoice lines repeated to `lines`, numbered on.
inline std::string with_lines(int lines) {
    std::string t = example1();
    const auto first = t.find("<cac:InvoiceLine>");
    const auto end = t.rfind("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
    const std::string block = t.substr(first, end - first);
    std::string more;
    for (int copy = 1; copy < lines / 20; ++copy) {
        std::string b = block;
        for (std::size_t at = 0; (at = b.find("<cac:InvoiceLine>", at)) != std::string::npos;
             at += 1) {
            const auto id = b.find("<cbc:ID>", at) + 8;
            const auto id_end = b.find("</cbc:ID>", id);
            b.replace(id, id_end - id,
                      std::to_string(copy * 100) + "-" + b.substr(id, id_end - id));
        }
        more += "\n    " + b;
    }
    t.insert(end, more);
    return t;
}

inline tovik_validation::pool::Answer quiet(tovik_validation::SchemaValidator&,
                                            const tovik_validation::pool::Work&) {
    tovik_validation_core::Report r;
    r.steps.emplace_back();
    return r;
}

// One worker that answers every validation with `quiet`, so that a benchmark
// measures the view rather than the validation front.
inline std::shared_ptr<tovik_validation::pool::ValidatorPool> quiet_pool() {
    namespace pool = tovik_validation::pool;
    return std::make_shared<pool::ValidatorPool>(pool::ValidatorPool::with_workers(1, quiet));
}

// The app with the design system's theme and a tab's document over a text; no
// window and no view yet.
struct HeadlessDocument : HeadlessApp {
    Handle doc;

    explicit HeadlessDocument(const std::string& text) {
        tovik_designsystem::init(app);
        doc = Document::from_text(text, "bench.xml", app);
    }
};

}  // namespace tovik_document::testing
