#pragma once

// A sequence of items: evaluation results, variable values and intermediate
// values. It keeps room for one item inline, so that the many one-item
// results (booleans, single nodes, numbers) allocate nothing; longer
// sequences live on the heap. The interface is the part of std::vector's
// that the engine uses, with the same iterator-invalidation rules. Moving and
// ending one are forced inline: results are moved and ended at every level
// of an evaluation, and a call each cost more than the work.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include <schematron_xpath/value.hpp>

namespace schematron_xpath {

class Sequence {
  public:
    using value_type = value::XItem;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value::XItem&;
    using const_reference = const value::XItem&;
    using pointer = value::XItem*;
    using const_pointer = const value::XItem*;
    using iterator = value::XItem*;
    using const_iterator = const value::XItem*;

    Sequence() noexcept = default;
    // One item made in place from the arguments.
    template <class... Args>
    explicit Sequence(std::in_place_t, Args&&... args) {
        ::new (inline_item()) value::XItem(std::forward<Args>(args)...);
        size_ = 1;
    }
    Sequence(std::initializer_list<value::XItem> items) { append(items.begin(), items.end()); }
    template <class It>
    Sequence(It first, It last) {
        append(first, last);
    }
    Sequence(const Sequence& other) { append(other.begin(), other.end()); }
    [[gnu::always_inline]] Sequence(Sequence&& other) noexcept { take(std::move(other)); }
    Sequence& operator=(const Sequence& other) {
        if (this != &other) {
            clear();
            append(other.begin(), other.end());
        }
        return *this;
    }
    [[gnu::always_inline]] Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            release();
            take(std::move(other));
        }
        return *this;
    }
    [[gnu::always_inline]] ~Sequence() { release(); }

    size_type size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    size_type capacity() const noexcept { return heap_ ? capacity_ : 1; }
    value::XItem* data() noexcept { return heap_ ? heap_ : inline_item(); }
    const value::XItem* data() const noexcept { return heap_ ? heap_ : inline_item(); }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size_; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size_; }
    value::XItem& operator[](size_type i) { return data()[i]; }
    const value::XItem& operator[](size_type i) const { return data()[i]; }
    value::XItem& front() { return data()[0]; }
    const value::XItem& front() const { return data()[0]; }
    value::XItem& back() { return data()[size_ - 1]; }
    const value::XItem& back() const { return data()[size_ - 1]; }

    void reserve(size_type n) {
        if (n <= capacity()) return;
        auto* fresh = static_cast<value::XItem*>(
            ::operator new (n * sizeof(value::XItem), std::align_val_t{alignof(value::XItem)}));
        value::XItem* old = data();
        for (size_type i = 0; i < size_; ++i) {
            ::new (fresh + i) value::XItem(std::move(old[i]));
            old[i].~XItem();
        }
        free_heap();
        heap_ = fresh;
        capacity_ = n;
    }

    template <class... Args>
    value::XItem& emplace_back(Args&&... args) {
        if (size_ == capacity()) {
            // The argument may live in this sequence: make the item first.
            value::XItem item(std::forward<Args>(args)...);
            reserve(grown());
            ::new (data() + size_) value::XItem(std::move(item));
        } else {
            ::new (data() + size_) value::XItem(std::forward<Args>(args)...);
        }
        return data()[size_++];
    }
    void push_back(const value::XItem& item) { emplace_back(item); }
    void push_back(value::XItem&& item) { emplace_back(std::move(item)); }
    void pop_back() { data()[--size_].~XItem(); }
    [[gnu::always_inline]] void clear() noexcept {
        value::XItem* items = data();
        for (size_type i = 0; i < size_; ++i) items[i].~XItem();
        size_ = 0;
    }

    template <class It>
    iterator insert(const_iterator pos, It first, It last) {
        const auto at = static_cast<size_type>(pos - begin());
        if (at == size_) {
            append(first, last);
            return begin() + at;
        }
        Sequence merged;
        merged.reserve(size_ + static_cast<size_type>(std::distance(first, last)));
        for (size_type i = 0; i < at; ++i) merged.emplace_back(std::move(data()[i]));
        for (; first != last; ++first) merged.emplace_back(*first);
        for (size_type i = at; i < size_; ++i) merged.emplace_back(std::move(data()[i]));
        *this = std::move(merged);
        return begin() + at;
    }
    iterator insert(const_iterator pos, const value::XItem& item) {
        return insert(pos, &item, &item + 1);
    }

    iterator erase(const_iterator first, const_iterator last) {
        iterator f = begin() + (first - begin());
        iterator l = begin() + (last - begin());
        iterator e = std::move(l, end(), f);
        for (iterator it = e; it != end(); ++it) it->~XItem();
        size_ -= static_cast<size_type>(l - f);
        return f;
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }

  private:
    value::XItem* inline_item() noexcept {
        return std::launder(reinterpret_cast<value::XItem*>(inline_));
    }
    const value::XItem* inline_item() const noexcept {
        return std::launder(reinterpret_cast<const value::XItem*>(inline_));
    }
    size_type grown() const noexcept { return capacity() < 4 ? 4 : capacity() * 2; }

    template <class It>
    void append(It first, It last) {
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<It>::iterator_category>) {
            // Grow geometrically: appending part after part stays linear.
            const size_type need = size_ + static_cast<size_type>(std::distance(first, last));
            if (need > capacity()) reserve(need > grown() ? need : grown());
        }
        for (; first != last; ++first) emplace_back(*first);
    }
    [[gnu::always_inline]] void take(Sequence&& other) noexcept {
        if (other.heap_) {
            heap_ = other.heap_;
            capacity_ = other.capacity_;
            size_ = other.size_;
            other.heap_ = nullptr;
            other.capacity_ = 1;
            other.size_ = 0;
            return;
        }
        if (other.size_ == 1) {
            ::new (inline_item()) value::XItem(std::move(*other.inline_item()));
            other.inline_item()->~XItem();
        }
        size_ = other.size_;
        other.size_ = 0;
    }
    [[gnu::always_inline]] void free_heap() noexcept {
        if (heap_) ::operator delete (heap_, std::align_val_t{alignof(value::XItem)});
        heap_ = nullptr;
        capacity_ = 1;
    }
    [[gnu::always_inline]] void release() noexcept {
        clear();
        free_heap();
    }

    value::XItem* heap_ = nullptr;
    size_type size_ = 0;
    size_type capacity_ = 1;
    alignas(value::XItem) unsigned char inline_[sizeof(value::XItem)];
};

}  // namespace schematron_xpath
