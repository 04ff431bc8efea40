#include "sessions.hpp"

#include <fmt/format.h>

namespace tovik_mcp::http {

std::optional<std::string> Sessions::make(std::string version) {
    const auto now = limits_.now();
    expire(now);
    // Near the cap every new session ends another one soon: they come at a
    // rate a person's clients never reach. The rate is asked first, so that
    // a newcomer it refuses has ended no one's session.
    const bool near_cap = live_.size() + limits_.sessions / 8 >= limits_.sessions;
    if (near_cap) {
        if (now - second_ >= std::chrono::seconds(1)) {
            second_ = now;
            made_in_second_ = 0;
        }
        if (made_in_second_ >= limits_.sessions_near_cap) return std::nullopt;
    }
    if (live_.size() >= limits_.sessions && !make_room(now)) return std::nullopt;
    if (near_cap) ++made_in_second_;
    auto id = fmt::format("{:016x}{:016x}", random_(), random_());
    fresh_.push_back(Entry{id, std::move(version), now, 0});
    live_.emplace(id, std::prev(fresh_.end()));
    return id;
}

Sessions::Order& Sessions::order_of(const Entry& entry) {
    if (entry.uses == 0) return fresh_;
    return entry.uses < WORKING ? few_ : working_;
}

std::string* Sessions::use(std::string_view id) {
    const auto now = limits_.now();
    expire(now);
    auto found = live_.find(id);
    if (found == live_.end()) return nullptr;
    auto entry = found->second;
    auto& from = order_of(*entry);
    entry->used = now;
    ++entry->uses;
    auto& to = order_of(*entry);
    to.splice(to.end(), from, entry);
    return &entry->protocol;
}

bool Sessions::known(std::string_view id) {
    expire(limits_.now());
    return live_.find(id) != live_.end();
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
    order_of(*entry).erase(entry);
}

void Sessions::expire(Instant now) {
    for (auto* order : {&fresh_, &few_, &working_})
        while (!order->empty() && now - order->front().used >= limits_.session_idle)
            drop(order->begin());
}

bool Sessions::make_room(Instant now) {
    for (auto* order : {&fresh_, &few_})
        if (!order->empty()) {
            drop(order->begin());
            return true;
        }
    if (!working_.empty() && now - working_.front().used >= limits_.session_recent) {
        drop(working_.begin());
        return true;
    }
    return false;
}

}  // namespace tovik_mcp::http
