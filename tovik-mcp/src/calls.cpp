#include "calls.hpp"

namespace tovik_mcp::http {

std::shared_ptr<Calls::Flag> Calls::begin(const std::string& session, const std::string& id) {
    auto flag = std::make_shared<Flag>(false);
    working_.emplace(Key{session, id}, flag);
    return flag;
}

void Calls::end(const std::string& session, const std::string& id,
                const std::shared_ptr<Flag>& flag) {
    auto [from, to] = working_.equal_range(Key{session, id});
    for (auto at = from; at != to; ++at)
        if (at->second == flag) {
            working_.erase(at);
            return;
        }
}

bool Calls::cancel(const std::string& session, const std::string& id) {
    auto [from, to] = working_.equal_range(Key{session, id});
    for (auto at = from; at != to; ++at) at->second->store(true);
    return from != to;
}

}  // namespace tovik_mcp::http
