// Argument fields read from schemas, and actions built from form values.

#include <tovik_commands/meta/registry/field.hpp>

#include <algorithm>
#include <limits>

#include <fmt/core.h>
#include <fmt/ranges.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/registry/tool.hpp>

#include "framework/codec.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::field {
namespace {

using codec::Json;
using tovik_format_en16931::term_meta::SemanticType;

const std::string* string_member(const Json& schema, const char* name) {
    if (!schema.is_object()) return nullptr;
    auto it = schema.find(name);
    return it != schema.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

Field read_one(std::string_view prefix, const std::vector<std::string>& required,
               const std::string& name, const Json& schema) {
    Field f;
    f.key = prefix.empty() ? name : fmt::format("{}.{}", prefix, name);
    f.required = std::find(required.begin(), required.end(), name) != required.end();
    f.note = note(schema);
    const bool list = schema.is_object() && schema.contains("items");
    const Json& target = list ? schema["items"] : schema;
    const auto* picks = string_member(target, "picks");
    const auto* term_id = string_member(target, "term");
    const auto* index_of = string_member(target, "index_of");
    const auto* group_id = string_member(target, "group");
    const auto* pick_group = picks ? term::group(*picks) : nullptr;
    const auto* term_meta = term_id ? term::find(*term_id) : nullptr;
    auto idx = index_of ? term::indexed(*index_of) : std::nullopt;
    const auto* group_meta = group_id ? term::group(*group_id) : nullptr;
    if (term_meta != nullptr && pick_group != nullptr) {
        f.kind = Field::Kind::Pick;
        f.term = term_meta;
        f.group = pick_group;
        f.list = list;
    } else if (term_meta != nullptr) {
        f.kind = Field::Kind::Term;
        f.term = term_meta;
        f.list = list;
    } else if (idx) {
        f.kind = Field::Kind::Index;
        f.indexed = idx;
    } else if (group_meta != nullptr) {
        f.kind = Field::Kind::Group;
        f.group = group_meta;
        f.note.clear();
        f.fields = read_at(f.key, target);
    } else {
        f.kind = Field::Kind::Plain;
        const auto* type = string_member(target, "type");
        f.integer = type != nullptr && *type == "integer";
    }
    return f;
}

bool amount_like(const Field& f) {
    if (f.term == nullptr || (f.kind != Field::Kind::Term && f.kind != Field::Kind::Pick))
        return false;
    auto t = f.term->semantic;
    return t == SemanticType::Amount || t == SemanticType::UnitPriceAmount ||
           t == SemanticType::Quantity || t == SemanticType::Percentage;
}

Json text_value(const Field& f, const std::string& text) {
    if (f.kind == Field::Kind::Index || (f.kind == Field::Kind::Plain && f.integer)) {
        auto t = text::trim(text);
        if (t.starts_with('+')) t.remove_prefix(1);
        if (t.empty()) return Json(nullptr);
        std::uint64_t n = 0;
        for (char c : t) {
            if (c < '0' || c > '9') return Json(nullptr);
            auto digit = static_cast<std::uint64_t>(c - '0');
            if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return Json(nullptr);
            n = n * 10 + digit;
        }
        return Json(n);
    }
    if (amount_like(f)) {
        std::string s = text;
        std::replace(s.begin(), s.end(), ',', '.');
        return Json(s);
    }
    return Json(text);
}

bool any_given(const Field& f, const Values& values) {
    for (const Field* nested : Field::flatten(f.fields)) {
        if (values.contains(nested->key)) return true;
    }
    return false;
}

std::string missing_name(const Field& f) {
    switch (f.kind) {
        case Field::Kind::Term:
        case Field::Kind::Pick:
            return std::string(f.term->name_en);
        case Field::Kind::Index:
            return std::string(f.indexed->name_de());
        default:
            return f.key;
    }
}

}  // namespace

std::string_view Field::name() const {
    std::string_view k = key;
    auto dot = k.rfind('.');
    return dot == std::string_view::npos ? k : k.substr(dot + 1);
}

std::vector<const Field*> Field::flatten(const std::vector<Field>& fields) {
    std::vector<const Field*> out;
    std::vector<const Field*> stack;
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) stack.push_back(&*it);
    while (!stack.empty()) {
        const Field* f = stack.back();
        stack.pop_back();
        out.push_back(f);
        for (auto it = f->fields.rbegin(); it != f->fields.rend(); ++it) stack.push_back(&*it);
    }
    return out;
}

std::string Incomplete::message() const {
    if (!missing.empty()) return fmt::format("Es fehlt: {}", fmt::join(missing, ", "));
    return error;
}

std::string note(const nlohmann::ordered_json& schema) {
    const auto* d = string_member(schema, "description");
    if (d == nullptr) return {};
    std::string_view text = *d;
    auto cut = text.find("\n\n");
    return tool::plain(cut == std::string_view::npos ? text : text.substr(0, cut));
}

std::vector<Field> read_at(std::string_view prefix, const nlohmann::ordered_json& schema) {
    std::vector<Field> out;
    if (!schema.is_object()) return out;
    auto props = schema.find("properties");
    if (props == schema.end() || !props->is_object()) return out;
    std::vector<std::string> required;
    if (auto r = schema.find("required"); r != schema.end() && r->is_array()) {
        for (const auto& n : *r) {
            if (n.is_string()) required.push_back(n.get<std::string>());
        }
    }
    for (const auto& [name, property] : props->items())
        out.push_back(read_one(prefix, required, name, property));
    return out;
}

nlohmann::ordered_json object(const std::vector<Field>& fields, const Values& values,
                              std::vector<std::string>& missing) {
    Json out = Json::object();
    for (const auto& f : fields) {
        const std::string name(f.name());
        if (f.kind == Field::Kind::Group) {
            if (!f.required && !any_given(f, values)) continue;
            out[name] = object(f.fields, values, missing);
            continue;
        }
        auto it = values.find(f.key);
        if (it == values.end()) {
            if (f.required) missing.push_back(missing_name(f));
            continue;
        }
        if (const auto* list = std::get_if<std::vector<std::string>>(&it->second)) {
            Json array = Json::array();
            for (const auto& t : *list) {
                std::string item = t;
                if (amount_like(f)) std::replace(item.begin(), item.end(), ',', '.');
                array.push_back(std::move(item));
            }
            out[name] = std::move(array);
        } else {
            out[name] = text_value(f, std::get<std::string>(it->second));
        }
    }
    return out;
}

std::expected<Meta, Incomplete> build(std::string_view name, const std::vector<Field>& fields,
                                      const Values& values) {
    std::vector<std::string> missing;
    Json arguments = object(fields, values, missing);
    if (!missing.empty()) return std::unexpected(Incomplete{std::move(missing), {}});
    auto meta = Meta::from_tool(name, std::move(arguments));
    if (!meta) return std::unexpected(Incomplete{{}, meta.error().message()});
    return std::move(*meta);
}

}  // namespace tovik_commands::meta::field
