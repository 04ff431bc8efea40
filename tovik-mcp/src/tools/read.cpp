#include "read.hpp"

#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

namespace tovik_mcp::tools::read {

namespace form = tovik_format_en16931::form;

std::vector<Occurrence> term_in(std::string_view text, std::string_view term) {
    std::vector<Occurrence> out;
    auto read = tovik_formats::read(text);
    if (!read) return out;
    const auto root = form::FormGroup::build(read->invoice, read->binding);
    // The form's depth is that of the term model, not of the input; an
    // explicit stack keeps the walk in form order all the same.
    std::vector<const form::FormGroup*> stack{&root};
    while (!stack.empty()) {
        const auto* group = stack.back();
        stack.pop_back();
        for (const auto& field : group->fields) {
            if (field.meta == nullptr || field.meta->id != term) continue;
            Occurrence occurrence{field.key, {}, field.path, group->present};
            for (const auto& value : field.values) occurrence.values.push_back(value.text);
            out.push_back(std::move(occurrence));
        }
        for (auto it = group->groups.rbegin(); it != group->groups.rend(); ++it)
            stack.push_back(&*it);
    }
    return out;
}

std::optional<std::string> term_key(std::string_view text, std::string_view term) {
    auto found = term_in(text, term);
    if (found.empty()) return std::nullopt;
    return found.front().key;
}

std::vector<std::string> term_values(std::string_view text, std::string_view term) {
    std::vector<std::string> out;
    for (auto& occurrence : term_in(text, term))
        for (auto& value : occurrence.values) out.push_back(std::move(value));
    return out;
}

}  // namespace tovik_mcp::tools::read
