// The allocator's kept memory: freed bitmap memory stays with the process
// while it works and goes back to the system at rest.

#include <pdf_render/render.hpp>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::size_t resident() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, pages = 0;
    statm >> size >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool GNU_ALLOCATOR = false;  // the sanitizer brings an allocator of its own
#elif defined(__GLIBC__)
constexpr bool GNU_ALLOCATOR = true;
#else
constexpr bool GNU_ALLOCATOR = false;
#endif

// A block of `size` bytes, every byte written. The pointer escapes to code
// the optimiser cannot see into, so that neither the allocation nor the
// writes nor the free that follows may be dropped as unobservable (an
// optimised build removes a malloc, memset and free of a pointer that goes
// nowhere else).
void* written_block(std::size_t size) {
    void* block = std::malloc(size);
    if (block == nullptr) return nullptr;
    std::memset(block, 1, size);
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

TEST(FreedMemory, KeptWhileWorkingAndGivenBackAtRest) {
    if (!GNU_ALLOCATOR) GTEST_SKIP() << "the thresholds are those of the GNU allocator";
    constexpr std::size_t MB = std::size_t{1} << 20;
    pdf_render::keep_freed_bitmaps();
    const std::size_t before = resident();
    // A worker fills its own heap with blocks the size of bitmap rows and
    // frees them, as a raster on a background thread does.
    std::thread([] {
        std::vector<void*> blocks;
        for (int i = 0; i < 48; ++i) blocks.push_back(written_block(MB));
        for (void* block : blocks) std::free(block);
    }).join();
    const std::size_t kept = resident();
    EXPECT_GT(kept, before + 32 * MB) << "the worker's heap keeps what it freed";

    pdf_render::give_back_freed();
    EXPECT_LT(resident(), before + 8 * MB) << "at rest it goes back";

    // The kept sizes hold again afterwards.
    std::thread([] { std::free(written_block(24 * MB)); }).join();
    EXPECT_GT(resident(), before + 16 * MB);
}

}  // namespace
