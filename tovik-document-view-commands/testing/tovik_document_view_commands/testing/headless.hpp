#pragma once

// What the benchmarks of the invoice views share: the example invoice, made
// longer by copies of its lines, and a headless app with a tab's document and
// its commands view whose validation answers at once with no finding.

#include <tovik_document_view_commands/commands.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_validation_verify/verify.hpp>

#include <tovik_ui/clock.hpp>
#include <tovik_ui/text.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace tovik_document_view_commands::testing {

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

// An app on a fake clock with the after-change check installed, a document
// over a text and its commands view; no window yet.
struct Headless {
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock, std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>()};
    tovik_document::Handle doc;
    tovik_ui::Entity<CommandsView> commands;

    explicit Headless(const std::string& text) {
        static const bool checked = (tovik_validation_verify::install(), true);
        (void)checked;
        tovik_designsystem::init(app);
        doc = tovik_document::Document::from_text(text, "bench.xml", app);
        namespace pool = tovik_validation::pool;
        commands = CommandsView::make(
            doc, std::make_shared<pool::ValidatorPool>(pool::ValidatorPool::with_workers(1, quiet)),
            app);
    }
};

}  // namespace tovik_document_view_commands::testing
