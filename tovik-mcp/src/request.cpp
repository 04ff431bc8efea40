#include "request.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovik_mcp::request {

namespace {

using Json = nlohmann::ordered_json;
using Members = Json::object_t::Container;

// A number of the text too large for a double, by its place among the
// text's numbers.
struct Beyond {
    std::size_t ordinal;
    std::string text;
};

bool digit(char c) { return c >= '0' && c <= '9'; }

// Whether the token is a number as JSON writes it.
bool json_number(std::string_view token) {
    std::size_t i = 0;
    auto digits = [&] {
        const auto from = i;
        while (i < token.size() && digit(token[i])) ++i;
        return i > from;
    };
    if (i < token.size() && token[i] == '-') ++i;
    if (i < token.size() && token[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == token.size();
}

// Whether a number token lies beyond what a double holds (a number too
// small for one reads as zero, as the parser takes it).
bool beyond_double(std::string_view token) {
    double value = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc::result_out_of_range) return false;
    const std::string copy(token);
    return std::isinf(std::strtod(copy.c_str(), nullptr));
}

// The numbers of the text beyond the range of a double, each put as "0" into
// the returned text, or nothing when there is none. The parser refuses such a
// number as if the text were no JSON, while the text is valid and the number
// only too large for the tool that gets it. Numbers are never keys, so a
// stand-in is valid wherever the number was.
std::optional<std::string> stand_ins(std::string_view text, std::vector<Beyond>& beyond) {
    std::optional<std::string> out;
    std::size_t copied = 0, ordinal = 0;
    bool in_string = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
            continue;
        }
        if (c != '-' && !digit(c)) continue;
        auto end = i;
        while (end < text.size() && (digit(text[end]) || text[end] == '-' || text[end] == '+' ||
                                     text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
            ++end;
        const auto token = text.substr(i, end - i);
        if (json_number(token)) {
            if (beyond_double(token)) {
                if (!out) out.emplace();
                out->append(text.substr(copied, i - copied)).append("0");
                copied = end;
                beyond.push_back(Beyond{ordinal, std::string(token)});
            }
            ++ordinal;
        }
        i = end - 1;
    }
    if (out) out->append(text.substr(copied));
    return out;
}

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
    explicit Builder(std::vector<Beyond> beyond) : beyond_(std::move(beyond)) {}

    bool number_integer(number_integer_t value) { return number(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return number(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return number(Json(value)); }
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

    // A number that stands in for one beyond the range is given the text sent.
    bool number(Json value) {
        if (next_ < beyond_.size() && beyond_[next_].ordinal == numbers_) {
            value = Json(std::move(beyond_[next_].text));
            ++next_;
        }
        ++numbers_;
        return put(std::move(value));
    }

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
    std::vector<Beyond> beyond_;
    std::size_t next_ = 0;     // the next of `beyond_` to come
    std::size_t numbers_ = 0;  // numbers read so far
};

}  // namespace

bool beyond_range(std::string_view text) { return json_number(text) && beyond_double(text); }

std::optional<Json> parse(std::string_view text) {
    std::vector<Beyond> beyond;
    const auto replaced = stand_ins(text, beyond);
    if (replaced) text = *replaced;
    Builder builder(std::move(beyond));
    try {
        if (!Json::sax_parse(text, &builder)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return builder.take();
}

}  // namespace tovik_mcp::request
