// `remove_empty_instances`: removes every instance of a repeatable group that carries no
// value at all, such as the skeleton a form's plus button leaves behind.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/remove_empty_instances.hpp>

#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/form.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::remove_empty_instances {

namespace {
constexpr std::string_view ALIASES[] = {"remove empty groups", "empty line", "empty skeleton",
                                        "clean up after the plus"};

using tovik_format_en16931::form::FormGroup;

// Appends the keys of the empty repeatable instances below the group; an empty instance is
// not searched further. The depth follows the fixed term model.
void collect_empty(const FormGroup& group, std::vector<std::string>& keys) {
    for (const auto& child : group.groups) {
        if (!child.present) continue;
        if (child.repeatable && child.kind == tovik_format_en16931::term_meta::ChildKind::Group &&
            child.filled_count() == 0) {
            keys.push_back(child.key);
            continue;
        }
        collect_empty(child, keys);
    }
}

bool tolerated(const MetaError& error) {
    const auto* patch = std::get_if<MetaError::Patch>(&error.value);
    if (patch == nullptr) return false;
    return patch->error.kind == tovik_xml_patch::PatchError::Kind::NotPresent ||
           patch->error.kind == tovik_xml_patch::PatchError::Kind::Required;
}
}  // namespace

std::string_view RemoveEmptyInstances::label() { return "Remove the empty group instances"; }
std::string_view RemoveEmptyInstances::doc() {
    return " Removes every instance of a repeatable group that carries no value at\n all.\n";
}
std::span<const std::string_view> RemoveEmptyInstances::aliases() { return ALIASES; }
std::span<const std::string_view> RemoveEmptyInstances::fixes() {
    static constexpr std::string_view FIXES[] = {
        "BR-21", "BR-22", "BR-23", "BR-24", "BR-25", "BR-26", "BR-31", "BR-32",   "BR-33",
        "BR-36", "BR-37", "BR-38", "BR-45", "BR-46", "BR-47", "BR-48", "BR-CO-04"};
    return FIXES;
}

std::expected<void, MetaError> apply(const RemoveEmptyInstances&, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    auto read = header_util::read(run);
    if (!read) return std::unexpected(read.error());
    const auto form = FormGroup::build(read->invoice, read->binding);
    std::vector<std::string> keys;
    collect_empty(form, keys);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        auto removed = run.exec(
            tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{std::move(*key)}},
            Subject::structure());
        if (!removed && !tolerated(removed.error())) return std::unexpected(removed.error());
    }
    return {};
}

std::string headline(const RemoveEmptyInstances&) { return "Remove the empty group instances"; }

std::vector<action::Argument> arguments(const RemoveEmptyInstances&) { return {}; }

}  // namespace tovik_commands::meta::remove_empty_instances
