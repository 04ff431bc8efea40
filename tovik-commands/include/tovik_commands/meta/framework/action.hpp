#pragma once

// What every editing action shares: the family it belongs to, the entries of
// its argument summary, the notes its argument fields carry into the schema,
// and the interface through which the pipeline and the views see an action.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_commands::meta {
class Run;
struct MetaError;
}  // namespace tovik_commands::meta

namespace tovik_commands::meta::action {

// The group an action belongs to, 0 to 10.
enum class Family : std::uint8_t {
    Document = 0,
    Kind = 1,
    Parties = 2,
    Delivery = 3,
    Lines = 4,
    AllowancesCharges = 5,
    Totals = 6,
    VatTreatment = 7,
    Payment = 8,
    Attachments = 9,
    Raw = 10,
};

// The title the commands view gives a family ("Header", "Raw", ...).
std::string_view title(Family family);

// One entry of an argument summary.
struct Argument {
    enum class Kind : std::uint8_t {
        Text = 0,    // shown as it is
        Amount = 1,  // the text of a decimal amount, shown as money by the views
    };
    Kind kind = Kind::Text;
    std::string text;

    static Argument plain(std::string text) { return {Kind::Text, std::move(text)}; }
    static Argument amount(std::string text) { return {Kind::Amount, std::move(text)}; }
    bool operator==(const Argument&) const = default;
};

// What an argument field tells its schema beyond its kind: the explanatory
// text and the keywords that tie it to the business-term model.
struct FieldInfo {
    std::string_view description = {};
    std::string_view term = {};
    std::string_view index_of = {};
    std::string_view group = {};
    std::string_view picks = {};
};

// The dynamic operations of one action record.
class Action {
  public:
    virtual ~Action() = default;
    // Makes the change through the run; a refusal leaves the document as it was.
    virtual std::expected<void, MetaError> apply(Run& run) const = 0;
    // One English sentence naming the change.
    virtual std::string headline() const = 0;
    // A short summary of the argument values.
    virtual std::vector<Argument> arguments() const { return {}; }
};

}  // namespace tovik_commands::meta::action

// The catalogue members every action record declares inside its struct: the
// tool name, the family, the priority within the family, and the label,
// documentation, aliases and fixed findings its module defines.
#define TOVIK_ACTION_RECORD(tool, family, priority)                  \
    static constexpr std::string_view TOOL = tool;                   \
    static constexpr ::tovik_commands::meta::action::Family FAMILY = \
        ::tovik_commands::meta::action::Family::family;              \
    static constexpr std::uint8_t PRIORITY = priority;               \
    static std::string_view label();                                 \
    static std::string_view doc();                                   \
    static std::span<const std::string_view> aliases();              \
    static std::span<const std::string_view> fixes()

// The operations every action module defines for its record, declared after
// the struct: making the change, the headline and the argument summary.
#define TOVIK_ACTION_OPERATIONS(Record)                                   \
    std::expected<void, MetaError> apply(const Record& record, Run& run); \
    std::string headline(const Record& record);                           \
    std::vector<action::Argument> arguments(const Record& record)
