// The registry of the actions: the case tables of the catalogue, a record's
// tool name, family and JSON form, and building an action from a tool call.
// The only place besides the catalogue listing that knows every action.

#include <tovik_commands/meta.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <tovik_commands/meta/registry/tool.hpp>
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

template <class R>
std::size_t fields_of() {
    R record{};
    codec::Names names;
    R::visit(record, names);
    return names.names.size();
}

// The most keys an argument object (or one inside it) may have: well above
// what any action or its nested records take, far below where the
// insertion-ordered object grows slow.
constexpr std::size_t MOST_KEYS = 64;

// The most argument fields any action takes.
std::size_t most_fields() {
#define TOVIK_FIELDS(I, T, C) fields_of<T::C>(),
    static const std::size_t most = std::max({TOVIK_COMMANDS_CASES(TOVIK_FIELDS)});
#undef TOVIK_FIELDS
    return most;
}

std::unexpected<tool::ToolError> too_many(std::string_view name) {
    return std::unexpected(tool::ToolError{
        tool::ToolError::Kind::Arguments, std::string(name),
        fmt::format("an object of more than {} keys; no action takes more than {} arguments",
                    MOST_KEYS, most_fields())});
}

// Every case number agrees with its row of the table.
#define TOVIK_CHECK(I, T, C) static_assert(NAMES[I] == T::C::TOOL);
TOVIK_COMMANDS_CASES(TOVIK_CHECK)
#undef TOVIK_CHECK

}  // namespace

namespace {

// The case of a tool name, if the catalogue lists one: a hashed index over the
// names, built once.
std::optional<std::size_t> find_case(std::string_view tool) {
    static const auto index = [] {
        std::unordered_map<std::string_view, std::size_t> out;
        out.reserve(NAMES.size());
        for (std::size_t i = 0; i < NAMES.size(); ++i) out.emplace(NAMES[i], i);
        return out;
    }();
    if (auto it = index.find(tool); it != index.end()) return it->second;
    return std::nullopt;
}

}  // namespace

std::size_t case_named(std::string_view tool) {
    if (auto i = find_case(tool)) return *i;
    tovik_common::fatal("an action record that the catalogue does not list");
}

std::string_view Meta::tool() const { return NAMES[index_]; }
action::Family Meta::family() const { return FAMILIES[index_]; }

nlohmann::ordered_json Meta::to_arguments() const { return ENCODERS[index_](*this); }

std::expected<Meta, tool::ToolError> Meta::from_tool(std::string_view name,
                                                     nlohmann::ordered_json arguments) {
    const auto i = find_case(name);
    if (!i)
        return std::unexpected(
            tool::ToolError{tool::ToolError::Kind::Unknown, std::string(name), {}});
    // More keys than any action takes is refused before they are read.
    if (arguments.is_object() && arguments.size() > MOST_KEYS) return too_many(name);
    auto meta = DECODERS[*i](arguments);
    if (!meta) {
        return std::unexpected(tool::ToolError{tool::ToolError::Kind::Arguments, std::string(name),
                                               std::move(meta).error()});
    }
    return std::move(*meta);
}

namespace {

// Counts the keys of every object of a JSON text without building it; stops
// at the first object with more than `most`.
struct KeyCount : nlohmann::json_sax<Json> {
    std::size_t most = 0;
    std::size_t largest = 0;
    std::vector<std::size_t> open;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        open.push_back(0);
        return true;
    }
    bool key(string_t&) override {
        largest = std::max(largest, ++open.back());
        return open.back() <= most;
    }
    bool end_object() override {
        open.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

}  // namespace

std::expected<Meta, tool::ToolError> Meta::from_tool_text(std::string_view name,
                                                          std::string_view arguments) {
    KeyCount count;
    count.most = MOST_KEYS;
    const bool whole = Json::sax_parse(arguments, &count, Json::input_format_t::json, false);
    if (count.largest > count.most) return too_many(name);
    Json parsed = whole ? Json::parse(arguments, nullptr, false) : Json(Json::value_t::discarded);
    if (parsed.is_discarded()) {
        return std::unexpected(tool::ToolError{tool::ToolError::Kind::Arguments, std::string(name),
                                               "the arguments are no JSON"});
    }
    return from_tool(name, std::move(parsed));
}

}  // namespace tovik_commands::meta
