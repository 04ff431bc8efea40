#pragma once

// Argument fields read from an action's schema, for the form builders, and
// building an action from the values typed into such a form.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <tovik_commands/meta/shared/term.hpp>
#include <tovik_format_en16931/term_meta.hpp>

namespace tovik_commands::meta {
class Meta;
namespace tool {
struct ToolError;
}
}  // namespace tovik_commands::meta

namespace tovik_commands::meta::field {

// One argument field.
struct Field {
    enum class Kind : std::uint8_t { Term, Pick, Index, Group, Plain };
    Kind kind = Kind::Plain;
    const tovik_format_en16931::term_meta::TermMeta* term = nullptr;    // Term, Pick
    const tovik_format_en16931::term_meta::GroupMeta* group = nullptr;  // Pick, Group
    std::optional<term::Indexed> indexed;                               // Index
    bool list = false;     // Term, Pick: the property is an array
    bool integer = false;  // Plain: "type" "integer"
    std::string key;       // the property name, "record.name" below a record
    bool required = false;
    std::string note;           // the description's first paragraph, plain
    std::vector<Field> fields;  // Group: the nested fields

    // The property name: the last "."-separated section of the key.
    std::string_view name() const;

    // Every field and, after each record field, its nested fields, depth first.
    static std::vector<const Field*> flatten(const std::vector<Field>& fields);
};

// A value entered in a form: one text or a list of texts.
using Given = std::variant<std::string, std::vector<std::string>>;
// A form's values by field key.
using Values = std::map<std::string, Given, std::less<>>;

// Why a form does not make an action yet.
struct Incomplete {
    std::vector<std::string> missing;  // "Es fehlt: {}" when not empty
    std::string error;                 // the building error's text otherwise
    std::string message() const;
};

// The fields of a schema's "properties", in their order.
std::vector<Field> read_at(std::string_view prefix, const nlohmann::ordered_json& schema);
// The first paragraph of a property's description, made plain.
std::string note(const nlohmann::ordered_json& schema);
// The JSON arguments of the fields; missing required names are appended.
nlohmann::ordered_json object(const std::vector<Field>& fields, const Values& values,
                              std::vector<std::string>& missing);
// The action of a tool name from a form's values.
std::expected<Meta, Incomplete> build(std::string_view name, const std::vector<Field>& fields,
                                      const Values& values);

}  // namespace tovik_commands::meta::field
