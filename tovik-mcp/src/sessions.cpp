#include "sessions.hpp"

#include <fmt/format.h>

namespace tovik_mcp::http {

std::optional<std::string> Sessions::make(std::string version) {
    const auto now = limits_.now();
    expire(now);
    if (live_.size() >= limits_.sessions && !make_room(now)) return std::nullopt;
    // Near the cap every new session ends another one soon: they come at a
    // rate a person's clients never reach.
    if (live_.size() + limits_.sessions / 8 >= limits_.sessions) {
        if (now - second_ >= std::chrono::seconds(1)) {
            second_ = now;
            made_in_second_ = 0;
        }
        if (made_in_second_ >= limits_.sessions_near_cap) return std::nullopt;
        ++made_in_second_;
    }
    auto id = fmt::format("{:016x}{:016x}", random_(), random_());
    fresh_.push_back(Entry{id, std::move(version), now, true});
    live_.emplace(id, std::prev(fresh_.end()));
    return id;
}

std::string* Sessions::use(std::string_view id) {
    const auto now = limits_.now();
    expire(now);
    auto found = live_.find(id);
    if (found == live_.end()) return nullptr;
    auto entry = found->second;
    entry->used = now;
    by_use_.splice(by_use_.end(), entry->fresh ? fresh_ : by_use_, entry);
    entry->fresh = false;
    return &entry->protocol;
}

bool Sessions::end(std::string_view id) {
    expire(limits_.now());
    auto found = live_.find(id);
    if (found == live_.end()) return false;
    drop(found->second);
    return true;
}

void Sessions::drop(Order::iterator entry) {
    live_.erase(live_.find(entry->id));
    (entry->fresh ? fresh_ : by_use_).erase(entry);
}

void Sessions::expire(Instant now) {
    for (auto* order : {&fresh_, &by_use_})
        while (!order->empty() && now - order->front().used >= limits_.session_idle)
            drop(order->begin());
}

bool Sessions::make_room(Instant now) {
    if (!fresh_.empty()) {
        drop(fresh_.begin());
        return true;
    }
    if (!by_use_.empty() && now - by_use_.front().used >= limits_.session_recent) {
        drop(by_use_.begin());
        return true;
    }
    return false;
}

}  // namespace tovik_mcp::http
