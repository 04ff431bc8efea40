#include "request.hpp"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovik_mcp::request {

namespace {

using Json = nlohmann::ordered_json;
using Members = Json::object_t::Container;

// Builds the value from the parser's events. Every open object has a hash of
// its keys, so that a member is placed in constant time.
class Builder {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return put(Json(value)); }
    bool string(string_t& value) { return put(Json(std::move(value))); }
    bool binary(binary_t& value) { return put(Json::binary(std::move(value))); }
    bool start_object(std::size_t) {
        open_.push_back(Open{Json::object(), {}, {}});
        return true;
    }
    bool key(string_t& key) {
        open_.back().key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) {
        open_.push_back(Open{Json::array(), {}, {}});
        return true;
    }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    Json take() { return std::move(root_); }

  private:
    struct Open {
        Json value;
        std::string key;                                  // of the member being read
        std::unordered_map<std::string, std::size_t> at;  // key → place among the members
    };

    bool close() {
        Json done = std::move(open_.back().value);
        open_.pop_back();
        return put(std::move(done));
    }

    bool put(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return true;
        }
        auto& open = open_.back();
        if (open.value.is_array()) {
            open.value.get_ref<Json::array_t&>().push_back(std::move(value));
            return true;
        }
        auto& members = static_cast<Members&>(open.value.get_ref<Json::object_t&>());
        auto [place, fresh] = open.at.try_emplace(open.key, members.size());
        if (fresh)
            members.emplace_back(std::move(open.key), std::move(value));
        else
            members[place->second].second = std::move(value);
        return true;
    }

    std::vector<Open> open_;
    Json root_;
};

}  // namespace

std::optional<Json> parse(std::string_view text) {
    Builder builder;
    try {
        if (!Json::sax_parse(text, &builder)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return builder.take();
}

}  // namespace tovik_mcp::request
