// The registry of the actions: the case tables of the catalogue, a record's
// tool name, family and JSON form, and building an action from a tool call.
// The only place besides the catalogue listing that knows every action.

#include <tovik_commands/meta.hpp>

#include <array>

#include <tovik_commands/meta/tool.hpp>
#include <tovik_common/fatal.hpp>

#include "framework/codec.hpp"
#include "registry/cases.hpp"

namespace tovik_commands::meta {
namespace {

using codec::Json;

#define TOVIK_NAME(I, T, C) T::C::TOOL,
constexpr std::array<std::string_view, Meta::COUNT> NAMES = {TOVIK_COMMANDS_CASES(TOVIK_NAME)};
#undef TOVIK_NAME

#define TOVIK_FAMILY(I, T, C) T::C::FAMILY,
constexpr std::array<action::Family, Meta::COUNT> FAMILIES = {TOVIK_COMMANDS_CASES(TOVIK_FAMILY)};
#undef TOVIK_FAMILY

template <class R>
Json encode_case(const Meta& meta) {
    const R* record = meta.as<R>();
    if (record == nullptr) tovik_common::fatal("a command is plain values");
    return codec::encode(*record);
}

#define TOVIK_ENCODER(I, T, C) &encode_case<T::C>,
constexpr std::array<Json (*)(const Meta&), Meta::COUNT> ENCODERS = {
    TOVIK_COMMANDS_CASES(TOVIK_ENCODER)};
#undef TOVIK_ENCODER

template <class R>
std::expected<Meta, std::string> decode_case(const Json& arguments) {
    auto record = codec::decode<R>(arguments);
    if (!record) return std::unexpected(std::move(record).error());
    return Meta(std::move(*record));
}

#define TOVIK_DECODER(I, T, C) &decode_case<T::C>,
constexpr std::array<std::expected<Meta, std::string> (*)(const Json&), Meta::COUNT> DECODERS = {
    TOVIK_COMMANDS_CASES(TOVIK_DECODER)};
#undef TOVIK_DECODER

// Every case number agrees with its row of the table.
#define TOVIK_CHECK(I, T, C) static_assert(NAMES[I] == T::C::TOOL);
TOVIK_COMMANDS_CASES(TOVIK_CHECK)
#undef TOVIK_CHECK

}  // namespace

std::size_t case_named(std::string_view tool) {
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        if (NAMES[i] == tool) return i;
    }
    tovik_common::fatal("an action record that the catalogue does not list");
}


std::string_view Meta::tool() const { return NAMES[index_]; }
action::Family Meta::family() const { return FAMILIES[index_]; }

nlohmann::ordered_json Meta::to_arguments() const { return ENCODERS[index_](*this); }

std::expected<Meta, tool::ToolError> Meta::from_tool(std::string_view name,
                                                     nlohmann::ordered_json arguments) {
    // Tool names are 8 to 30 bytes long; anything else is no tool.
    if (name.size() >= 8 && name.size() <= 30) {
        for (std::size_t i = 0; i < NAMES.size(); ++i) {
            if (NAMES[i] != name) continue;
            auto meta = DECODERS[i](arguments);
            if (!meta) {
                return std::unexpected(tool::ToolError{tool::ToolError::Kind::Arguments,
                                                       std::string(name), std::move(meta).error()});
            }
            return std::move(*meta);
        }
    }
    return std::unexpected(tool::ToolError{tool::ToolError::Kind::Unknown, std::string(name), {}});
}

}  // namespace tovik_commands::meta
