#pragma once

// What every group record of the semantic invoice offers: its group's static
// description (`meta`), a walk of its content for a visitor (`visit`) and its
// building from an element of the XML tree (`extract`).
//
// Field kinds: a single-valued term is an optional Value (OptValue), a
// repeatable term a list of Values, a subgroup with an element of its own an
// optional record or a list of records, a subgroup without one (BG-2, BG-13,
// BG-19) a record.

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_format_en16931/value.hpp>
#include <tovik_xmltree/tree.hpp>

namespace tovik_format_en16931::extract {
class ExtractCx;
}

namespace tovik_format_en16931::terms {

// An optional Value kept on the heap: an absent term costs a pointer, not a
// Value, so that a record of many terms (an invoice line has some forty)
// weighs what it holds. Reads like std::optional<Value>; a copy is deep.
class OptValue {
  public:
    using value_type = value::Value;

    OptValue() noexcept = default;
    OptValue(std::nullopt_t) noexcept {}
    // A template like std::optional's, so that `x = {}` empties `x`.
    template <class U = value::Value>
    requires std::is_same_v<std::remove_cvref_t<U>, value::Value> OptValue(U&& v)
        : p_(std::make_unique<value::Value>(std::forward<U>(v))) {}
    OptValue(const std::optional<value::Value>& v)
        : p_(v ? std::make_unique<value::Value>(*v) : nullptr) {}
    OptValue(std::optional<value::Value>&& v)
        : p_(v ? std::make_unique<value::Value>(std::move(*v)) : nullptr) {}
    OptValue(const OptValue& o) : p_(o.p_ ? std::make_unique<value::Value>(*o.p_) : nullptr) {}
    OptValue(OptValue&&) noexcept = default;
    ~OptValue() = default;

    OptValue& operator=(const OptValue& o) {
        if (!o.p_)
            p_.reset();
        else if (p_)
            *p_ = *o.p_;
        else
            p_ = std::make_unique<value::Value>(*o.p_);
        return *this;
    }
    OptValue& operator=(OptValue&&) noexcept = default;
    OptValue& operator=(std::nullopt_t) noexcept {
        p_.reset();
        return *this;
    }
    template <class U = value::Value>
    requires std::is_same_v<std::remove_cvref_t<U>, value::Value> OptValue& operator=(U&& v) {
        if (p_)
            *p_ = std::forward<U>(v);
        else
            p_ = std::make_unique<value::Value>(std::forward<U>(v));
        return *this;
    }

    bool has_value() const noexcept { return p_ != nullptr; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    value::Value& operator*() & noexcept { return *p_; }
    const value::Value& operator*() const& noexcept { return *p_; }
    value::Value&& operator*() && noexcept { return std::move(*p_); }
    value::Value* operator->() noexcept { return p_.get(); }
    const value::Value* operator->() const noexcept { return p_.get(); }

    value::Value& value() & { return *checked(); }
    const value::Value& value() const& { return *checked(); }
    value::Value&& value() && { return std::move(*checked()); }
    value::Value value_or(value::Value other) const& { return p_ ? *p_ : std::move(other); }

    template <class... Args>
    value::Value& emplace(Args&&... args) {
        p_ = std::make_unique<value::Value>(std::forward<Args>(args)...);
        return *p_;
    }
    void reset() noexcept { p_.reset(); }
    void swap(OptValue& o) noexcept { p_.swap(o.p_); }

    friend bool operator==(const OptValue& a, const OptValue& b) {
        return a.p_ && b.p_ ? *a.p_ == *b.p_ : a.p_ == b.p_;
    }
    friend bool operator==(const OptValue& a, std::nullopt_t) noexcept { return !a.p_; }
    friend bool operator==(const OptValue& a, const value::Value& v) { return a.p_ && *a.p_ == v; }

  private:
    value::Value* checked() const {
        if (!p_) throw std::bad_optional_access();
        return p_.get();
    }

    std::unique_ptr<value::Value> p_;
};

using Values = std::vector<value::Value>;

}  // namespace tovik_format_en16931::terms

#define TOVIK_EN16931_RECORD(Type)                                         \
    static const ::tovik_format_en16931::term_meta::GroupMeta& meta();     \
    void visit(::tovik_format_en16931::term_meta::Visitor& visitor) const; \
    static Type extract(::tovik_format_en16931::extract::ExtractCx& cx,    \
                        ::tovik_xmltree::Node element);                    \
    bool operator==(const Type&) const = default
