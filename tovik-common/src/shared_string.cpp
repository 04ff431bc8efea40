#include <tovik_common/shared_string.hpp>

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

namespace tovik_common {

SharedString::SharedString(std::string_view text) {
    // The empty text needs no block: a null one reads as "".
    if (text.empty()) return;
    void* block = std::malloc(sizeof(Rep) + text.size() + 1);
    if (!block) throw std::bad_alloc();
    rep_ = new (block) Rep{{1}, text.size()};
    char* bytes = reinterpret_cast<char*>(rep_ + 1);
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
}

void SharedString::release() noexcept {
    if (!rep_) return;
    // The last holder frees the block; acquire so that it sees every write
    // the other holders made before they let go.
    if (rep_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        rep_->~Rep();
        std::free(rep_);
    }
    rep_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const SharedString& s) { return out << s.view(); }

}  // namespace tovik_common
