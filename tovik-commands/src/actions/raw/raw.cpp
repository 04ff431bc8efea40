// The raw-structure actions: fields and group instances by form key.

#include <algorithm>
#include <array>

#include <fmt/core.h>
#include <tovik_commands/date.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/raw/add_instance.hpp>
#include <tovik_commands/meta/raw/move_instance.hpp>
#include <tovik_commands/meta/raw/remove_instance.hpp>
#include <tovik_commands/meta/raw/set_field.hpp>
#include <tovik_commands/meta/shared/term.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

#include "actions/raw/guarded.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta {
namespace {

using tovik_format_en16931::term_meta::SemanticType;

constexpr std::array<std::string_view, 12> DERIVED_TERMS = {"BT-106", "BT-107", "BT-108", "BT-109",
                                                            "BT-110", "BT-112", "BT-115", "BT-116",
                                                            "BT-117", "BT-118", "BT-119", "BT-131"};

}  // namespace

// ---- set_field ----
namespace set_field {

std::string_view SetField::label() { return "Set or empty a single field, named by its key"; }
std::string_view SetField::doc() {
    return " Sets or clears any one field, named by its form key.\n";
}
std::span<const std::string_view> SetField::aliases() {
    static constexpr std::string_view A[] = {"set a raw value", "field by its key"};
    return A;
}
std::span<const std::string_view> SetField::fixes() { return {}; }

const tovik_format_en16931::term_meta::TermMeta* SetField::term() const {
    auto k = text::trim(key);
    auto slash = k.rfind('/');
    auto last = slash == std::string_view::npos ? k : k.substr(slash + 1);
    last = last.substr(0, last.find_first_of("#["));
    return term::find(last);
}

std::string Refused::message() const {
    if (kind == Kind::NoSuchTerm) return fmt::format("{} names no field of the model", key);
    return fmt::format("{} is worked out by the invoice itself", term);
}

std::expected<void, MetaError> apply(const SetField& record, Run& run) {
    const std::string key(text::trim(record.key));
    const auto* t = record.term();
    if (t == nullptr)
        return std::unexpected(MetaError::refused(Refused{Refused::Kind::NoSuchTerm, key, {}}));
    if (std::find(DERIVED_TERMS.begin(), DERIVED_TERMS.end(), t->id) != DERIVED_TERMS.end())
        return std::unexpected(MetaError::refused(Refused{Refused::Kind::Derived, {}, t->id}));
    std::string value(text::trim(record.text));
    if (t->semantic == SemanticType::Date && !value.empty()) {
        const auto read = TOVIK_TRY(run.snapshot());
        auto date = date::parse(t->id, record.text);
        if (!date) return std::unexpected(MetaError{MetaError::Command{std::move(date).error()}});
        value = tovik_format_en16931::date::write(read->binding().date_style(), *date);
    }
    return guarded::write(run, key, t->id, std::move(value));
}

std::string headline(const SetField& record) {
    const auto* t = record.term();
    const std::string name =
        t != nullptr ? std::string(t->name_en) : tovik_common::text::cited(text::trim(record.key));
    if (text::trim(record.text).empty()) return fmt::format("Remove {}", name);
    return fmt::format("Change {}", name);
}

std::vector<action::Argument> arguments(const SetField& record) {
    auto value = text::trim(record.text);
    if (value.empty()) return {action::Argument::plain("field cleared")};
    const auto* t = record.term();
    if (t != nullptr &&
        (t->semantic == SemanticType::Amount || t->semantic == SemanticType::UnitPriceAmount))
        return {action::Argument::amount(std::string(value))};
    return {action::Argument::plain(std::string(value))};
}

}  // namespace set_field

// ---- add_instance ----
namespace add_instance {

std::string_view AddInstance::label() { return "Open one more of a repeatable group"; }
std::string_view AddInstance::doc() {
    return " Opens one more of a repeatable group, named by its form key. The\n"
           " skeleton comes empty, so it breaks rules until it is filled in.\n";
}
std::span<const std::string_view> AddInstance::aliases() {
    static constexpr std::string_view A[] = {"add a group", "one more instance",
                                             "open a group by its key", "empty line"};
    return A;
}
std::span<const std::string_view> AddInstance::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddInstance& record, Run& run) {
    auto created = run.create(std::string(text::trim(record.key)));
    if (!created) return std::unexpected(std::move(created).error());
    return {};
}
std::string headline(const AddInstance& record) {
    return fmt::format("Add {}", term::name_at(record.key));
}
std::vector<action::Argument> arguments(const AddInstance& record) {
    return {action::Argument::plain(std::string(text::trim(record.key)))};
}

}  // namespace add_instance

// ---- move_instance ----
namespace move_instance {

std::string_view MoveInstance::label() { return "Move one instance among its siblings"; }
std::string_view MoveInstance::doc() {
    return " Moves one instance of a repeatable group to another place among its\n"
           " siblings.\n";
}
std::span<const std::string_view> MoveInstance::aliases() {
    static constexpr std::string_view A[] = {"move a group", "reorder instances",
                                             "move a group by its key"};
    return A;
}
std::span<const std::string_view> MoveInstance::fixes() { return {}; }

std::expected<void, MetaError> apply(const MoveInstance& record, Run& run) {
    auto done = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::MoveInstance{
                             std::string(text::trim(record.key)), record.to}},
                         Subject::structure());
    if (!done) return std::unexpected(std::move(done).error());
    return {};
}
std::string headline(const MoveInstance& record) {
    return fmt::format("Move {}", term::name_at(record.key));
}
std::vector<action::Argument> arguments(const MoveInstance& record) {
    return {action::Argument::plain(std::string(text::trim(record.key))),
            action::Argument::plain(fmt::format("to {}", record.to))};
}

}  // namespace move_instance

// ---- remove_instance ----
namespace remove_instance {

std::string_view RemoveInstance::label() { return "Remove one instance of a repeatable group"; }
std::string_view RemoveInstance::doc() {
    return " Removes one instance of a repeatable group, named by its form key,\n"
           " with everything under it.\n";
}
std::span<const std::string_view> RemoveInstance::aliases() {
    static constexpr std::string_view A[] = {"remove a group", "delete an instance",
                                             "remove a group by its key"};
    return A;
}
std::span<const std::string_view> RemoveInstance::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveInstance& record, Run& run) {
    auto done = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{
                             std::string(text::trim(record.key))}},
                         Subject::structure());
    if (!done) return std::unexpected(std::move(done).error());
    return {};
}
std::string headline(const RemoveInstance& record) {
    return fmt::format("Remove {}", term::name_at(record.key));
}
std::vector<action::Argument> arguments(const RemoveInstance& record) {
    return {action::Argument::plain(std::string(text::trim(record.key)))};
}

}  // namespace remove_instance

}  // namespace tovik_commands::meta
