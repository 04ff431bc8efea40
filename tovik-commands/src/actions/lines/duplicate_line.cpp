// `duplicate_line`: copies one line, everything under it included, under a new line
// identifier at the end of the lines.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/duplicate_line.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/form.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::duplicate_line {

namespace {
constexpr std::string_view ALIASES[] = {"copy line", "duplicate line", "copy row", "clone line"};

struct Refused {
    std::string line;
    std::string message() const { return fmt::format("line {} is already there", line); }
};

using tovik_format_en16931::form::FormGroup;

// The group with exactly this key, a group before its subgroups, subgroups in order.
const FormGroup* find_group(const FormGroup& group, std::string_view key) {
    if (group.key == key) return &group;
    for (const auto& child : group.groups)
        if (const FormGroup* found = find_group(child, key)) return found;
    return nullptr;
}

// Writes the group's non-empty values and present subgroups under `target`; the field of
// `skip` is left out at the top level only. The depth follows the fixed term model.
std::expected<void, MetaError> copy_group(Run& run, const FormGroup& group,
                                          const std::string& target,
                                          std::optional<std::string_view> skip) {
    for (const auto& field : group.fields) {
        if (field.meta == nullptr) continue;
        const std::string_view term = field.meta->id;
        if (skip && term == *skip) continue;
        for (std::size_t j = 0; j < field.values.size(); ++j) {
            const std::string_view value = text::trim(field.values[j].text);
            if (value.empty()) continue;
            TOVIK_TRY_VOID(
                run.set(fmt::format("{}/{}#{}", target, term, j), value, Subject::given(term)));
        }
    }
    for (const auto& child : group.groups) {
        if (!child.present || child.meta == nullptr) continue;
        std::string key;
        if (child.repeatable && child.index) {
            auto created = run.create(fmt::format("{}/{}", target, child.meta->id));
            if (!created) return std::unexpected(created.error());
            key = std::move(*created);
        } else {
            key = fmt::format("{}/{}", target, child.meta->id);
        }
        TOVIK_TRY_VOID(copy_group(run, child, key, std::nullopt));
    }
    return {};
}
}  // namespace

std::string_view DuplicateLine::label() { return "Copy an invoice line"; }
std::string_view DuplicateLine::doc() { return " Copies one line under a new line identifier.\n"; }
std::span<const std::string_view> DuplicateLine::aliases() { return ALIASES; }
std::span<const std::string_view> DuplicateLine::fixes() { return {}; }

std::expected<void, MetaError> apply(const DuplicateLine& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    auto position = record.line.resolve(*invoice);
    if (!position) return std::unexpected(position.error());
    const std::string_view identifier = text::trim(record.identifier);
    for (const auto& line : invoice->lines)
        if (line.identifier && text::trim(line.identifier->text) == identifier)
            return std::unexpected(MetaError::refused(Refused{std::string(identifier)}));
    auto read = header_util::read(run);
    if (!read) return std::unexpected(read.error());
    const auto form = FormGroup::build(read->invoice, read->binding);
    const std::string source_key = fmt::format("/BG-25[{}]", *position);
    const FormGroup* source = nullptr;
    for (const auto& child : form.groups)
        if ((source = find_group(child, source_key)) != nullptr) break;
    if (source == nullptr) return std::unexpected(MetaError{MetaError::Unreadable{}});
    auto created = run.create("/BG-25");
    if (!created) return std::unexpected(created.error());
    const std::string key = std::move(*created);
    TOVIK_TRY_VOID(copy_group(run, *source, key, std::string_view("BT-126")));
    TOVIK_TRY_VOID(run.set(key + "/BT-126", identifier, Subject::given("BT-126")));
    return {};
}

std::string headline(const DuplicateLine& record) {
    return fmt::format("Copy line {}", record.line.id);
}

std::vector<action::Argument> arguments(const DuplicateLine& record) {
    return {action::Argument::plain(fmt::format("as line {}", record.identifier))};
}

}  // namespace tovik_commands::meta::duplicate_line
