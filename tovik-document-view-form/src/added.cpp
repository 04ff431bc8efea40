#include <tovik_document_view_form/added.hpp>

#include <tovik_common/text.hpp>

namespace tovik_document_view_form::added {

void collect(const FormGroup& group, std::string_view group_id,
             std::vector<const FormGroup*>& out) {
    for (const auto& g : group.groups) {
        if (g.meta->id == group_id) out.push_back(&g);
        collect(g, group_id, out);
    }
}

std::optional<std::string> term(const FormGroup& group, std::string_view term_id) {
    for (const auto& f : group.fields) {
        if (f.meta->id != term_id || f.values.empty()) continue;
        const std::string_view v = tovik_common::text::trim(f.values.front().text);
        if (!v.empty()) return std::string(v);
    }
    for (const auto& g : group.groups)
        if (auto v = term(g, term_id)) return v;
    return std::nullopt;
}

std::optional<std::pair<std::string, std::optional<std::string>>> case_of(const FormGroup& group,
                                                                          std::string_view first,
                                                                          std::string_view second) {
    auto a = term(group, first);
    if (!a) return std::nullopt;
    return std::pair{std::move(*a), term(group, second)};
}

tovik_commands::meta::add_line::AddLine new_line(std::string_view text, const FormGroup& root) {
    tovik_commands::meta::add_line::AddLine line;
    std::vector<const FormGroup*> lines;
    collect(root, "BG-25", lines);

    std::optional<std::pair<std::string, std::optional<std::string>>> vat;
    for (auto it = lines.rbegin(); it != lines.rend() && !vat; ++it)
        vat = case_of(**it, "BT-151", "BT-152");
    if (!vat) {
        std::vector<const FormGroup*> breakdowns;
        collect(root, "BG-23", breakdowns);
        for (const FormGroup* b : breakdowns)
            if ((vat = case_of(*b, "BT-118", "BT-119"))) break;
    }
    if (!vat) vat = std::pair{std::string("S"), std::optional<std::string>("19")};

    auto next = tovik_commands::meta::add_line::next_line_identifier(text);
    line.identifier = next ? std::move(*next) : std::string("1");
    line.name = "New item";
    line.quantity = "1";
    line.unit = "C62";
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (auto unit = term(**it, "BT-130")) {
            line.unit = std::move(*unit);
            break;
        }
    line.net_price = "0.00";
    line.vat_category = std::move(vat->first);
    line.vat_rate = std::move(vat->second);
    return line;
}

}  // namespace tovik_document_view_form::added
