#include "request.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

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

// One pass over the text: its shape against the caps (nested too deep, an
// object or an array with too many members, too many values in all), and the
// numbers beyond the range of a double, each put as "0" into `replaced`. The
// parser refuses such a number as if the text were no JSON, while the text is
// valid and the number only too large for the tool that gets it. Numbers are
// never keys, so a stand-in is valid wherever the number was. Counted without
// parsing, so that a request beyond the caps is refused before anything is
// built; the first cap passed is named.
struct Scan {
    std::optional<std::string> beyond_caps;
    std::size_t values = 0;
    std::optional<std::string> replaced;
    std::vector<Beyond> beyond;
};

Scan scan(std::string_view text, const Caps& caps) {
    Scan out;
    struct Open {
        bool object;
        std::size_t members;
    };
    std::vector<Open> open;
    std::size_t copied = 0, ordinal = 0;
    bool in_string = false, escaped = false;
    // The next token begins a value: the whole text's, or a member of the
    // innermost container (in an object the key begins the member).
    bool begins = true;
    auto member = [&]() -> std::optional<std::string> {
        if (++out.values > caps.values)
            return fmt::format("Invalid Request: more than {} values", caps.values);
        if (open.empty()) return std::nullopt;
        auto& top = open.back();
        ++top.members;
        if (top.object && top.members > caps.members)
            return fmt::format("Invalid Request: an object has more than {} members", caps.members);
        if (!top.object && top.members > caps.items)
            return fmt::format("Invalid Request: an array has more than {} items", caps.items);
        return std::nullopt;
    };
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
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (begins) {
            begins = false;
            if (c != ']' && c != '}')
                if (auto why = member()) {
                    out.beyond_caps = std::move(why);
                    return out;
                }
        }
        switch (c) {
            case '"':
                in_string = true;
                continue;
            case '[':
            case '{':
                if (open.size() == caps.nesting) {
                    out.beyond_caps =
                        fmt::format("Invalid Request: nested deeper than {} levels", caps.nesting);
                    return out;
                }
                open.push_back(Open{c == '{', 0});
                begins = true;
                continue;
            case ']':
            case '}':
                if (!open.empty()) open.pop_back();
                continue;
            case ',':
                begins = true;
                continue;
            default:
                break;
        }
        if (c != '-' && !digit(c)) continue;
        auto end = i;
        while (end < text.size() && (digit(text[end]) || text[end] == '-' || text[end] == '+' ||
                                     text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
            ++end;
        const auto token = text.substr(i, end - i);
        if (json_number(token)) {
            if (beyond_double(token)) {
                if (!out.replaced) out.replaced.emplace();
                out.replaced->append(text.substr(copied, i - copied)).append("0");
                copied = end;
                out.beyond.push_back(Beyond{ordinal, std::string(token)});
            }
            ++ordinal;
        }
        i = end - 1;
    }
    if (out.replaced) out.replaced->append(text.substr(copied));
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

Read parse(std::string_view text, const Caps& caps) {
    auto scanned = scan(text, caps);
    Read out;
    out.values = scanned.values;
    if (scanned.beyond_caps) {
        out.beyond_caps = std::move(scanned.beyond_caps);
        return out;
    }
    if (scanned.replaced) text = *scanned.replaced;
    Builder builder(std::move(scanned.beyond));
    try {
        if (!Json::sax_parse(text, &builder)) return out;
    } catch (const std::exception&) {
        return out;
    }
    out.value = builder.take();
    return out;
}

std::optional<Json> parse(std::string_view text) {
    constexpr auto any = std::numeric_limits<std::size_t>::max();
    return parse(text, Caps{any, any, any, any}).value;
}

}  // namespace tovik_mcp::request
