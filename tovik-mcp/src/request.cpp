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
#include <tovik_common/utf8.hpp>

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

// A long string of the text, which is read from the text itself into a
// string as long as it, rather than through the parser, whose buffer grows by
// doubling and is then kept as the string: a string of 33 MiB took 64 MiB,
// and twice that while the buffer grew. By its place among the strings that
// are values (keys are not counted).
struct Long {
    std::size_t ordinal;
    std::string_view text;  // between the quotes, as sent
};

// From this length on, a string is read from the text itself.
constexpr std::size_t LONG_STRING = std::size_t{64} << 10;

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits of a \u escape at `at`, or -1.
long hex4(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return -1;
    long out = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const int digit = hex(text[i]);
        if (digit < 0) return -1;
        out = out * 16 + digit;
    }
    return out;
}

// A JSON string's text between its quotes, its escapes replaced, as the
// parser takes it (RFC 8259 section 7): no control character unescaped, UTF-8
// well formed, a surrogate only in a pair. Nothing when it is not.
std::optional<std::string> decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const char* const end = text.data() + text.size();
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20) return std::nullopt;
        if (c >= 0x80) {
            char32_t point = 0;
            const auto length = tovik_common::utf8::decode(text.data() + i, end, point);
            if (length == 0) return std::nullopt;
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        if (c != '\\') {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return std::nullopt;
        const char escaped = text[i + 1];
        i += 2;
        switch (escaped) {
            case '"':
                out.push_back('"');
                continue;
            case '\\':
                out.push_back('\\');
                continue;
            case '/':
                out.push_back('/');
                continue;
            case 'b':
                out.push_back('\b');
                continue;
            case 'f':
                out.push_back('\f');
                continue;
            case 'n':
                out.push_back('\n');
                continue;
            case 'r':
                out.push_back('\r');
                continue;
            case 't':
                out.push_back('\t');
                continue;
            case 'u':
                break;
            default:
                return std::nullopt;
        }
        long point = hex4(text, i);
        if (point < 0 || (point >= 0xDC00 && point <= 0xDFFF)) return std::nullopt;
        i += 4;
        if (point >= 0xD800 && point <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i] != '\\' || text[i + 1] != 'u') return std::nullopt;
            const long low = hex4(text, i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
        }
        tovik_common::utf8::append(out, static_cast<char32_t>(point));
    }
    // Escapes made it much shorter than its text: not kept at the text's room.
    if (out.size() + out.size() / 16 < out.capacity()) out.shrink_to_fit();
    return out;
}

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
    std::vector<Long> long_strings;
};

Scan scan(std::string_view text, const Caps& caps) {
    Scan out;
    struct Open {
        bool object;
        std::size_t members;
    };
    std::vector<Open> open;
    std::size_t copied = 0, ordinal = 0, strings = 0, string_from = 0;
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
            if (in_string) continue;
            // A string ends: a key when a colon follows.
            auto after = i + 1;
            while (after < text.size() && (text[after] == ' ' || text[after] == '\t' ||
                                           text[after] == '\n' || text[after] == '\r'))
                ++after;
            if (after < text.size() && text[after] == ':') continue;
            if (i - string_from - 1 >= LONG_STRING) {
                // Read from the text: the parser reads an empty one instead.
                if (!out.replaced) out.replaced.emplace();
                out.replaced->append(text.substr(copied, string_from - copied)).append(R"("")");
                copied = i + 1;
                out.long_strings.push_back(
                    Long{strings, text.substr(string_from + 1, i - string_from - 1)});
            }
            ++strings;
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
                string_from = i;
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
    Builder(std::vector<Beyond> beyond, std::vector<Long> long_strings)
        : beyond_(std::move(beyond)), long_(std::move(long_strings)) {}

    bool number_integer(number_integer_t value) { return number(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return number(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return number(Json(value)); }
    bool string(string_t& value) {
        if (next_long_ < long_.size() && long_[next_long_].ordinal == strings_) {
            ++strings_;
            auto decoded = decode(long_[next_long_++].text);
            if (!decoded) return false;
            return put(Json(std::move(*decoded)));
        }
        ++strings_;
        return put(Json(std::move(value)));
    }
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
    std::vector<Long> long_;
    std::size_t next_long_ = 0;  // the next of `long_` to come
    std::size_t strings_ = 0;    // strings read so far, keys not counted
};

// What the allocator adds to every block it hands out, about.
constexpr std::size_t BLOCK = 16;

// The heap bytes of a string's text; none while it fits in the string itself.
std::size_t text_bytes(const std::string& text) {
    return text.capacity() > 15 ? text.capacity() + 1 + BLOCK : 0;
}

}  // namespace

std::size_t footprint(const Json& value) {
    std::size_t bytes = sizeof(Json);
    std::vector<const Json*> next{&value};
    while (!next.empty()) {
        const auto* at = next.back();
        next.pop_back();
        switch (at->type()) {
            case Json::value_t::string:
                bytes +=
                    sizeof(std::string) + BLOCK + text_bytes(at->get_ref<const std::string&>());
                break;
            case Json::value_t::binary:
                bytes += sizeof(Json::binary_t) + BLOCK + at->get_binary().capacity() + BLOCK;
                break;
            case Json::value_t::array: {
                const auto& items = at->get_ref<const Json::array_t&>();
                bytes += sizeof(Json::array_t) + BLOCK + items.capacity() * sizeof(Json) + BLOCK;
                for (const auto& item : items) next.push_back(&item);
                break;
            }
            case Json::value_t::object: {
                const auto& members =
                    static_cast<const Members&>(at->get_ref<const Json::object_t&>());
                bytes += sizeof(Json::object_t) + BLOCK +
                         members.capacity() * sizeof(Members::value_type) + BLOCK;
                for (const auto& [key, member] : members) {
                    bytes += text_bytes(key);
                    next.push_back(&member);
                }
                break;
            }
            default:
                break;
        }
    }
    return bytes;
}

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
    Builder builder(std::move(scanned.beyond), std::move(scanned.long_strings));
    try {
        if (!Json::sax_parse(text, &builder)) return out;
    } catch (const std::exception&) {
        return out;
    }
    out.value = builder.take();
    out.kept = footprint(*out.value);
    return out;
}

std::optional<Json> parse(std::string_view text) {
    constexpr auto any = std::numeric_limits<std::size_t>::max();
    return parse(text, Caps{any, any, any, any}).value;
}

}  // namespace tovik_mcp::request
