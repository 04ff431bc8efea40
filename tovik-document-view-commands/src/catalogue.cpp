#include <tovik_document_view_commands/catalogue.hpp>

#include <tovik_commands/meta/registry/field.hpp>

#include <algorithm>
#include <array>
#include <set>

namespace tovik_document_view_commands::catalogue {

namespace console = tovik_gui_next::parts::console;
using tovik_commands::meta::field::Field;

std::string_view family_text(std::size_t family) {
    static constexpr std::array<std::string_view, 11> TEXTS = {"Header",
                                                               "Document kind",
                                                               "Parties",
                                                               "Delivery",
                                                               "Lines",
                                                               "Allowances and charges",
                                                               "Totals and tax",
                                                               "VAT breakdown",
                                                               "Payment",
                                                               "Attachments",
                                                               "Raw"};
    return family < TEXTS.size() ? TEXTS[family] : std::string_view{};
}

namespace {

std::string hint_of(std::string description) {
    if (const auto stop = description.find(". "); stop != std::string::npos)
        description.resize(stop + 1);
    std::replace(description.begin(), description.end(), '\n', ' ');
    const auto first = description.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = description.find_last_not_of(" \t\r\n");
    return description.substr(first, last - first + 1);
}

}  // namespace

Action action(const tovik_commands::meta::tool::Tool& tool) {
    const auto fields = tool.fields();
    std::vector<console::action::Term> terms;
    std::set<std::string_view> seen;
    auto add = [&](std::string_view id, std::string_view en, std::string_view de) {
        if (!seen.insert(id).second) return;
        terms.push_back({std::string(id), std::string(en), std::string(de)});
    };
    for (const Field* f : Field::flatten(fields)) {
        if (f->kind == Field::Kind::Term && f->term != nullptr)
            add(f->term->id, f->term->name_en, f->term->name_de);
        else if (f->kind == Field::Kind::Pick && f->group != nullptr)
            add(f->group->id, f->group->name_en, f->group->name_de);
    }
    std::vector<std::string> keywords{std::string(tool.name)};
    for (auto alias : tool.aliases()) keywords.emplace_back(alias);

    Action a;
    a.label = std::string(tool.label());
    a.keywords_ = std::move(keywords);
    a.group = std::string(family_text(static_cast<std::size_t>(tool.family())));
    a.terms_ = std::move(terms);
    a.hint_ = hint_of(tool.description());
    a.boost = (3 - static_cast<std::int32_t>(std::min<std::uint8_t>(tool.priority(), 3))) * 4;
    return a;
}

Catalogue Catalogue::make() {
    Catalogue c;
    c.offers = tovik_commands::suggest::Offers::make();
    c.actions.reserve(c.offers.tools.size());
    for (const auto* tool : c.offers.tools) c.actions.push_back(action(*tool));
    return c;
}

const Catalogue& Catalogue::shared() {
    static const Catalogue catalogue = make();
    return catalogue;
}

Offer Catalogue::offer(const std::vector<tovik_commands::suggest::Suggestion>& suggestions) const {
    Offer o;
    std::set<std::size_t> suggested;
    for (const auto& s : suggestions) {
        if (s.index >= actions.size()) continue;
        o.actions.push_back(Action(actions[s.index]).reason(s.reason));
        o.order.push_back(s.index);
        suggested.insert(s.index);
    }
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (suggested.contains(i)) continue;
        o.actions.push_back(actions[i]);
        o.order.push_back(i);
    }
    return o;
}

std::optional<std::size_t> Catalogue::position_of(std::string_view tool_name) const {
    for (std::size_t i = 0; i < offers.tools.size(); ++i)
        if (offers.tools[i]->name == tool_name) return i;
    return std::nullopt;
}

}  // namespace tovik_document_view_commands::catalogue
