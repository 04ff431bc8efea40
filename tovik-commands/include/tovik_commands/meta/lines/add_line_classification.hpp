#pragma once

// The argument record of `add_line_classification` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::add_line_classification {

struct AddLineClassification {
    line::LineRef line;
    std::string identifier;
    std::string scheme;
    std::optional<std::string> scheme_version;

    static constexpr std::string_view NAME = "AddLineClassification";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("identifier", self.identifier, action::FieldInfo{.term = "BT-158"});
        v("scheme", self.scheme,
          action::FieldInfo{
              .description = "Without a scheme an identifier is no classification — BR-65.",
              .term = "BT-158-1"});
        v("scheme_version", self.scheme_version,
          action::FieldInfo{.description = "Most schemes carry no version. Left out, none is "
                                           "written, and an\nempty text writes none either.",
                            .term = "BT-158-2"});
    }
    TOVIK_ACTION_RECORD("add_line_classification", Lines, 3);
};

// Why the action refuses: the line's classifications would have to be
// rewritten, and one of them carries more than its identifier, scheme and
// version, or they cannot be rewritten with every scheme and version on its
// own classification.
struct Refused {
    enum class Kind : std::uint8_t { CannotRearrange };
    Kind kind = Kind::CannotRearrange;
    std::string message() const;
};

TOVIK_ACTION_OPERATIONS(AddLineClassification);

}  // namespace tovik_commands::meta::add_line_classification
