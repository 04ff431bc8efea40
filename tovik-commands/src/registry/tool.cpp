// The action catalogue.

#include <tovik_commands/meta/registry/tool.hpp>

#include <algorithm>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>

#include "framework/codec.hpp"
#include "framework/text.hpp"
#include "registry/cases.hpp"

namespace tovik_commands::meta::tool {
namespace {

using codec::Json;
using tovik_format_en16931::term_meta::SemanticType;

std::string_view type_text(SemanticType type) {
    switch (type) {
        case SemanticType::Amount:
        case SemanticType::UnitPriceAmount:
            return "A decimal amount as text, e.g. \"1234.56\"";
        case SemanticType::Quantity:
            return "A decimal quantity as text, e.g. \"2.5\"";
        case SemanticType::Percentage:
            return "A percentage as text, without a sign, e.g. \"19\"";
        case SemanticType::Identifier:
            return "An identifier as text";
        case SemanticType::DocumentReference:
            return "The identifier of another document";
        case SemanticType::Code:
            return "A code from the list this term is bound to";
        case SemanticType::Date:
            return "A date as text, YYYY-MM-DD";
        case SemanticType::Text:
            return "Free text";
        case SemanticType::BinaryObject:
            return "The content, base64-encoded";
    }
    return {};
}

// The text before the first empty line, or all of it.
std::string_view first_paragraph(std::string_view text) {
    auto cut = text.find("\n\n");
    return cut == std::string_view::npos ? text : text.substr(0, cut);
}

template <class R>
Tool row() {
    return Tool{R::TOOL,     &R::doc,     &R::label, R::FAMILY,
                &R::aliases, R::PRIORITY, &R::fixes, &codec::raw_schema_of<R>};
}

}  // namespace

namespace {
#define TOVIK_ROW(I, T, C) row<T::C>(),
const auto ROWS = std::to_array<Tool>({TOVIK_COMMANDS_CASES(TOVIK_ROW)});
#undef TOVIK_ROW
static_assert(std::tuple_size_v<decltype(ROWS)> == Meta::COUNT);
}  // namespace

const std::span<const Tool> TOOLS{ROWS};

std::string ToolError::message() const {
    // A name that is no tool is the caller's text: at most 100 characters of it.
    if (kind == Kind::Unknown) {
        if (text::chars(name) <= 100) return fmt::format("{} is not a command", name);
        return fmt::format("{}… is not a command", text::first_chars(name, 100));
    }
    return fmt::format("{}: {}", name, error);
}

const Tool* find(std::string_view name) {
    for (const auto& t : TOOLS) {
        if (t.name == name) return &t;
    }
    return nullptr;
}

std::string Tool::description() const {
    std::string joined;
    std::string_view rest = doc();
    bool first = true;
    while (!rest.empty()) {
        auto nl = rest.find('\n');
        auto line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        if (line.starts_with(' ')) line.remove_prefix(1);
        if (!first) joined += '\n';
        joined += line;
        first = false;
    }
    return plain(joined);
}

nlohmann::ordered_json Tool::schema() const {
    Json s = raw_schema();
    for_the_caller(s);
    if (s.is_object() && !s.contains("properties")) s["properties"] = Json::object();
    return s;
}

std::vector<field::Field> Tool::fields() const { return field::read_at("", raw_schema()); }

std::expected<Meta, field::Incomplete> Tool::build(const field::Values& values) const {
    return field::build(name, fields(), values);
}

std::optional<Meta> Tool::ready() const {
    auto meta = Meta::from_tool(name, Json::object());
    if (!meta) return std::nullopt;
    return std::move(*meta);
}

std::vector<const Tool*> fixes_for(std::string_view rule) {
    std::vector<const Tool*> out;
    for (const auto& t : TOOLS) {
        auto fixes = t.fixes();
        if (std::find(fixes.begin(), fixes.end(), rule) != fixes.end()) out.push_back(&t);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Tool* a, const Tool* b) { return a->priority() < b->priority(); });
    return out;
}

namespace {

// A breakdown of an exempt category must say why (BR-E-10 and its kin).
// The check refuses an action that opens such a breakdown without a reason,
// and no action gives a reason to a breakdown that is not there yet: the
// line action itself carries it.
constexpr std::string_view EXEMPTION_REASON_RULES[] = {"BR-E-10", "BR-AE-10", "BR-IC-10", "BR-G-10",
                                                       "BR-O-10"};

constexpr WayOut WAYS_OUT_TABLE[] = {
    {"set_line_vat", EXEMPTION_REASON_RULES,
     "`set_line_vat` again, with an `exemption_reason` or `exemption_reason_code` for the "
     "breakdown the line moves to"},
    // A line put on such a category by key leaves the rebuild to open the
    // breakdown, which it cannot do without the reason; the line action can.
    {"rebuild_vat_breakdown", EXEMPTION_REASON_RULES,
     "`set_line_vat` on a line of that category, with an `exemption_reason` or "
     "`exemption_reason_code` for its breakdown"},
};

}  // namespace

const std::span<const WayOut> WAYS_OUT = WAYS_OUT_TABLE;

std::vector<const WayOut*> ways_out(std::string_view tool, std::string_view rule) {
    std::vector<const WayOut*> out;
    for (const auto& way : WAYS_OUT) {
        if (way.tool == tool &&
            std::find(way.rules.begin(), way.rules.end(), rule) != way.rules.end())
            out.push_back(&way);
    }
    return out;
}

std::string plain(std::string_view input) {
    // Link brackets around code names go; the backquotes stay.
    std::string t;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '[' && i + 1 < input.size() && input[i + 1] == '`') continue;
        if (input[i] == ']' && i > 0 && input[i - 1] == '`') continue;
        t += input[i];
    }
    std::vector<std::string> paragraphs;
    std::string_view rest = t;
    while (true) {
        auto cut = rest.find("\n\n");
        auto para = rest.substr(0, cut);
        std::string joined;
        std::string_view lines = para;
        bool first = true;
        while (true) {
            auto nl = lines.find('\n');
            auto line = text::trim(lines.substr(0, nl));
            if (!first) joined += ' ';
            joined += line;
            first = false;
            if (nl == std::string_view::npos) break;
            lines = lines.substr(nl + 1);
        }
        paragraphs.push_back(std::move(joined));
        if (cut == std::string_view::npos) break;
        rest = rest.substr(cut + 2);
    }
    std::string out;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) out += "\n\n";
        out += paragraphs[i];
    }
    return std::string(text::trim(out));
}

void for_the_caller(nlohmann::ordered_json& value) {
    // Iterative walk over every array element and object member.
    std::vector<Json*> stack{&value};
    while (!stack.empty()) {
        Json* v = stack.back();
        stack.pop_back();
        if (v->is_array()) {
            for (auto it = v->rbegin(); it != v->rend(); ++it) stack.push_back(&*it);
            continue;
        }
        if (!v->is_object()) continue;
        std::optional<std::string> part;
        if (auto d = v->find("description"); d != v->end() && d->is_string())
            part = plain(first_paragraph(d->get_ref<const std::string&>()));
        std::optional<std::string> reference;
        auto keyword = [&](const char* name) -> const std::string* {
            auto k = v->find(name);
            return k != v->end() && k->is_string() ? &k->get_ref<const std::string&>() : nullptr;
        };
        if (const auto* t = keyword("term"); t != nullptr && term::find(*t) != nullptr) {
            const auto* m = term::find(*t);
            reference = fmt::format("{} {}. {}.", m->id, m->name_en, type_text(m->semantic));
        } else if (const auto* i = keyword("index_of"); i != nullptr && term::indexed(*i)) {
            auto ix = *term::indexed(*i);
            reference = fmt::format("{} {}. Which one, counted from zero.", ix.id(), ix.name_en());
        } else if (const auto* g = keyword("group"); g != nullptr && term::group(*g) != nullptr) {
            const auto* m = term::group(*g);
            reference = fmt::format("{} {}.", m->id, m->name_en);
        }
        if (reference && part)
            (*v)["description"] = fmt::format("{} {}", *reference, *part);
        else if (reference)
            (*v)["description"] = *reference;
        else if (part)
            (*v)["description"] = *part;
        std::vector<Json*> members;
        for (auto& [k, member] : v->items()) members.push_back(&member);
        for (auto it = members.rbegin(); it != members.rend(); ++it) stack.push_back(*it);
    }
}

}  // namespace tovik_commands::meta::tool
