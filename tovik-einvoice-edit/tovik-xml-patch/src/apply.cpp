#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/create.hpp>
#include <tovik_xml_patch/deletion.hpp>
#include <tovik_xml_patch/reorder.hpp>
#include <tovik_xml_patch/snapshot.hpp>
#include <tovik_xml_patch/value.hpp>

#include <tovik_common/expected.hpp>

namespace tovik_xml_patch {

namespace {

struct Dispatch {
    const Snapshot& snapshot;
    SnapshotPtr* after;
    SnapshotPtr* owner;
    std::expected<Outcome, PatchError> operator()(const Command::DeleteInstance& c) const {
        return deletion::delete_instance(snapshot, c.key, after);
    }
    std::expected<Outcome, PatchError> operator()(const Command::CreateInstance& c) const {
        return create::create_instance(snapshot, c.key);
    }
    std::expected<Outcome, PatchError> operator()(const Command::MoveInstance& c) const {
        return reorder::move_instance(snapshot, c.key, c.to);
    }
    std::expected<Outcome, PatchError> operator()(const Command::DeleteValue& c) const {
        return value::delete_value(snapshot, c.key, after);
    }
    std::expected<Outcome, PatchError> operator()(const Command::SetValue& c) const {
        return value::set_value(snapshot, c.key, c.text, after, owner);
    }
    std::expected<Outcome, PatchError> operator()(const Command::RestateCurrencies&) const {
        return value::restate_currencies(snapshot);
    }
};

}  // namespace

std::expected<Outcome, PatchError> Command::apply(std::string_view text) const {
    // The refusals that need no reading come before a text that cannot be read.
    if (const auto* set = std::get_if<SetValue>(&value))
        TOVIK_TRY_VOID(value::check_set_value(set->key, set->text));
    if (const auto* del = std::get_if<DeleteValue>(&value)) TOVIK_TRY(value::split_slot(del->key));
    auto snapshot = Snapshot::read(text);
    if (!snapshot) return std::unexpected(PatchError::Kind::Unreadable);
    return apply(*snapshot);
}

std::expected<Outcome, PatchError> Command::apply(const Snapshot& snapshot, SnapshotPtr* after,
                                                  SnapshotPtr* owner) const {
    return std::visit(Dispatch{snapshot, after, owner}, value);
}

}  // namespace tovik_xml_patch
