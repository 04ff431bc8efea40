#pragma once

// The action catalogue: one `Tool` record per action, in catalogue order, with
// its name, documentation, label, family, aliases, priority, the rules it
// fixes and its JSON Schema; rule lookup and the schema as callers see it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/framework/tool_error.hpp>
#include <tovik_commands/meta/registry/field.hpp>

namespace tovik_commands::meta {
class Meta;
}

namespace tovik_commands::meta::tool {

// One catalogue record.
struct Tool {
    std::string_view name;
    std::string_view (*doc)();
    std::string_view (*label_of)();
    action::Family family_of;
    std::span<const std::string_view> (*aliases_of)();
    std::uint8_t priority_of;
    std::span<const std::string_view> (*fixes_of)();
    nlohmann::ordered_json (*raw_schema)();

    std::string_view label() const { return label_of(); }
    action::Family family() const { return family_of; }
    std::span<const std::string_view> aliases() const { return aliases_of(); }
    std::uint8_t priority() const { return priority_of; }
    std::span<const std::string_view> fixes() const { return fixes_of(); }
    // The documentation for display, made plain.
    std::string description() const;
    // The JSON Schema as handed to outside callers.
    nlohmann::ordered_json schema() const;
    // The form fields of the raw schema.
    std::vector<field::Field> fields() const;
    // The action from a form's values.
    std::expected<Meta, field::Incomplete> build(const field::Values& values) const;
    // The action when it can be built without arguments.
    std::optional<Meta> ready() const;
};

// The actions in catalogue order.
extern const std::span<const Tool> TOOLS;

// The catalogue record of a tool name, or null.
const Tool* find(std::string_view name);

// The records that fix a rule, by priority, ties in catalogue order.
std::vector<const Tool*> fixes_for(std::string_view rule);

// A way out of a refusal that no argument-free fix gives: what to call on
// the text the refusal left, named as a caller writes it. Every way out here
// runs on that text (the catalogue's tests run each one).
struct WayOut {
    std::string_view tool;                    // the refused action
    std::span<const std::string_view> rules;  // the rules its refusal broke
    std::string_view call;                    // "`set_line_vat` again, with …"
};

// The ways out the catalogue names for every refusal it knows one for.
extern const std::span<const WayOut> WAYS_OUT;

// The ways out of a refusal of `tool` for `rule`; empty when the catalogue
// names none and the rule's fixes or terms are to be offered instead.
std::vector<const WayOut*> ways_out(std::string_view tool, std::string_view rule);

// Link brackets around code names removed, lines of a paragraph joined by a
// blank, paragraphs kept apart by one empty line, the whole trimmed.
std::string plain(std::string_view text);

// Enriches the descriptions of a schema with the terms, indexed groups and
// groups its keywords name, shortened to their first paragraph.
void for_the_caller(nlohmann::ordered_json& value);

}  // namespace tovik_commands::meta::tool
