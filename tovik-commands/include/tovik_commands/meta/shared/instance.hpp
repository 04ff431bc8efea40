#pragma once

// The instances of a repeatable group, or the values of a repeatable term,
// that a document holds: the entries of a picker for an index argument.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/shared/term.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_format_en16931/value.hpp>

namespace tovik_commands::meta::instance {

struct Instance {
    std::string label;
    std::optional<std::string> line;  // the line identifier of an invoice line
    std::size_t index = 0;
    bool operator==(const Instance&) const = default;
};

// The entries of the target in the document, within the line named by
// `line` when given; empty when the document cannot be read.
std::vector<Instance> instances(std::string_view text, const term::Indexed& target,
                                std::optional<std::string_view> line = std::nullopt);

// The display text of a field's values: the first non-empty one, trimmed,
// cut to 32 characters and "…".
std::optional<std::string> first(std::span<const tovik_format_en16931::value::Value> values);

}  // namespace tovik_commands::meta::instance
