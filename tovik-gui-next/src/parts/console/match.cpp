#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/parts/console.hpp>

#include <tovik_common/text.hpp>

#include <tovik_common/utf8.hpp>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace tovik_gui_next::parts::console {

namespace {

struct Char {
    char32_t c;
    std::size_t byte;
};

std::vector<Char> chars_of(std::string_view s) {
    std::vector<Char> out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t at = pos;
        out.push_back({tovik_common::utf8::next_loose(s, pos), at});
    }
    return out;
}

bool is_upper(char32_t c) { return u_isUUppercase(static_cast<UChar32>(c)); }
bool is_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }
bool is_alnum(char32_t c) {
    return u_isUAlphabetic(static_cast<UChar32>(c)) ||
           u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The two needle characters an umlaut or ß also answers to.
std::optional<std::pair<char32_t, char32_t>> spelled_out(char32_t c) {
    switch (c) {
        case U'Ä':
        case U'ä':
            return std::pair{U'a', U'e'};
        case U'Ö':
        case U'ö':
            return std::pair{U'o', U'e'};
        case U'Ü':
        case U'ü':
            return std::pair{U'u', U'e'};
        case U'ß':
            return std::pair{U's', U's'};
        default:
            return std::nullopt;
    }
}

bool separator(char32_t c) {
    return c == U' ' || c == U'(' || c == U',' || c == U'-' || c == U'.' || c == U'/' ||
           c == U'_' || c == U'·';
}

std::optional<fuzzy::Match> match_word(const std::vector<char32_t>& needle,
                                       const std::vector<Char>& text) {
    std::size_t k = 0;
    fuzzy::Match m;
    std::size_t first = 0, latest = 0;
    bool first_ws = false, anchored = false, any = false;
    for (std::size_t i = 0; i < text.size() && k < needle.size(); ++i) {
        const char32_t c = text[i].c;
        std::size_t used = 0;
        if (auto pair = spelled_out(c); pair && k + 1 < needle.size() && needle[k] == pair->first &&
                                        needle[k + 1] == pair->second)
            used = 2;
        else if (fuzzy::fold(c) == needle[k])
            used = 1;
        if (!used) continue;
        bool ws;
        if (i == 0 || separator(text[i - 1].c))
            ws = true;
        else if (is_upper(text[i - 1].c))
            ws = false;
        else
            ws = is_upper(c);
        if (!any) {
            m.score += 1 + (ws ? 9 : 0);
            first = i;
            first_ws = ws;
            anchored = ws;
        } else {
            const bool next = i == latest + 1;
            m.score += (next ? 9 : 1) + (ws ? 9 : 0);
            anchored = anchored || ws || next;
        }
        any = true;
        latest = i;
        m.positions.push_back(text[i].byte);
        k += used;
    }
    if (k < needle.size() || !anchored) return std::nullopt;
    const auto span = static_cast<std::int32_t>(latest - first + 1);
    const auto n = static_cast<std::int32_t>(m.positions.size());
    if (span > n) m.score -= 3 * (span - n);
    if (span == n && !first_ws) m.score += 7;
    if (latest + 1 == text.size())
        m.score += 5;
    else {
        const char32_t w = text[latest].c, y = text[latest + 1].c;
        if (!is_alnum(y) || (!is_upper(w) && is_upper(y))) m.score += 5;
    }
    m.score -= static_cast<std::int32_t>(std::min<std::size_t>(text[first].byte, 20));
    return m;
}

}  // namespace

namespace fuzzy {

char32_t fold(char32_t c) {
    if (auto p = spelled_out(c)) return p->first;
    icu::UnicodeString u(static_cast<UChar32>(c));
    u.toLower(icu::Locale::getRoot());
    if (u.countChar32() == 1) return static_cast<char32_t>(u.char32At(0));
    return c;
}

std::optional<Match> find(std::string_view query, std::string_view text) {
    const auto q = chars_of(query);
    const auto t = chars_of(text);
    Match total;
    std::vector<char32_t> word;
    auto run = [&]() -> bool {
        if (word.empty()) return true;
        auto m = match_word(word, t);
        word.clear();
        if (!m) return false;
        total.score += m->score;
        total.positions.insert(total.positions.end(), m->positions.begin(), m->positions.end());
        return true;
    };
    for (const auto& ch : q) {
        if (is_space(ch.c)) {
            if (!run()) return std::nullopt;
        } else {
            word.push_back(fold(ch.c));
        }
    }
    if (!run()) return std::nullopt;
    std::sort(total.positions.begin(), total.positions.end());
    total.positions.erase(std::unique(total.positions.begin(), total.positions.end()),
                          total.positions.end());
    return total;
}

}  // namespace fuzzy

namespace filter {

namespace {

std::string compact_id(std::string_view id) {
    std::string c;
    for (char ch : id) {
        if (ch == '-') continue;
        c += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return c;
}

std::string display(const action::Term& t) { return t.id + " · " + t.name; }

std::optional<std::string> identifier_key(const std::string& q) {
    if (q.size() <= 2 || !(q.starts_with("bt") || q.starts_with("bg"))) return std::nullopt;
    std::string digits;
    for (std::size_t i = 2; i < q.size(); ++i) {
        if (q[i] == '-') continue;
        if (q[i] < '0' || q[i] > '9') return std::nullopt;
        digits += q[i];
    }
    if (digits.empty()) return std::nullopt;
    return q.substr(0, 2) + digits;
}

}  // namespace

std::optional<Hit> by_identifier(std::string_view key, const action::Term& term) {
    const std::string c = compact_id(term.id);
    std::int32_t score;
    if (c == key)
        score = 1000;
    else if (key.size() < c.size() && c.starts_with(key))
        score = 500 - static_cast<std::int32_t>(c.size() - key.size());
    else
        return std::nullopt;
    return Hit{Hit::Source::Term, display(term), {}, score};
}

std::optional<Hit> rank(std::string_view query, const action::Action& a) {
    const std::string trimmed(tovik_common::text::trim(query));
    const std::string q = glyphs::lower(trimmed);
    if (auto key = identifier_key(q)) {
        std::optional<Hit> best;
        for (const auto& t : a.terms_)
            if (auto h = by_identifier(*key, t); h && (!best || h->score >= best->score))
                best = std::move(h);
        return best;
    }
    std::optional<Hit> current;
    if (auto m = fuzzy::find(query, a.label))
        current = Hit{Hit::Source::Label, {}, std::move(m->positions), m->score};
    auto offer = [&](Hit h) {
        if (!current || h.score > current->score) current = std::move(h);
    };
    if (chars_of(trimmed).size() >= 2) {
        for (const auto& k : a.keywords_)
            if (auto m = fuzzy::find(query, k))
                offer(Hit{Hit::Source::Keyword, k, {}, m->score - 3});
        for (const auto& t : a.terms_) {
            if (auto m = fuzzy::find(query, t.id + " " + t.name))
                offer(Hit{Hit::Source::Term, display(t), {}, m->score - 3});
            if (t.alt_name)
                if (auto m = fuzzy::find(query, t.id + " " + *t.alt_name))
                    offer(Hit{Hit::Source::Term, display(t), {}, m->score - 3});
        }
    }
    return current;
}

std::vector<std::pair<std::size_t, Hit>> found(std::string_view query,
                                               const std::vector<action::Action>& actions) {
    std::vector<std::pair<std::size_t, Hit>> hits;
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (auto h = rank(query, actions[i])) hits.emplace_back(i, std::move(*h));
    const bool typed = !tovik_common::text::trim(query).empty();
    auto weight = [&](const std::pair<std::size_t, Hit>& p) {
        return p.second.score + (typed ? actions[p.first].boost : 0);
    };
    auto matched_length = [&](const std::pair<std::size_t, Hit>& p) {
        return p.second.source == Hit::Source::Keyword ? p.second.text.size()
                                                       : actions[p.first].label.size();
    };
    std::stable_sort(hits.begin(), hits.end(), [&](const auto& a, const auto& b) {
        const bool ra = actions[a.first].reason_.has_value(),
                   rb = actions[b.first].reason_.has_value();
        if (ra != rb) return ra;
        if (weight(a) != weight(b)) return weight(a) > weight(b);
        if (typed && matched_length(a) != matched_length(b))
            return matched_length(a) < matched_length(b);
        return a.first < b.first;
    });
    return hits;
}

std::vector<std::size_t> matches(std::string_view query,
                                 const std::vector<action::Action>& actions) {
    std::vector<std::size_t> out;
    for (const auto& [i, _] : found(query, actions)) out.push_back(i);
    return out;
}

std::size_t step(std::size_t current, std::size_t count, long delta) {
    if (count == 0) return 0;
    const long n = static_cast<long>(count);
    return static_cast<std::size_t>((static_cast<long>(current % count) + delta % n + n) % n);
}

}  // namespace filter

}  // namespace tovik_gui_next::parts::console
