#pragma once

// An immutable text that copies share: one block holds a count of its
// holders, the length and the bytes, so that a copy costs a pointer and an
// increment. The findings of a check repeat a few messages and rule names
// hundreds of thousands of times; each copy of them is then a pointer.

#include <fmt/core.h>

#include <atomic>
#include <compare>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace tovik_common {

class SharedString {
  public:
    SharedString() noexcept = default;
    SharedString(std::string_view text);
    SharedString(const std::string& text) : SharedString(std::string_view(text)) {}
    SharedString(const char* text) : SharedString(std::string_view(text)) {}

    SharedString(const SharedString& other) noexcept : rep_(other.rep_) {
        if (rep_) rep_->holders.fetch_add(1, std::memory_order_relaxed);
    }
    SharedString(SharedString&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
    SharedString& operator=(SharedString other) noexcept {
        std::swap(rep_, other.rep_);
        return *this;
    }
    ~SharedString() { release(); }

    std::string_view view() const noexcept {
        return rep_ ? std::string_view(rep_->bytes(), rep_->size) : std::string_view();
    }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }

    const char* data() const noexcept { return rep_ ? rep_->bytes() : ""; }
    // Always followed by a NUL.
    const char* c_str() const noexcept { return data(); }
    std::size_t size() const noexcept { return rep_ ? rep_->size : 0; }
    bool empty() const noexcept { return size() == 0; }

    // Whether both hold the same block (equal texts need not).
    bool shares(const SharedString& other) const noexcept { return rep_ == other.rep_; }

    friend bool operator==(const SharedString& a, const SharedString& b) noexcept {
        return a.rep_ == b.rep_ || a.view() == b.view();
    }
    friend bool operator==(const SharedString& a, std::string_view b) noexcept {
        return a.view() == b;
    }
    friend bool operator==(const SharedString& a, const std::string& b) noexcept {
        return a.view() == b;
    }
    friend bool operator==(const SharedString& a, const char* b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const SharedString& a, const SharedString& b) noexcept {
        return a.view() <=> b.view();
    }

  private:
    struct Rep {
        std::atomic<std::size_t> holders;
        std::size_t size;
        const char* bytes() const noexcept { return reinterpret_cast<const char*>(this + 1); }
    };
    void release() noexcept;

    Rep* rep_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const SharedString& s);

}  // namespace tovik_common

template <>
struct std::hash<tovik_common::SharedString> {
    std::size_t operator()(const tovik_common::SharedString& s) const noexcept {
        return std::hash<std::string_view>{}(s.view());
    }
};

template <>
struct fmt::formatter<tovik_common::SharedString> : fmt::formatter<fmt::string_view> {
    template <typename Context>
    auto format(const tovik_common::SharedString& s, Context& ctx) const {
        return fmt::formatter<fmt::string_view>::format(fmt::string_view(s.data(), s.size()), ctx);
    }
};
