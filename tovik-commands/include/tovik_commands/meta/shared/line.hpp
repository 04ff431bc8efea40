#pragma once

// An invoice line named by its identifier (BT-126), never by its position.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <tovik_format_en16931/terms/invoice.hpp>

namespace tovik_commands::meta {
struct MetaError;
}

namespace tovik_commands::meta::line {

struct LineRef {
    std::string id;

    // The line's position among all invoice lines, counted from zero; NoLine
    // when no line answers to the name, DuplicateLine when two lines do.
    std::expected<std::size_t, MetaError> resolve(
        const tovik_format_en16931::terms::invoice::Invoice& invoice) const;

    bool operator==(const LineRef&) const = default;
};

// The description the schema of a line reference carries.
extern const std::string_view LINE_REF_DESCRIPTION;

}  // namespace tovik_commands::meta::line
