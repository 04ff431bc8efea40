#pragma once

// The raw-structure action `set_field`.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_format_en16931/term_meta.hpp>

namespace tovik_commands::meta::set_field {

struct SetField {
    std::string key;
    std::string text;

    static constexpr std::string_view NAME = "SetField";
    TOVIK_ACTION_RECORD("set_field", Raw, 0);

    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("key", self.key,
          action::FieldInfo{.description =
                                "The form key of the field, e.g. `/BG-25[0]/BG-31/BT-153`. The "
                                "last\nsection names the term."});
        v("text", self.text, action::FieldInfo{.description = "An empty text removes the field."});
    }

    // The business term the key names: the last section of the trimmed key,
    // cut before any "#" or "[".
    const tovik_format_en16931::term_meta::TermMeta* term() const;
};

// Why `set_field` refuses a key.
struct Refused {
    enum class Kind : std::uint8_t {
        NoSuchTerm,  // "{} names no field of the model"
        Derived,     // "{} is worked out by the invoice itself"
    };
    Kind kind = Kind::NoSuchTerm;
    std::string key;        // NoSuchTerm: the trimmed key
    std::string_view term;  // Derived: the term identifier
    std::string message() const;
};

TOVIK_ACTION_OPERATIONS(SetField);

}  // namespace tovik_commands::meta::set_field
