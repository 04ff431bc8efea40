#pragma once

// A syntax binding ties the semantic model to one XML syntax: the path of
// every term and group in the binding-path language, the namespace prefixes
// those paths use, the element-order table, the attributes that accompany
// values, the content certain new elements always carry, and the date style.

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tovik_format_en16931/date.hpp>
#include <tovik_format_en16931/sequence.hpp>
#include <tovik_format_en16931/term_meta.hpp>

namespace tovik_format_en16931::binding {

struct AttrValue {
    enum class Kind : std::uint8_t {
        Literal = 0,  // a fixed text
        Term = 1,     // the current value of the term with this id
    };
    Kind kind;
    std::string_view text;
    bool operator==(const AttrValue&) const = default;
};

// An attribute that every value element of a semantic type carries.
struct ValueAttr {
    std::string_view name;
    AttrValue value;
    bool operator==(const ValueAttr&) const = default;
};

// Content that an element of a name always carries: child paths (names
// separated by "/") whose last element holds the text.
struct ImpliedChild {
    std::string_view path;
    std::string_view text;
};
struct Implied {
    std::string_view element;
    std::span<const ImpliedChild> children;
};

using PathRow = std::pair<std::string_view, std::string_view>;

// A path table: constant rows of (id, path), looked up through a hash index
// built once on the first lookup.
class Table {
  public:
    explicit Table(std::span<const PathRow> rows) : rows_(rows) {}
    std::span<const PathRow> rows() const { return rows_; }
    std::optional<std::string_view> get(std::string_view id) const;

  private:
    std::span<const PathRow> rows_;
    mutable std::once_flag once_;
    mutable std::unordered_map<std::string_view, std::string_view> index_;
};

using Namespace = std::pair<std::string_view, std::string_view>;  // (prefix, URI)

class SyntaxBinding {
  public:
    virtual ~SyntaxBinding() = default;
    virtual std::string_view id() const = 0;
    virtual std::string_view label() const = 0;
    virtual std::string_view version() const = 0;
    virtual std::span<const Namespace> namespaces() const = 0;
    virtual std::optional<std::string_view> term_path(std::string_view term_id) const = 0;
    virtual std::optional<std::string_view> group_path(std::string_view group_id) const = 0;
    virtual std::string_view root_type() const = 0;
    virtual const sequence::Sequence& sequence() const = 0;
    virtual std::span<const ValueAttr> value_attrs(term_meta::SemanticType type) const = 0;
    virtual std::span<const Implied> implied() const = 0;
    virtual date::DateStyle date_style() const = 0;
    // The URI of the first namespace pair with that prefix.
    virtual std::optional<std::string_view> ns_uri(std::string_view prefix) const;
    // The prefix of the first namespace pair with that URI.
    virtual std::optional<std::string_view> ns_prefix(std::string_view uri) const;
};

}  // namespace tovik_format_en16931::binding
