#include <tovik_einvoice_helpertexts/lookup.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts every allocation of this test program, so that a test can show a
// stretch of code allocates nothing.
namespace {
std::atomic<std::size_t> allocations{0};
}

// The replaced operators pair malloc with free by design.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc{};
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace tovik_einvoice_helpertexts;

TEST(Allocation, LookupsAllocateNothing) {
    const auto before = allocations.load();
    std::size_t seen = 0;
    for (int round = 0; round < 3; ++round) {
        for (const auto id : {"xrechnung-ubl", "peppol-bis3", "nope"}) {
            const auto rs = data::Ruleset::find(id).value_or(data::Ruleset{});
            for (const auto rule : {"BR-01", "DK-R-002", "BR-CO-10", "UNKNOWN"}) {
                for (const auto lang : {Lang::German, Lang::English}) {
                    seen += look_up(rs, rule, lang).index();
                    seen += explain(rs, rule, "message", lang).message.size();
                }
            }
        }
        for (const auto id : {"BT-1", "BG-4", "ROOT", "BT-999"}) {
            const auto f = field(id, Lang::German);
            seen += f ? f->label.size() : 0;
        }
    }
    EXPECT_EQ(allocations.load(), before);
    EXPECT_GT(seen, 0u);
}

}  // namespace
