#pragma once

// The JSON form of the argument records: encoding, strict decoding with the
// decoder's messages, and the schema generated from a record's fields. Every
// record lists its fields through `visit(self, visitor)`; the visitors here
// turn that list into JSON.

#include <cstddef>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>
#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::codec {

using Json = nlohmann::ordered_json;
using meta::action::FieldInfo;
using meta::line::LineRef;

inline constexpr std::string_view DRAFT_2020_12 = "https://json-schema.org/draft/2020-12/schema";

template <class T>
concept Record = requires {
    T::NAME;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// The text in double quotes with escapes, as messages quote a value (at most
// 100 characters of it).
std::string quote_text(std::string_view text);
// A key as a message names it: at most 100 characters, then "…".
std::string shown_key(std::string_view key);
// How a decoder message names the kind of a JSON value.
std::string unexpected(const Json& value);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_fields(const std::vector<std::string_view>& names);

// ---- encoding ----

template <Record R>
Json encode(const R& record);

template <class T>
Json encode_value(const T& value) {
    if constexpr (is_optional<T>::value) {
        if (!value) return Json(nullptr);
        return encode_value(*value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Json(value);
    } else if constexpr (std::is_same_v<T, std::size_t>) {
        return Json(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_same_v<T, LineRef>) {
        return Json(value.id);
    } else if constexpr (std::is_same_v<T, std::vector<LineRef>>) {
        Json array = Json::array();
        for (const auto& line : value) array.push_back(line.id);
        return array;
    } else {
        return encode(value);
    }
}

struct Encoder {
    Json& out;
    template <class T>
    void operator()(std::string_view name, const T& value, const FieldInfo&) {
        out[std::string(name)] = encode_value(value);
    }
};

template <Record R>
Json encode(const R& record) {
    Json out = Json::object();
    Encoder encoder{out};
    R::visit(record, encoder);
    return out;
}

// ---- decoding ----

template <Record R>
std::expected<R, std::string> decode(const Json& value);

template <class T>
constexpr bool is_required() {
    return !is_optional<T>::value;
}

template <class T>
std::expected<void, std::string> decode_value(const Json& value, T& out) {
    if constexpr (is_optional<T>::value) {
        if (value.is_null()) {
            out.reset();
            return {};
        }
        typename T::value_type inner{};
        auto done = decode_value(value, inner);
        if (!done) return done;
        out = std::move(inner);
        return {};
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string())
            return std::unexpected(
                fmt::format("invalid type: {}, expected a string", unexpected(value)));
        out = value.get<std::string>();
        return {};
    } else if constexpr (std::is_same_v<T, LineRef>) {
        return decode_value(value, out.id);
    } else if constexpr (std::is_same_v<T, std::size_t>) {
        if (value.is_number_unsigned()) {
            out = static_cast<std::size_t>(value.get<std::uint64_t>());
            return {};
        }
        if (value.is_number_integer()) {
            auto n = value.get<std::int64_t>();
            if (n < 0)
                return std::unexpected(
                    fmt::format("invalid value: integer `{}`, expected usize", n));
            out = static_cast<std::size_t>(n);
            return {};
        }
        return std::unexpected(fmt::format("invalid type: {}, expected usize", unexpected(value)));
    } else if constexpr (std::is_same_v<T, std::vector<LineRef>>) {
        if (!value.is_array())
            return std::unexpected(
                fmt::format("invalid type: {}, expected a sequence", unexpected(value)));
        out.clear();
        for (const auto& element : value) {
            LineRef line;
            auto done = decode_value(element, line);
            if (!done) return done;
            out.push_back(std::move(line));
        }
        return {};
    } else {
        auto record = decode<T>(value);
        if (!record) return std::unexpected(std::move(record).error());
        out = std::move(*record);
        return {};
    }
}

struct Names {
    std::vector<std::string_view> names;
    std::vector<bool> required;
    template <class T>
    void operator()(std::string_view name, const T&, const FieldInfo&) {
        names.push_back(name);
        required.push_back(is_required<T>());
    }
};

// Decodes the value into the field at position `target`.
struct DecodeAt {
    std::size_t target;
    const Json& value;
    std::size_t at = 0;
    std::expected<void, std::string> result{};
    template <class T>
    void operator()(std::string_view, T& field, const FieldInfo&) {
        if (at++ == target) result = decode_value(value, field);
    }
};

template <Record R>
std::expected<R, std::string> decode(const Json& value) {
    R record{};
    Names names;
    R::visit(record, names);
    const auto count = names.names.size();
    if (value.is_array()) {
        if (value.size() < count) {
            return std::unexpected(
                fmt::format("invalid length {}, expected struct {} with {} element{}", value.size(),
                            R::NAME, count, count == 1 ? "" : "s"));
        }
        if (value.size() > count) {
            return std::unexpected(
                fmt::format("invalid length {}, expected fewer elements in array", value.size()));
        }
        for (std::size_t i = 0; i < count; ++i) {
            DecodeAt at{i, value[i]};
            R::visit(record, at);
            if (!at.result) return std::unexpected(std::move(at.result).error());
        }
        return record;
    }
    if (!value.is_object())
        return std::unexpected(
            fmt::format("invalid type: {}, expected struct {}", unexpected(value), R::NAME));
    std::vector<bool> seen(count, false);
    for (const auto& [key, member] : value.items()) {
        std::size_t i = 0;
        while (i < count && names.names[i] != key) ++i;
        if (i == count) {
            if (count == 0)
                return std::unexpected(
                    fmt::format("unknown field `{}`, there are no fields", shown_key(key)));
            return std::unexpected(fmt::format("unknown field `{}`, expected {}", shown_key(key),
                                               expected_fields(names.names)));
        }
        if (seen[i]) return std::unexpected(fmt::format("duplicate field `{}`", key));
        seen[i] = true;
        DecodeAt at{i, member};
        R::visit(record, at);
        if (!at.result) return std::unexpected(std::move(at.result).error());
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!seen[i] && names.required[i])
            return std::unexpected(fmt::format("missing field `{}`", names.names[i]));
    }
    return record;
}

// ---- schema ----

Json line_ref_schema(bool optional);

template <Record R>
Json object_schema(bool optional);

template <class T>
Json schema_of(bool optional = false) {
    if constexpr (is_optional<T>::value) {
        return schema_of<typename T::value_type>(true);
    } else if constexpr (std::is_same_v<T, std::string>) {
        Json s = Json::object();
        if (optional)
            s["type"] = Json::array({"string", "null"});
        else
            s["type"] = "string";
        return s;
    } else if constexpr (std::is_same_v<T, std::size_t>) {
        return Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}};
    } else if constexpr (std::is_same_v<T, LineRef>) {
        return line_ref_schema(optional);
    } else if constexpr (std::is_same_v<T, std::vector<LineRef>>) {
        Json s = Json::object();
        s["type"] = optional ? Json::array({"array", "null"}) : Json("array");
        s["items"] = line_ref_schema(false);
        return s;
    } else {
        return object_schema<T>(optional);
    }
}

struct SchemaBuilder {
    Json properties = Json::object();
    Json required = Json::array();
    template <class T>
    void operator()(std::string_view name, const T&, const FieldInfo& info) {
        Json s = schema_of<T>();
        if (!info.description.empty()) s["description"] = info.description;
        if (!info.term.empty()) s["term"] = info.term;
        if (!info.index_of.empty()) s["index_of"] = info.index_of;
        if (!info.group.empty()) s["group"] = info.group;
        if (!info.picks.empty()) s["picks"] = info.picks;
        properties[std::string(name)] = std::move(s);
        if (is_required<T>()) required.push_back(name);
    }
};

template <Record R>
Json object_schema(bool optional) {
    R record{};
    SchemaBuilder builder;
    R::visit(record, builder);
    Json s = Json::object();
    s["type"] = optional ? Json::array({"object", "null"}) : Json("object");
    s["additionalProperties"] = false;
    if (!builder.properties.empty()) s["properties"] = std::move(builder.properties);
    if (!builder.required.empty()) s["required"] = std::move(builder.required);
    if constexpr (requires { R::DESCRIPTION; }) s["description"] = R::DESCRIPTION;
    return s;
}

// The root schema of an argument record: its own schema, then "title" and
// "$schema".
template <Record R>
Json raw_schema_of() {
    Json s = object_schema<R>(false);
    s["title"] = R::NAME;
    s["$schema"] = DRAFT_2020_12;
    return s;
}

}  // namespace tovik_commands::codec
