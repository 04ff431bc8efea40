#pragma once

// Vectors for the large per-node arrays of a document tree: blocks of 2 MiB
// and more come straight from the kernel as transparent huge pages where the
// system offers them, since first-touch page faults dominate the cost of
// building a large tree; smaller blocks come from the heap.

#include <cstddef>
#include <vector>

namespace tovik_common {

void* big_allocate(std::size_t bytes);
void big_deallocate(void* p, std::size_t bytes) noexcept;

template <typename T>
struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <typename U>
    BigAllocator(const BigAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(big_allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { big_deallocate(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const BigAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T>
using BigVector = std::vector<T, BigAllocator<T>>;

}  // namespace tovik_common
