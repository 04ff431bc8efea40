#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/path/parse.hpp>

#include <charconv>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_common/fatal.hpp>

#include "text.hpp"

namespace tovik_format_en16931::path::parse {
namespace {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Inner = std::unordered_map<std::string, Parsed, StringHash, std::equal_to<>>;

// Texts without position predicates (the binding tables' own paths and the
// paths joined from them) are kept for good; texts that carry instance
// positions are kept up to CACHE_OTHER_LIMIT per binding, then started afresh.
struct BindingCache {
    Inner lasting;
    Inner positioned;
};

struct Cache {
    std::shared_mutex lock;
    std::unordered_map<std::string_view, BindingCache> bindings;
};

Cache& cache() {
    static Cache c;
    return c;
}

bool has_position(const PathSet& set) {
    for (const Path& p : set.paths)
        for (const Step& s : p.steps)
            for (const Pred& pr : s.preds)
                if (pr.kind == Pred::Kind::Position) return true;
    return false;
}

std::string message(std::string_view what, std::string_view placeholder) {
    return fmt::format("{}: {}", what, text::quoted(placeholder));
}

// An unsigned decimal integer with an optional "+", fitting 64 bits.
std::optional<std::uint64_t> read_position(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::expected<Pred, std::string> parse_predicate(std::string_view content,
                                                 const binding::SyntaxBinding& binding) {
    if (auto pos = read_position(content)) {
        if (*pos == 0) return std::unexpected(message("position predicate is one-based", content));
        Pred p;
        p.kind = Pred::Kind::Position;
        p.position = *pos;
        return p;
    }
    bool negated = false;
    std::string_view cmp = content;
    if (content.size() > 4 && content.starts_with("not(") && content.ends_with(")")) {
        negated = true;
        cmp = text::trim(content.substr(4, content.size() - 5));
    }
    auto parts = split_top_level(cmp, '=');
    if (parts.size() != 2)
        return std::unexpected(message("predicate must be a comparison", content));
    Pred p;
    p.kind = Pred::Kind::Cmp;
    p.negated = negated;
    const std::string_view left = text::trim(parts[0]);
    if (left.starts_with("@")) {
        p.lhs.kind = Lhs::Kind::Attr;
        p.lhs.attr = std::string(left.substr(1));
    } else {
        p.lhs.kind = Lhs::Kind::Path;
        std::string_view rest = left;
        while (true) {
            const std::size_t slash = rest.find('/');
            p.lhs.path.push_back(
                TOVIK_TRY(parse_qname(text::trim(rest.substr(0, slash)), binding)));
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
    }
    const std::string_view right = text::trim(parts[1]);
    if (right.size() >= 2 && right.front() == '\'' && right.back() == '\'') {
        p.rhs.kind = Rhs::Kind::Literal;
        p.rhs.text = std::string(right.substr(1, right.size() - 2));
    } else if (right.starts_with("$")) {
        p.rhs.kind = Rhs::Kind::Term;
        p.rhs.text = std::string(right.substr(1));
    } else {
        return std::unexpected(message("predicate value must be 'literal' or $BT-x", content));
    }
    return p;
}

std::expected<Step, std::string> parse_step(std::string_view step_text,
                                            const binding::SyntaxBinding& binding) {
    Step step;
    if (step_text == ".") {
        step.kind = Step::Kind::Current;
        return step;
    }
    if (step_text == "..") {
        step.kind = Step::Kind::Parent;
        return step;
    }
    if (step_text.starts_with("@")) {
        step.kind = Step::Kind::Attr;
        step.attr = std::string(step_text.substr(1));
        return step;
    }
    step.kind = Step::Kind::Elem;
    const std::size_t bracket = step_text.find('[');
    step.name = TOVIK_TRY(parse_qname(step_text.substr(0, bracket), binding));
    if (bracket == std::string_view::npos) return step;
    std::string_view rest = step_text.substr(bracket);
    while (!rest.empty()) {
        if (rest.front() != '[')
            return std::unexpected(message("trailing input after predicates", step_text));
        bool quoted = false;
        std::size_t depth = 0;
        std::size_t close = std::string_view::npos;
        for (std::size_t i = 1; i < rest.size(); ++i) {
            const char c = rest[i];
            if (c == '\'') {
                quoted = !quoted;
            } else if (c == '[' && !quoted) {
                ++depth;
            } else if (c == ']' && !quoted) {
                if (depth == 0) {
                    close = i;
                    break;
                }
                --depth;
            }
        }
        if (close == std::string_view::npos)
            return std::unexpected(message("unclosed predicate", step_text));
        step.preds.push_back(
            TOVIK_TRY(parse_predicate(text::trim(rest.substr(1, close - 1)), binding)));
        rest.remove_prefix(close + 1);
    }
    return step;
}

Parsed parse_uncached(std::string_view path_text, const binding::SyntaxBinding& binding) {
    auto set = std::make_shared<PathSet>();
    for (std::string_view alt_raw : split_top_level(path_text, '|')) {
        const std::string_view alt_text = text::trim(alt_raw);
        std::string_view rest = alt_text;
        Path path;
        if (rest.starts_with("/")) {
            path.absolute = true;
            rest.remove_prefix(1);
        }
        for (std::string_view step_raw : split_top_level(rest, '/'))
            path.steps.push_back(TOVIK_TRY(parse_step(text::trim(step_raw), binding)));
        for (std::size_t i = 0; i + 1 < path.steps.size(); ++i)
            if (path.steps[i].kind == Step::Kind::Attr)
                return std::unexpected(message("attribute step must be last", alt_text));
        set->paths.push_back(std::move(path));
    }
    return std::shared_ptr<const PathSet>(std::move(set));
}

}  // namespace

std::vector<std::string_view> split_top_level(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (c == '[') {
            if (!quoted) ++depth;
        } else if (c == ']') {
            if (!quoted && depth > 0) --depth;
        }
        if (c == separator && depth == 0 && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::expected<QName, std::string> parse_qname(std::string_view name,
                                              const binding::SyntaxBinding& binding) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return std::unexpected(message("element step needs a namespace prefix", name));
    const std::string_view prefix = name.substr(0, colon);
    const auto uri = binding.ns_uri(prefix);
    if (!uri) return std::unexpected(message("unknown namespace prefix", prefix));
    const auto own = binding.ns_prefix(*uri);
    if (!own) tovik_common::fatal("a binding's namespace table does not map its own URI back");
    return QName{*uri, *own, std::string(name.substr(colon + 1))};
}

Parsed parse(std::string_view path_text, const binding::SyntaxBinding& binding) {
    Cache& c = cache();
    const std::string_view id = binding.id();
    {
        std::shared_lock read(c.lock);
        if (auto b = c.bindings.find(id); b != c.bindings.end()) {
            if (auto it = b->second.lasting.find(path_text); it != b->second.lasting.end())
                return it->second;
            if (auto it = b->second.positioned.find(path_text); it != b->second.positioned.end())
                return it->second;
        }
    }
    Parsed outcome = parse_uncached(path_text, binding);
    const bool lasting = !outcome.has_value() ? path_text.find('[') == std::string_view::npos
                                              : !has_position(**outcome);
    std::unique_lock write(c.lock);
    BindingCache& b = c.bindings[id];
    Inner& inner = lasting ? b.lasting : b.positioned;
    if (!lasting && inner.size() >= CACHE_OTHER_LIMIT) inner.clear();
    inner.insert_or_assign(std::string(path_text), outcome);
    return outcome;
}

}  // namespace tovik_format_en16931::path::parse
