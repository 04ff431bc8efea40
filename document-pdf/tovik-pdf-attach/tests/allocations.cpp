#include "allocations.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> allocated{0};

}  // namespace

namespace tovik_pdf_attach::testing {

std::size_t allocated_bytes() { return allocated.load(std::memory_order_relaxed); }

}  // namespace tovik_pdf_attach::testing

// The program's operator new counts what it hands out; the array and
// non-throwing forms of the standard library call this one.
void* operator new(std::size_t size) {
    allocated.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
