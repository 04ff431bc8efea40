#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/create.hpp>
#include <tovik_xml_patch/deletion.hpp>
#include <tovik_xml_patch/reorder.hpp>
#include <tovik_xml_patch/value.hpp>

namespace tovik_xml_patch {

namespace {

struct Dispatch {
    std::string_view text;
    std::expected<Outcome, PatchError> operator()(const Command::DeleteInstance& c) const {
        return deletion::delete_instance(text, c.key);
    }
    std::expected<Outcome, PatchError> operator()(const Command::CreateInstance& c) const {
        return create::create_instance(text, c.key);
    }
    std::expected<Outcome, PatchError> operator()(const Command::MoveInstance& c) const {
        return reorder::move_instance(text, c.key, c.to);
    }
    std::expected<Outcome, PatchError> operator()(const Command::DeleteValue& c) const {
        return value::delete_value(text, c.key);
    }
    std::expected<Outcome, PatchError> operator()(const Command::SetValue& c) const {
        return value::set_value(text, c.key, c.text);
    }
    std::expected<Outcome, PatchError> operator()(const Command::RestateCurrencies&) const {
        return value::restate_currencies(text);
    }
};

}  // namespace

std::expected<Outcome, PatchError> Command::apply(std::string_view text) const {
    return std::visit(Dispatch{text}, value);
}

}  // namespace tovik_xml_patch
