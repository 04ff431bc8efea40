#include <tovik_common/big_vector.hpp>

#include <sys/mman.h>

#include <new>

namespace tovik_common {

namespace {
constexpr std::size_t HUGE_PAGE = 2 * 1024 * 1024;
std::size_t mapped_size(std::size_t bytes) {
    return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
}
}  // namespace

void* big_allocate(std::size_t bytes) {
    if (bytes < HUGE_PAGE) return ::operator new(bytes);
    const std::size_t size = mapped_size(bytes);
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, size, MADV_HUGEPAGE);
#endif
    return p;
}

void big_deallocate(void* p, std::size_t bytes) noexcept {
    if (bytes < HUGE_PAGE) {
        ::operator delete(p);
        return;
    }
    munmap(p, mapped_size(bytes));
}

}  // namespace tovik_common
