#pragma once

// Element-order tables: for each complex type of a syntax's schema, its child
// elements in schema order with required and repeatable marks and the child's
// own type. Compiled in as line-oriented text and parsed once on first use.
//
// Text format: one complex type per line, tokens separated by single spaces;
// the first token is the type's qualified name, every further one a child
// written as ["!"]["*"]name=type ("!" required, "*" repeatable, type possibly
// empty). Empty lines and lines starting with "#" are skipped.

#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace tovik_format_en16931::sequence {

struct SequenceChild {
    std::string_view name;       // "cbc:ID"
    std::string_view type_name;  // "cbc:IDType"; empty for anonymous or built-in types
    bool required = false;       // minOccurs at least 1
    bool repeatable = false;     // maxOccurs other than 1
    bool operator==(const SequenceChild&) const = default;
};

class Sequence {
  public:
    // `text` must live as long as the table (a static text).
    explicit Sequence(std::string_view text);
    ~Sequence();
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    std::string_view text() const { return text_; }
    // The children of a complex type in schema order; empty when the table has
    // no line for the type.
    std::span<const SequenceChild> children(std::string_view type_name) const;
    // Number of type lines and of child entries.
    std::size_t type_count() const;
    std::size_t entry_count() const;

    struct Lookup;

  private:
    const Lookup& lookup() const;
    std::string_view text_;
    mutable std::once_flag once_;
    mutable std::unique_ptr<Lookup> lookup_;
};

}  // namespace tovik_format_en16931::sequence
