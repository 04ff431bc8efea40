#pragma once

// The form model: the editable view of one invoice, a tree of group instances
// and term fields that mirrors the whole business-term table, each with its
// form key ("/BG-25[0]/BT-126") and, where it can be written, its bound path
// relative to the document element with instance positions counted from one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>
#include <tovik_format_en16931/value.hpp>

namespace tovik_format_en16931::binding {
class SyntaxBinding;
}

namespace tovik_format_en16931::form {

struct FormField {
    std::vector<value::Value> values;
    std::string key;
    std::optional<std::string> path;
    const term_meta::TermMeta* meta = nullptr;

    // No value carries non-empty text.
    bool is_empty() const;
};

struct FormGroup {
    std::optional<std::size_t> index;  // instances of repeatable groups only
    std::vector<FormField> fields;
    std::vector<FormGroup> groups;
    std::string key;
    std::optional<std::string> path;
    const term_meta::GroupMeta* meta = nullptr;
    bool required = true;
    bool repeatable = false;
    term_meta::ChildKind kind = term_meta::ChildKind::Group;
    bool present = false;

    static FormGroup build(const terms::invoice::Invoice& invoice,
                           const binding::SyntaxBinding& binding);
    // The part of the form a lookup by `key` needs: every group on the way to
    // the key with its fields, the sibling instances of each such group
    // without their content, and nothing else. Finding the field, group or
    // instances of `key` in it gives what the whole form gives.
    static FormGroup build_towards(const terms::invoice::Invoice& invoice,
                                   const binding::SyntaxBinding& binding, std::string_view key);
    // "Invoice line 3" for the instance with index 2; the name alone otherwise.
    std::string title() const;
    std::size_t term_count() const;
    std::size_t filled_count() const;
};

// One walked group instance.
struct Raw {
    std::vector<std::pair<std::string_view, std::vector<value::Value>>> terms;
    std::vector<Raw> groups;
    std::string_view id;
};

// The visitor that gathers a walked invoice into Raw frames.
class Collector : public term_meta::Visitor {
  public:
    Collector();
    // Gathers only what a lookup by `key` needs: the terms of the groups on the
    // way to the key, the frames of their subgroups without content.
    explicit Collector(std::string_view towards);
    void term(const term_meta::TermMeta& term, std::span<const value::Value> values) override;
    void group_start(const term_meta::GroupMeta& group, std::optional<std::size_t> index) override;
    // A frame whose content is passed over is not walked through.
    bool walks_into() const override;
    void group_end(const term_meta::GroupMeta& group) override;
    // The root frame; the walk must be complete.
    Raw finish();

  private:
    std::vector<Raw> stack_;
    // With a key to gather towards: the form key of each frame on the stack,
    // whether its content is gathered, and how deep the walk is below a frame
    // whose content is passed over.
    std::optional<std::string_view> towards_;
    std::vector<std::string> keys_;
    std::vector<bool> open_;
    std::size_t skipped_ = 0;
};

// Builds one group from its meta, its collected frame (or none), its index,
// its child entry (none for the root), its key, the binding and its bound path.
FormGroup build_group(const term_meta::GroupMeta& meta, const Raw* frame,
                      std::optional<std::size_t> index, const term_meta::ChildMeta* entry,
                      std::string key, const binding::SyntaxBinding& binding,
                      std::optional<std::string> path);

// How a group stands to a key gathered towards: on the way to it (the key is
// the group's or lies below it), an instance of the key's group bundle, or
// neither.
enum class Towards : std::uint8_t { OnTheWay, Instance, Apart };
Towards towards(std::string_view group_key, std::string_view key);

// Joins an optional parent bound path with a binding path, optionally with a
// position (index + 1). A binding path starting with "/" ignores the parent.
std::optional<std::string> join(const std::optional<std::string>& parent, std::string_view relative,
                                bool indexed, std::size_t index);

// The bound path of a binding path below a parent's bound path, made writable:
// of alternatives the first whose creation plan exists, a parent step ".."
// resolved against the parent's path. Nothing when no single downward path
// with an element step results.
std::optional<std::string> bound_path(const std::optional<std::string>& parent,
                                      std::string_view relative, bool indexed, std::size_t index,
                                      const binding::SyntaxBinding& binding);

}  // namespace tovik_format_en16931::form
