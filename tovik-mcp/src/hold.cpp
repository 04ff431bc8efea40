#include "hold.hpp"

namespace tovik_mcp::http {

bool Hold::count(Account& account, std::size_t bytes, std::size_t most,
                 const std::function<bool()>& make_room) {
    if (bytes <= account.bytes_) return true;
    if (bytes > most) return false;
    const auto more = bytes - account.bytes_;
    while (held_ + more > limit_)
        if (!make_room()) return false;
    held_ += more;
    account.bytes_ = bytes;
    return true;
}

void Hold::lower(Account& account, std::size_t bytes) {
    if (bytes >= account.bytes_) return;
    held_ -= account.bytes_ - bytes;
    account.bytes_ = bytes;
}

}  // namespace tovik_mcp::http
