#pragma once

// The invoices the editing benchmarks run on: the published UBL example's
// header, then `lines` copies of its first line numbered 1, 2, ..., then the
// closing tag, with the totals worked out again so that an action changes
// only what it means to. Shared by the editing benchmarks here and the
// after-change check's benchmarks of the validation front.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <tovik_commands/meta.hpp>

namespace bench_invoice {

inline std::string load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The action of that tool; a benchmark's own arguments always decode.
inline tovik_commands::meta::Meta action(std::string_view tool, nlohmann::ordered_json arguments) {
    auto m = tovik_commands::meta::Meta::from_tool(tool, std::move(arguments));
    if (!m) std::abort();
    return std::move(*m);
}

// A validator that finds nothing: the totals of a generated invoice are
// worked out without asking the validation front.
class FindsNothing final : public tovik_commands::meta::verify::SchemaValidator {
  public:
    tovik_commands::meta::verify::Report validate_bytes(std::string_view) override { return {}; }
};

inline std::string generated(std::size_t lines) {
    const std::string example = load(std::string(TOVIK_ARTEFACTS_DIR) +
                                     "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const std::size_t first = example.find("<cac:InvoiceLine>");
    const std::size_t end =
        example.find("</cac:InvoiceLine>", first) + std::string_view("</cac:InvoiceLine>").size();
    const std::string line = example.substr(first, end - first);
    const std::string id = "<cbc:ID>1</cbc:ID>";
    const std::size_t id_at = line.find(id);
    std::string text = example.substr(0, first);
    text.reserve(text.size() + lines * (line.size() + 16));
    for (std::size_t i = 0; i < lines; ++i) {
        text.append(line, 0, id_at);
        text += "<cbc:ID>" + std::to_string(i + 1) + "</cbc:ID>";
        text.append(line, id_at + id.size());
        text += "\n    ";
    }
    text += "</Invoice>\n";
    FindsNothing nothing;
    auto done = tovik_commands::meta::apply(
        text, action("recalculate_totals", nlohmann::ordered_json::object()),
        tovik_commands::meta::Pipeline{{}, &nothing});
    return done ? done->text : text;
}

// The two actions users wait for on a 100-line invoice.
inline const tovik_commands::meta::Meta& set_line_quantity() {
    static const auto m = action("set_line_quantity", {{"line", "50"}, {"quantity", "7"}});
    return m;
}
inline const tovik_commands::meta::Meta& add_line() {
    static const auto m = action("add_line", {{"identifier", "101"},
                                              {"name", "Extra"},
                                              {"quantity", "3"},
                                              {"unit", "EA"},
                                              {"net_price", "4.50"},
                                              {"vat_category", "S"},
                                              {"vat_rate", "6"}});
    return m;
}

}  // namespace bench_invoice
