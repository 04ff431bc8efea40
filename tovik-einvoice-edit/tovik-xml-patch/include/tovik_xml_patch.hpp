#pragma once

// Structural edit commands on an invoice text. Every change to an invoice's
// content is one Command applied to the text: the text is read afresh, the
// target found by form key and the text spliced at computed byte offsets, so
// everything the model does not cover survives byte for byte. A command gives
// an Outcome (the new text, what changed, how form keys move, and the edit as
// one replacement) or a PatchError with a fixed English message; it never
// changes its input and never returns a partly edited text.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tovik_format_en16931/terms/invoice.hpp>
#include <tovik_xml_patch/remap.hpp>
#include <tovik_xmltree/tree.hpp>

namespace tovik_xml_patch {

class Snapshot;

// A byte range start..end of a text, the end excluded.
using ByteRange = tovik_xmltree::Range;

// Why a command was refused.
struct PatchError {
    enum class Kind : std::uint8_t {
        Unreadable = 0,        // "the document cannot be read"
        UnknownKey = 1,        // "no group with this key"
        NotPresent = 2,        // "the group is not in the document"
        Required = 3,          // "the last instance of a required group stays"
        NoElement = 4,         // "the group has no element of its own in this syntax"
        NotWritable = 5,       // "the field cannot be written directly"
        Requires = 6,          // "needs a field in {} first"
        NotRepresentable = 7,  // "the text holds characters XML cannot represent"
        Exists = 8,            // "the group is already in the document"
        NotCreatable = 9,      // "the group cannot be created in this syntax"
        NotMovable = 10,       // "the instance cannot be moved in this syntax"
        LastValue = 11,        // "the last value of the instance — delete the instance instead"
        Stale = 12,            // "the document no longer matches the form"
    };
    Kind kind = Kind::Unreadable;
    // The qualified element name of Kind::Requires; empty otherwise.
    std::string element;

    PatchError(Kind k) : kind(k) {}  // NOLINT: a case converts implicitly
    static PatchError requires_field(std::string element_name);

    // The display text.
    std::string message() const;
    bool operator==(const PatchError&) const = default;
};

// What a successful command changed.
struct Change {
    // Form keys whose values vanished beyond what the command removed.
    struct Removed {
        std::vector<std::string> keys;
        bool operator==(const Removed&) const = default;
    };
    // The form key of the new instance.
    struct Created {
        std::string key;
        bool operator==(const Created&) const = default;
    };
    // The form key of the moved instance at its new position.
    struct Moved {
        std::string key;
        bool operator==(const Moved&) const = default;
    };
    // The value-slot key of the written value, always "{field key}#{slot}".
    struct Written {
        std::string key;
        bool operator==(const Written&) const = default;
    };
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    // The value-slot keys whose currency attribute was rewritten.
    struct Restated {
        std::vector<std::string> keys;
        bool operator==(const Restated&) const = default;
    };

    std::variant<Removed, Created, Moved, Written, Nothing, Restated> value;
    bool operator==(const Change&) const = default;
};

// The result of a command that succeeded. The two ranges describe the edit as
// one replacement: the new text is the old text before old_range.start, the
// bytes of the new text within new_range, and the old text from old_range.end
// on; both ranges start at the same offset.
struct Outcome {
    Change change;
    std::string text;
    remap::Remap remap;
    ByteRange old_range;
    ByteRange new_range;

    // The outcome of an edit that changes nothing: a copy of the text.
    static Outcome nothing(std::string_view text);
    bool operator==(const Outcome&) const = default;
};

// One structural edit, addressed by form key.
struct Command {
    // Remove the instance with this key.
    struct DeleteInstance {
        std::string key;
        bool operator==(const DeleteInstance&) const = default;
    };
    // Add an instance of the group with this key (no instance index).
    struct CreateInstance {
        std::string key;
        bool operator==(const CreateInstance&) const = default;
    };
    // Move the instance with this key to position `to` among its siblings.
    struct MoveInstance {
        std::string key;
        std::size_t to = 0;
        bool operator==(const MoveInstance&) const = default;
    };
    // Remove one value; the key is a value-slot key ("{field key}#{slot}" or
    // a field key for slot 0).
    struct DeleteValue {
        std::string key;
        bool operator==(const DeleteValue&) const = default;
    };
    // Write, create or (with an empty text) delete one value.
    struct SetValue {
        std::string key;
        std::string text;  // unescaped
        bool operator==(const SetValue&) const = default;
    };
    // Give every amount whose currency attribute follows a term of the
    // document (in UBL: currencyID after the invoice currency) the document's
    // current text of that term. Amounts whose binding fixes the attribute
    // (the VAT total in accounting currency) keep theirs. Used after the
    // invoice currency changed, so that no amount keeps the old one.
    struct RestateCurrencies {
        bool operator==(const RestateCurrencies&) const = default;
    };

    std::variant<DeleteInstance, CreateInstance, MoveInstance, DeleteValue, SetValue,
                 RestateCurrencies>
        value;

    // Applies the command to a text; the text is only read.
    std::expected<Outcome, PatchError> apply(std::string_view text) const;
    // The same on a reading of the text; where the command reads its new text,
    // that reading is handed out through `after` (when given). `owner`, when
    // given, holds `snapshot`; the command may let it go once it needs it no
    // more, so that a large text is not held read twice.
    std::expected<Outcome, PatchError> apply(
        const Snapshot& snapshot, std::shared_ptr<const Snapshot>* after = nullptr,
        std::shared_ptr<const Snapshot>* owner = nullptr) const;
    bool operator==(const Command&) const = default;
};

// Term id ("BT-5") to the document's text of that term; resolves "$BT-5" and
// "$BT-6" in binding paths and supplies attribute values of new elements.
using KnownValues = std::map<std::string, std::string, std::less<>>;

// The known values of a semantic invoice: "BT-5" and "BT-6" with the texts of
// its invoice and VAT accounting currency codes, where it has them.
KnownValues currencies(const tovik_format_en16931::terms::invoice::Invoice& invoice);

}  // namespace tovik_xml_patch
