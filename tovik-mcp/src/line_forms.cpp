#include "line_forms.hpp"

#include <iterator>
#include <string>

#include <tovik_common/fatal.hpp>

namespace tovik_mcp::line_forms {

namespace form = tovik_format_en16931::form;
namespace term_meta = tovik_format_en16931::term_meta;
using tovik_format_en16931::terms::invoice::Invoice;

std::vector<InvoiceLine> take_later(Invoice& invoice) {
    std::vector<InvoiceLine> later;
    auto& lines = invoice.lines;
    if (lines.size() <= LINES_AT_ONCE) return later;
    later.assign(std::make_move_iterator(lines.begin() + LINES_AT_ONCE),
                 std::make_move_iterator(lines.end()));
    lines.resize(LINES_AT_ONCE);
    return later;
}

namespace {

// The line group's entry in the invoice's table.
const term_meta::ChildMeta& line_entry() {
    static const term_meta::ChildMeta* const found = [] {
        const auto* line_meta = &InvoiceLine::meta();
        for (const auto& child : Invoice::meta().children)
            if (child.kind != term_meta::ChildKind::Term && &child.group() == line_meta)
                return &child;
        return static_cast<const term_meta::ChildMeta*>(nullptr);
    }();
    if (found == nullptr) tovik_common::fatal("the invoice table has no line group");
    return *found;
}

}  // namespace

void each_line(std::vector<InvoiceLine> lines, std::size_t first,
               const tovik_format_en16931::binding::SyntaxBinding& binding,
               const std::function<void(const form::FormGroup&)>& each) {
    const auto& entry = line_entry();
    const auto& meta = entry.group();
    const auto group_path = binding.group_path(meta.id);
    // Key and path as the whole form gives a line group below its root,
    // whose key and bound path are empty.
    auto path_of = [&](std::size_t index) -> std::optional<std::string> {
        if (entry.kind == term_meta::ChildKind::Flat) return std::string();
        if (!group_path) return std::nullopt;
        return form::join(std::string(), *group_path, true, index);
    };
    for (std::size_t from = 0; from < lines.size(); from += LINES_AT_ONCE) {
        const auto to = std::min(lines.size(), from + LINES_AT_ONCE);
        Invoice batch;
        batch.lines.assign(
            std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(from)),
            std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(to)));
        form::Collector collector;
        batch.visit(collector);
        batch = Invoice{};
        const auto root = collector.finish();
        std::size_t index = first + from;
        for (const auto& frame : root.groups) {
            if (frame.id != meta.id) continue;
            each(form::build_group(meta, &frame, index, &entry,
                                   "/" + std::string(meta.id) + "[" + std::to_string(index) + "]",
                                   binding, path_of(index)));
            ++index;
        }
    }
}

}  // namespace tovik_mcp::line_forms
