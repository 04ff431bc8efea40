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

TEST(FreedMemory, KeptWhileWorkingAndGivenBackAtRest) {
    if (!GNU_ALLOCATOR) GTEST_SKIP() << "the thresholds are those of the GNU allocator";
    constexpr std::size_t MB = std::size_t{1} << 20;
    pdf_render::keep_freed_bitmaps();
    const std::size_t before = resident();
    // A worker fills its own heap with blocks the size of bitmap rows and
    // frees them, as a raster on a background thread does.
    std::thread([] {
        std::vector<void*> blocks;
        for (int i = 0; i < 48; ++i) {
            void* block = std::malloc(MB);
            std::memset(block, 1, MB);
            blocks.push_back(block);
        }
        for (void* block : blocks) std::free(block);
    }).join();
    const std::size_t kept = resident();
    EXPECT_GT(kept, before + 32 * MB) << "the worker's heap keeps what it freed";

    pdf_render::give_back_freed();
    EXPECT_LT(resident(), before + 8 * MB) << "at rest it goes back";

    // The kept sizes hold again afterwards.
    std::thread([] {
        void* block = std::malloc(24 * MB);
        std::memset(block, 1, 24 * MB);
        std::free(block);
    }).join();
    EXPECT_GT(resident(), before + 16 * MB);
}

}  // namespace
