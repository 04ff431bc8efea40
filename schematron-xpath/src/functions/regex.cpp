// Regular-expression functions. Patterns of the XPath 2.0 regular-expression
// language are translated into PCRE2 syntax and compiled once per thread;
// matching runs under match and heap limits, so a pathological pattern ends
// in an error instead of a hang.

#include "dispatch.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

#include <memory>
#include <unordered_map>

#include "regex.hpp"
#include "text_util.hpp"

namespace schematron_xpath::functions {

namespace {

constexpr std::string_view NAME_START =
    ":A-Z_a-z\\x{C0}-\\x{D6}\\x{D8}-\\x{F6}\\x{F8}-\\x{2FF}\\x{370}-\\x{37D}\\x{37F}-\\x{1FFF}"
    "\\x{200C}-\\x{200D}\\x{2070}-\\x{218F}\\x{2C00}-\\x{2FEF}\\x{3001}-\\x{D7FF}\\x{F900}-\\x{"
    "FDCF}"
    "\\x{FDF0}-\\x{FFFD}\\x{10000}-\\x{EFFFF}";
constexpr std::string_view NAME_MORE = "\\-.0-9\\x{B7}\\x{300}-\\x{36F}\\x{203F}-\\x{2040}";

struct Block {
    std::string_view name;
    std::string_view first;
    std::string_view last;
};
constexpr Block BLOCKS[] = {
    {"BasicLatin", "0", "7F"},
    {"Latin-1Supplement", "80", "FF"},
    {"LatinExtended-A", "100", "17F"},
    {"LatinExtended-B", "180", "24F"},
    {"Greek", "370", "3FF"},
    {"Cyrillic", "400", "4FF"},
    {"Hebrew", "590", "5FF"},
    {"Arabic", "600", "6FF"},
    {"Thai", "E00", "E7F"},
    {"Hiragana", "3040", "309F"},
    {"Katakana", "30A0", "30FF"},
    {"CJKUnifiedIdeographs", "4E00", "9FFF"},
    {"Emoticons", "1F600", "1F64F"},
};

// Bounds of one call of the engine: its own match limit and depth, which it
// applies at each start position of a search anew, and heap memory.
constexpr std::uint32_t MATCH_LIMIT = 10'000'000;
constexpr std::uint32_t HEAP_LIMIT_KIB = 64 * 1024;
// The engine says nothing of the work a call did, and its own limit does not
// bound it: a search tries each start position under the whole limit, so a
// pattern that stays just under it at each of a thousand positions does a
// thousand times the limit in one call, as does a replace of every match. So
// every pattern is compiled with a callout before each of its items, and the
// callout counts them: the count is the work of the call wherever it was
// done (each item the engine tries, forward or after backtracking), and the
// callout stops the call the moment it reaches what the call may spend.
// A call may spend this many steps (about half a second).
constexpr std::uint64_t CALL_STEPS = 16'000'000;
// Under a run's budget a match's steps count against the run: this many
// steps of the engine cost one step of the budget (about the time one
// evaluation takes), so that the budget bounds a rule set that spends its
// time in matching as it bounds one that spends it in evaluating.
constexpr std::uint64_t MATCH_STEPS_PER_STEP = 16;

Error forx2(std::string message) { return Error("FORX0002", std::move(message)); }

std::string pcre_message(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return fmt::format("error {}", code);
    return std::string(reinterpret_cast<const char*>(buffer));
}

Error rx_err(int code) {
    return forx2(fmt::format("regex evaluation failed: {}", pcre_message(code)));
}

bool is_space_char(char32_t c) { return tovik_common::text::is_white_space(c); }

// Flag x: white space outside classes removed.
std::string strip_whitespace(std::string_view pattern) {
    std::u32string chars = text::decode(pattern);
    std::u32string out;
    int depth = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (c == '\\' && i + 1 < chars.size()) {
            char32_t next = chars[i + 1];
            if (depth == 0 && is_space_char(next)) {
                out.push_back(c);
                ++i;
                continue;
            }
            out.push_back(c);
            out.push_back(next);
            ++i;
            continue;
        }
        if (c == '[') ++depth;
        if (c == ']' && depth > 0) --depth;
        if (depth == 0 && is_space_char(c)) continue;
        out.push_back(c);
    }
    return text::encode(out);
}

class Translator {
  public:
    Translator(std::string_view pattern, std::string_view flags, std::size_t limit)
        : p_(pattern),
          limit_(limit),
          dot_all_(flags.find('s') != std::string_view::npos),
          multi_(flags.find('m') != std::string_view::npos),
          icase_(flags.find('i') != std::string_view::npos) {}

    // The translation; it stops early once it passes the limit (over_limit()).
    Result<std::string> run() {
        while (i_ < p_.size() && !over_limit()) TOVIK_TRY_VOID(step());
        return std::move(out_);
    }
    std::size_t groups() const { return groups_; }
    bool over_limit() const { return out_.size() > limit_; }

  private:
    Result<void> step() {
        const char c = p_[i_];
        switch (c) {
            case '(':
                out_ += c;
                ++i_;
                if (i_ < p_.size() && p_[i_] == '?') {
                    open_.push_back(0);
                } else {
                    open_.push_back(++groups_);
                }
                return {};
            case ')':
                out_ += c;
                ++i_;
                if (!open_.empty()) open_.pop_back();
                return {};
            case '[':
                out_ += TOVIK_TRY(char_class());
                return {};
            case '.':
                out_ += dot_all_ ? "(?s:.)" : "[^\\n\\r]";
                ++i_;
                return {};
            case '^':
                out_ += multi_ ? "(?:\\A|(?<=\\n)(?!\\z))" : "^";
                ++i_;
                if (i_ < p_.size() && p_[i_] == '+') ++i_;
                return {};
            case '$':
                out_ += multi_ ? "(?:\\z|(?=\\n))" : "\\z";
                ++i_;
                return {};
            case '{':
                quantifier();
                return {};
            case '\\':
                return escape();
            default:
                out_ += c;
                ++i_;
                return {};
        }
    }

    void quantifier() {
        std::size_t close = p_.find('}', i_);
        std::string_view body = close == std::string_view::npos ? std::string_view()
                                                                : p_.substr(i_ + 1, close - i_ - 1);
        if (body.empty() || body.find_first_not_of("0123456789,") != std::string_view::npos) {
            out_ += '{';
            ++i_;
            return;
        }
        auto limited = [](std::string_view n, bool is_max) -> std::string {
            if (n.empty() || n.size() > 18 || n.find(',') != std::string_view::npos)
                return std::string(n);
            unsigned long long v = std::stoull(std::string(n));
            if (v > 10000) return is_max ? std::string() : std::string("10000");
            return std::string(n);
        };
        std::size_t comma = body.find(',');
        out_ += '{';
        if (comma == std::string_view::npos) {
            out_ += limited(body, false);
        } else {
            out_ += limited(body.substr(0, comma), false);
            out_ += ',';
            out_ += limited(body.substr(comma + 1), true);
        }
        out_ += '}';
        i_ = close + 1;
    }

    static std::string block_range(const Block& b, bool negated, bool in_class) {
        std::string range = fmt::format("\\x{{{}}}-\\x{{{}}}", b.first, b.last);
        if (in_class) return range;
        return fmt::format("[{}{}]", negated ? "^" : "", range);
    }

    // \p{...} or \P{...} at i_; appended to `out`. Inside a class a negated
    // block goes to `complements` (a class cannot hold a negated range).
    Result<void> property(std::string& out, bool in_class,
                          std::vector<std::string>* complements = nullptr) {
        const bool negated = p_[i_ + 1] == 'P';
        if (i_ + 2 >= p_.size() || p_[i_ + 2] != '{') {
            out.append(p_.substr(i_, 2));
            i_ += 2;
            return {};
        }
        std::size_t close = p_.find('}', i_ + 3);
        if (close == std::string_view::npos) return std::unexpected(forx2("unterminated \\p{...}"));
        std::string_view name = p_.substr(i_ + 3, close - i_ - 3);
        std::string_view whole = p_.substr(i_, close + 1 - i_);
        i_ = close + 1;
        if (name.starts_with("Is")) {
            std::string_view block = name.substr(2);
            for (const Block& b : BLOCKS) {
                if (b.name == block) {
                    if (in_class && negated && complements) {
                        complements->push_back(block_range(b, false, true));
                    } else {
                        out += block_range(b, negated, in_class);
                    }
                    return {};
                }
            }
            return std::unexpected(forx2(fmt::format("unknown Unicode block '{}'", block)));
        }
        if (icase_ && !in_class) {
            out += fmt::format("(?-i:{})", whole);
        } else {
            out += whole;
        }
        return {};
    }

    Result<void> escape() {
        if (i_ + 1 >= p_.size()) return std::unexpected(forx2("dangling escape at end of pattern"));
        const char e = p_[i_ + 1];
        switch (e) {
            case 'i':
            case 'I':
                out_ += fmt::format("[{}{}]", e == 'I' ? "^" : "", NAME_START);
                i_ += 2;
                return {};
            case 'c':
            case 'C':
                out_ += fmt::format("[{}{}{}]", e == 'C' ? "^" : "", NAME_START, NAME_MORE);
                i_ += 2;
                return {};
            case 's':
                out_ += "[ \\t\\n\\r]";
                i_ += 2;
                return {};
            case 'S':
                out_ += "[^ \\t\\n\\r]";
                i_ += 2;
                return {};
            case 'w':
                out_ += "[^\\p{P}\\p{Z}\\p{C}]";
                i_ += 2;
                return {};
            case 'W':
                out_ += "[\\p{P}\\p{Z}\\p{C}]";
                i_ += 2;
                return {};
            case 'p':
            case 'P':
                return property(out_, false);
            default:
                break;
        }
        if (e >= '0' && e <= '9') return backref();
        out_.append(p_.substr(i_, 2));
        i_ += 2;
        return {};
    }

    Result<void> backref() {
        std::size_t j = i_ + 1;
        while (j < p_.size() && p_[j] >= '0' && p_[j] <= '9') ++j;
        std::string_view digits = p_.substr(i_ + 1, j - i_ - 1);
        for (std::size_t len = digits.size(); len > 0; --len) {
            if (len > 9) continue;
            std::size_t n = std::stoul(std::string(digits.substr(0, len)));
            if (n < 1 || n > groups_) continue;
            for (std::size_t g : open_) {
                if (g == n) {
                    return std::unexpected(
                        forx2(fmt::format("backreference \\{} inside its own group", n)));
                }
            }
            out_ += fmt::format("\\{}", n);
            if (len < digits.size()) out_ += fmt::format("(?:{})", digits.substr(len));
            i_ = j;
            return {};
        }
        return std::unexpected(
            forx2(fmt::format("backreference \\{} to a nonexistent group", digits)));
    }

    // A character class from the "[" at i_ to its "]". A subtraction
    // [base-[sub]] becomes a negative look-ahead (?![sub])[base].
    Result<std::string> char_class() {
        ++i_;  // "["
        std::string body;
        bool negated = false;
        if (i_ < p_.size() && p_[i_] == '^') {
            negated = true;
            ++i_;
        }
        std::optional<std::string> subtract;
        // Negated sets inside the class (\S, \I, \C, \P{Is...}).
        std::vector<std::string> complements;
        bool first = true;
        while (i_ < p_.size()) {
            const char c = p_[i_];
            if (c == ']' && !first) {
                ++i_;
                break;
            }
            first = false;
            if (c == '-' && i_ + 1 < p_.size() && p_[i_ + 1] == '[') {
                ++i_;
                subtract = TOVIK_TRY(char_class());
                continue;
            }
            if (c == '-' && i_ + 1 < p_.size() && p_[i_ + 1] == '-') {
                return std::unexpected(forx2("invalid character range in class"));
            }
            if (c == '\\') {
                if (i_ + 1 >= p_.size())
                    return std::unexpected(forx2("dangling escape at end of pattern"));
                const char e = p_[i_ + 1];
                if (e == 'p' || e == 'P') {
                    TOVIK_TRY_VOID(property(body, true, &complements));
                    continue;
                }
                i_ += 2;
                switch (e) {
                    case 'i':
                        body += NAME_START;
                        break;
                    case 'c':
                        body += NAME_START;
                        body += NAME_MORE;
                        break;
                    case 's':
                        body += " \\t\\n\\r";
                        break;
                    case 'S':
                        complements.emplace_back(" \\t\\n\\r");
                        break;
                    case 'I':
                        complements.emplace_back(NAME_START);
                        break;
                    case 'C':
                        complements.push_back(std::string(NAME_START) + std::string(NAME_MORE));
                        break;
                    case 'w':
                        body += "\\p{L}\\p{M}\\p{N}\\p{S}";
                        break;
                    case 'W':
                        body += "\\p{P}\\p{Z}\\p{C}";
                        break;
                    default:
                        body += '\\';
                        body += e;
                        break;
                }
                continue;
            }
            if (c == '[') {
                body += "\\[";
                ++i_;
                continue;
            }
            body += c;
            ++i_;
        }
        std::string cls;
        if (complements.empty()) {
            cls = fmt::format("[{}{}]", negated ? "^" : "", body);
        } else if (!negated) {
            // body or not c1 or not c2 ...
            std::vector<std::string> parts;
            if (!body.empty()) parts.push_back(fmt::format("[{}]", body));
            for (const std::string& c : complements) parts.push_back(fmt::format("[^{}]", c));
            cls = fmt::format("(?:{})", fmt::join(parts, "|"));
        } else {
            // not (body or not c1 or ...) = not body and c1 and ...
            if (!body.empty()) cls += fmt::format("(?![{}])", body);
            for (std::size_t k = 0; k + 1 < complements.size(); ++k) {
                cls += fmt::format("(?=[{}])", complements[k]);
            }
            cls += fmt::format("[{}]", complements.back());
        }
        if (subtract) return fmt::format("(?!{}){}", *subtract, cls);
        return cls;
    }

    std::string_view p_;
    std::size_t limit_;
    std::size_t i_ = 0;
    std::string out_;
    std::size_t groups_ = 0;
    std::vector<std::size_t> open_;  // 0: non-capturing
    bool dot_all_;
    bool multi_;
    bool icase_;
};

}  // namespace

RegexCache& regex_cache() {
    thread_local RegexCache cache;
    return cache;
}

namespace {

// The steps a call of the engine has done, and how many it may do.
struct StepCount {
    std::uint64_t used = 0;
    std::uint64_t limit = 0;
};

int count_step(pcre2_callout_block*, void* data) {
    StepCount& count = *static_cast<StepCount*>(data);
    return ++count.used > count.limit ? PCRE2_ERROR_CALLOUT : 0;
}

// This thread's match context, counting the steps of a call into `count`.
pcre2_match_context* match_context(StepCount& count) {
    thread_local std::unique_ptr<pcre2_match_context, void (*)(pcre2_match_context*)> context(
        [] {
            pcre2_match_context* c = pcre2_match_context_create(nullptr);
            pcre2_set_heap_limit(c, HEAP_LIMIT_KIB);
            pcre2_set_match_limit(c, MATCH_LIMIT);
            pcre2_set_depth_limit(c, MATCH_LIMIT);
            return c;
        }(),
        pcre2_match_context_free);
    pcre2_set_callout(context.get(), count_step, &count);
    return context.get();
}

// Runs one call of the engine (`attempt`, given a match context, giving the
// engine's code, which is handed back) within CALL_STEPS and, under a
// budget, within what is left of it, charging the steps it did to the
// budget. A call that reaches what is left of the budget spends it and fails
// with the budget's error; one that reaches its own bound first fails as a
// match past the limit.
template <class Attempt>
Result<int> bounded(Ev& ev, Attempt&& attempt) {
    StepCount count;
    count.limit = CALL_STEPS;
    bool budget_bounds = false;
    if (ev.budget) {
        // What is left of the steps, and of the run's matching whatever its document.
        const EvalBudget& budget = *ev.budget;
        const std::uint64_t left =
            std::min((budget.steps() - budget.steps_used()) * MATCH_STEPS_PER_STEP,
                     budget.backtracking_left());
        budget_bounds = left < count.limit;
        count.limit = std::min(count.limit, left);
    }
    const int rc = attempt(match_context(count));
    // The callout stops a call only at its bound; the engine's own limits stop a
    // call that goes too deep at one start position.
    const bool stopped = rc == PCRE2_ERROR_CALLOUT;
    const std::uint64_t used = std::min(count.used, count.limit);
    if (ev.budget) {
        EvalBudget& budget = *ev.budget;
        if (stopped && budget_bounds) {
            budget.take_backtracking(budget.backtracking_left() + 1);
            return std::unexpected(eval::budget_error(budget));
        }
        budget.take_steps((used + MATCH_STEPS_PER_STEP - 1) / MATCH_STEPS_PER_STEP);
        budget.take_backtracking(used);
    }
    if (stopped) return std::unexpected(rx_err(PCRE2_ERROR_MATCHLIMIT));
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT)
        return std::unexpected(rx_err(rc));
    return rc;
}

struct MatchData {
    pcre2_match_data* data;
    explicit MatchData(const pcre2_code* code)
        : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
};

// Whether the expression matches somewhere in the text at or after `start`;
// with `bounds`, the byte range of the match.
Result<bool> find(Ev& ev, const Compiled& rx, std::string_view text, std::size_t start,
                  std::pair<std::size_t, std::size_t>* bounds = nullptr) {
    MatchData md(rx.code.get());
    const int rc = TOVIK_TRY(bounded(ev, [&](pcre2_match_context* context) {
        return pcre2_match(rx.code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                           start, 0, md.data, context);
    }));
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) return std::unexpected(rx_err(rc));
    if (bounds) {
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
        *bounds = {ov[0], ov[1]};
    }
    return true;
}

Result<Sequence> fn_matches(Call& c) {
    SharedText input = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)));
    SharedText pattern = TOVIK_TRY(one_string(c.doc(), c.arg(1)));
    std::string flags;
    if (c.arity() == 3) flags = *TOVIK_TRY(one_string(c.doc(), c.arg(2)));
    Compiled rx = TOVIK_TRY(build_regex(*pattern, flags, c.ev.budget));
    bool hit = TOVIK_TRY(find(c.ev, rx, *input, 0));
    if (!hit && rx.groups > 0 && flags.find('i') != std::string::npos &&
        pattern->find("\\p") == std::string::npos && pattern->find("\\P") == std::string::npos &&
        has_backref(*pattern)) {
        hit = TOVIK_TRY(find(c.ev, rx, text::lower_case(*input), 0));
    }
    return one_bool(hit);
}

Result<std::string> replacement_template(std::string_view r, std::size_t groups) {
    std::string out;
    for (std::size_t i = 0; i < r.size();) {
        const char ch = r[i];
        if (ch == '$') {
            std::size_t j = i + 1;
            while (j < r.size() && r[j] >= '0' && r[j] <= '9') ++j;
            std::string_view digits = r.substr(i + 1, j - i - 1);
            if (digits.empty()) {
                return std::unexpected(
                    Error("FORX0004", "'$' in replacement must be followed by digits"));
            }
            std::size_t len = 0;
            for (std::size_t k = std::min<std::size_t>(digits.size(), 9); k > 0; --k) {
                if (std::stoul(std::string(digits.substr(0, k))) <= groups) {
                    len = k;
                    break;
                }
            }
            if (len == 0) {
                return std::unexpected(
                    Error("FORX0004",
                          fmt::format("replacement refers to nonexistent group ${}", digits)));
            }
            out += fmt::format("${{{}}}", digits.substr(0, len));
            for (char d : digits.substr(len)) out += d;
            i = j;
        } else if (ch == '\\') {
            if (i + 1 < r.size() && r[i + 1] == '$') {
                out += "$$";
            } else if (i + 1 < r.size() && r[i + 1] == '\\') {
                out += '\\';
            } else {
                return std::unexpected(Error("FORX0004", "invalid escape in replacement string"));
            }
            i += 2;
        } else {
            out += ch;
            ++i;
        }
    }
    return out;
}

Result<void> refuse_empty_match(Ev& ev, const Compiled& rx) {
    if (TOVIK_TRY(find(ev, rx, "", 0))) {
        return std::unexpected(Error("FORX0003", "pattern matches zero-length string"));
    }
    return {};
}

Result<Sequence> fn_replace(Call& c) {
    SharedText input = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)));
    SharedText pattern = TOVIK_TRY(one_string(c.doc(), c.arg(1)));
    SharedText replacement = TOVIK_TRY(one_string(c.doc(), c.arg(2)));
    std::string flags;
    if (c.arity() == 4) flags = *TOVIK_TRY(one_string(c.doc(), c.arg(3)));
    Compiled rx = TOVIK_TRY(build_regex(*pattern, flags, c.ev.budget));
    TOVIK_TRY_VOID(refuse_empty_match(c.ev, rx));
    std::string tmpl = TOVIK_TRY(replacement_template(*replacement, rx.groups));
    std::string out(input->size() + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        PCRE2_SIZE out_len = out.size();
        MatchData md(rx.code.get());
        const int rc = TOVIK_TRY(bounded(c.ev, [&](pcre2_match_context* context) {
            out_len = out.size();
            return pcre2_substitute(
                rx.code.get(), reinterpret_cast<PCRE2_SPTR>(input->data()), input->size(), 0,
                PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_UNSET_EMPTY |
                    PCRE2_SUBSTITUTE_OVERFLOW_LENGTH,
                md.data, context, reinterpret_cast<PCRE2_SPTR>(tmpl.data()), tmpl.size(),
                reinterpret_cast<PCRE2_UCHAR*>(out.data()), &out_len);
        }));
        if (rc == PCRE2_ERROR_NOMEMORY && attempt == 0) {
            out.resize(out_len);
            continue;
        }
        if (rc < 0) return std::unexpected(rx_err(rc));
        out.resize(out_len);
        return one_str(out);
    }
    return std::unexpected(rx_err(PCRE2_ERROR_NOMEMORY));
}

Result<Sequence> fn_tokenize(Call& c) {
    SharedText input = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)));
    Sequence out;
    if (c.arity() == 1) {
        std::string collapsed = value::collapse_ws(*input);
        std::size_t start = 0;
        while (start < collapsed.size()) {
            std::size_t space = collapsed.find(' ', start);
            if (space == std::string::npos) space = collapsed.size();
            out.push_back(XItem::atomic(
                Atomic::string(std::string_view(collapsed).substr(start, space - start))));
            start = space + 1;
        }
        return out;
    }
    SharedText pattern = TOVIK_TRY(one_string(c.doc(), c.arg(1)));
    std::string flags;
    if (c.arity() == 3) flags = *TOVIK_TRY(one_string(c.doc(), c.arg(2)));
    Compiled rx = TOVIK_TRY(build_regex(*pattern, flags, c.ev.budget));
    TOVIK_TRY_VOID(refuse_empty_match(c.ev, rx));
    std::string_view text = *input;
    if (text.empty()) return out;
    std::size_t last = 0;
    std::pair<std::size_t, std::size_t> bounds;
    while (last <= text.size() && TOVIK_TRY(find(c.ev, rx, text, last, &bounds))) {
        out.push_back(XItem::atomic(Atomic::string(text.substr(last, bounds.first - last))));
        if (bounds.second == bounds.first) break;  // cannot happen after the empty-match check
        last = bounds.second;
    }
    out.push_back(XItem::atomic(Atomic::string(text.substr(last))));
    return out;
}

Result<Sequence> fn_regex_group(Call& c) {
    TOVIK_TRY(int_position(c.doc(), c.arg(0)));
    return one_str("");
}

constexpr Entry ENTRIES[] = {
    {"matches", 2, 3, fn_matches},
    {"regex-group", 1, 1, fn_regex_group},
    {"replace", 3, 4, fn_replace},
    {"tokenize", 1, 3, fn_tokenize},
};

}  // namespace

std::span<const Entry> regex_entries() { return ENTRIES; }

bool has_backref(std::string_view pattern) {
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '\\') continue;
        if (pattern[i + 1] >= '0' && pattern[i + 1] <= '9') return true;
        ++i;
    }
    return false;
}

Result<std::string> translate_regex(std::string_view pattern, std::string_view flags,
                                    std::size_t* groups, EvalBudget* budget) {
    std::string source = flags.find('x') != std::string_view::npos ? strip_whitespace(pattern)
                                                                   : std::string(pattern);
    // A translation may be far longer than its pattern (each \i is a class of some 200
    // bytes): under a budget it stops once it passes what the budget could pay to compile.
    const std::size_t limit =
        budget ? (budget->steps() - budget->steps_used()) * COMPILE_BYTES_PER_STEP
               : std::string::npos;
    Translator t(source, flags, limit);
    std::string out = TOVIK_TRY(t.run());
    if (t.over_limit()) {
        budget->take_steps(budget->steps() - budget->steps_used() + 1);
        return std::unexpected(eval::budget_error(*budget));
    }
    if (groups) *groups = t.groups();
    if (flags.find('i') != std::string_view::npos) out = "(?i)" + out;
    return out;
}

namespace {

// Charges the work of compiling `bytes` bytes; false, the budget spent, when it cannot pay.
bool charge_compile(EvalBudget* budget, std::size_t bytes) {
    return !budget || budget->take_steps(bytes / COMPILE_BYTES_PER_STEP + 1);
}

// The expression a pattern compiles to, or the error it was refused with.
Result<Compiled> compile_regex(std::string_view pattern, std::string_view flags,
                               EvalBudget* budget) {
    std::size_t groups = 0;
    std::string translated = TOVIK_TRY(translate_regex(pattern, flags, &groups, budget));
    if (!charge_compile(budget, translated.size()))
        return std::unexpected(eval::budget_error(*budget));
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                      PCRE2_UTF | PCRE2_UCP | PCRE2_AUTO_CALLOUT, &error, &offset, nullptr);
    if (!code) return std::unexpected(forx2(fmt::format("invalid regex: {}", pcre_message(error))));
    return Compiled{std::shared_ptr<pcre2_code>(code, pcre2_code_free), groups};
}

}  // namespace

Result<Compiled> build_regex(std::string_view pattern, std::string_view flags, EvalBudget* budget) {
    for (char f : flags) {
        if (std::string_view("imqsx").find(f) == std::string_view::npos) {
            return std::unexpected(Error("FORX0001", fmt::format("invalid regex flag '{}'", f)));
        }
    }
    std::string key = std::string(flags) + '\x01' + std::string(pattern);
    RegexCache& cache = regex_cache();
    if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second;
    if (!charge_compile(budget, pattern.size()))
        return std::unexpected(eval::budget_error(*budget));
    Result<Compiled> compiled = compile_regex(pattern, flags, budget);
    // A budget that could not pay says nothing of the pattern.
    if (budget && budget->spent()) return compiled;
    if (key.size() > RegexCache::KEY_BYTES) return compiled;
    if (cache.size() > RegexCache::LIMIT || cache.key_bytes + key.size() > RegexCache::KEY_BYTES) {
        cache.entries.clear();
        cache.key_bytes = 0;
    }
    cache.key_bytes += key.size();
    cache.entries.insert_or_assign(std::move(key), compiled);
    return compiled;
}

}  // namespace schematron_xpath::functions
