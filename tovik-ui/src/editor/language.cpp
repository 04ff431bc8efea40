#include <tovik_ui/editor/language.hpp>

#include <algorithm>
#include <cctype>
#include <tuple>

#include <tree_sitter/api.h>
#include <embedded/tovik_ui_queries.hpp>

extern "C" const TSLanguage* tree_sitter_xml(void);

namespace tovik_ui::editor {

std::string LanguageError::message() const {
    switch (kind) {
        case Kind::NoGrammar:
            return "the language has no grammar";
        case Kind::IncompatibleGrammar:
            return "the grammar was made for another version of tree-sitter";
        case Kind::Query:
            return "the highlight query does not compile at byte " + std::to_string(offset);
    }
    return {};
}

namespace {

std::string_view string_value(const TSQuery* q, std::uint32_t id) {
    std::uint32_t len = 0;
    const char* s = ts_query_string_value_for_id(q, id, &len);
    return {s, len};
}

// Reads the predicates of one pattern; nothing when one of them is of a kind
// this editor cannot check (the pattern is then switched off).
std::optional<std::vector<Predicate>> read_predicates(const TSQuery* q, std::uint32_t pattern) {
    std::uint32_t count = 0;
    const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(q, pattern, &count);
    std::vector<Predicate> out;
    std::uint32_t i = 0;
    while (i < count) {
        std::uint32_t end = i;
        while (end < count && steps[end].type != TSQueryPredicateStepTypeDone) ++end;
        // steps[i] is the predicate's name, then its arguments up to `end`.
        if (steps[i].type != TSQueryPredicateStepTypeString) return std::nullopt;
        const std::string_view name = string_value(q, steps[i].value_id);
        if (name == "set!" || name == "is?" || name == "is-not?") {
            i = end + 1;  // properties of a match: they change no colour
            continue;
        }
        Predicate p;
        if (name == "eq?")
            p.kind = Predicate::Kind::Eq;
        else if (name == "not-eq?")
            p.kind = Predicate::Kind::NotEq;
        else if (name == "any-of?")
            p.kind = Predicate::Kind::AnyOf;
        else if (name == "not-any-of?")
            p.kind = Predicate::Kind::NotAnyOf;
        else
            return std::nullopt;
        if (end - i < 3 || steps[i + 1].type != TSQueryPredicateStepTypeCapture)
            return std::nullopt;
        p.capture = steps[i + 1].value_id;
        for (std::uint32_t a = i + 2; a < end; ++a) {
            if (steps[a].type == TSQueryPredicateStepTypeCapture) {
                if (p.kind != Predicate::Kind::Eq && p.kind != Predicate::Kind::NotEq)
                    return std::nullopt;
                p.other_capture = steps[a].value_id;
            } else {
                p.values.emplace_back(string_value(q, steps[a].value_id));
            }
        }
        out.push_back(std::move(p));
        i = end + 1;
    }
    return out;
}

// Walks a query's source: `open(depth, at)` at each opening parenthesis (its
// depth from 1, the byte after it); strings and comments are passed over.
template <typename Open>
void walk_query(std::string_view query, Open open) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < query.size(); ++i) {
        const char c = query[i];
        if (c == ';') {
            while (i < query.size() && query[i] != '\n') ++i;
        } else if (c == '"') {
            for (++i; i < query.size() && query[i] != '"'; ++i)
                if (query[i] == '\\') ++i;
        } else if (c == '(') {
            open(++depth, i + 1);
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
}

}  // namespace

std::size_t nesting_of(std::string_view query) {
    std::size_t deepest = 0;
    walk_query(query, [&](std::size_t depth, std::size_t) { deepest = std::max(deepest, depth); });
    return deepest;
}

std::pair<std::vector<std::string>, bool> node_types_of(std::string_view query) {
    std::vector<std::string> types;
    bool any_root = false;
    walk_query(query, [&](std::size_t depth, std::size_t at) {
        while (at < query.size() && std::isspace(static_cast<unsigned char>(query[at]))) ++at;
        std::size_t to = at;
        while (to < query.size() && (std::isalnum(static_cast<unsigned char>(query[to])) ||
                                     query[to] == '_' || query[to] == '.'))
            ++to;
        const std::string_view name = query.substr(at, to - at);
        if (name == "_") {
            if (depth == 1) any_root = true;
        } else if (!name.empty()) {
            types.emplace_back(name);
        }
    });
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return {std::move(types), any_root};
}

bool Language::names(std::string_view type) const {
    return any_root_ || std::binary_search(named_.begin(), named_.end(), type);
}

Language::~Language() {
    if (query_) ts_query_delete(query_);
}

std::expected<std::shared_ptr<const Language>, LanguageError> Language::compile(
    LanguageConfig config) {
    if (!config.grammar) return std::unexpected(LanguageError{LanguageError::Kind::NoGrammar});
    const std::uint32_t version = ts_language_version(config.grammar);
    if (version < TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION ||
        version > TREE_SITTER_LANGUAGE_VERSION)
        return std::unexpected(LanguageError{LanguageError::Kind::IncompatibleGrammar});
    std::uint32_t offset = 0;
    TSQueryError error = TSQueryErrorNone;
    TSQuery* query =
        ts_query_new(config.grammar, config.highlight_query.data(),
                     static_cast<std::uint32_t>(config.highlight_query.size()), &offset, &error);
    if (!query) return std::unexpected(LanguageError{LanguageError::Kind::Query, offset});
    std::shared_ptr<Language> lang(new Language());
    lang->pattern_depth_ = nesting_of(config.highlight_query);
    std::tie(lang->named_, lang->any_root_) = node_types_of(config.highlight_query);
    lang->config_ = std::move(config);
    lang->query_ = query;
    for (std::uint32_t c = 0; c < ts_query_capture_count(query); ++c) {
        std::uint32_t len = 0;
        const char* name = ts_query_capture_name_for_id(query, c, &len);
        lang->capture_names_.emplace_back(name, len);
    }
    for (std::uint32_t p = 0; p < ts_query_pattern_count(query); ++p) {
        auto preds = read_predicates(query, p);
        if (!preds) {
            ts_query_disable_pattern(query, p);
            preds.emplace();
        }
        lang->predicates_.push_back(std::move(*preds));
    }
    return lang;
}

std::expected<void, LanguageError> LanguageRegistry::add(LanguageConfig config) {
    std::string name = config.name;
    auto lang = Language::compile(std::move(config));
    if (!lang) return std::unexpected(lang.error());
    std::lock_guard lock(mutex_);
    languages_.insert_or_assign(std::move(name), std::move(*lang));
    return {};
}

std::shared_ptr<const Language> LanguageRegistry::find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto it = languages_.find(std::string(name));
    return it == languages_.end() ? nullptr : it->second;
}

LanguageRegistry& languages() {
    static LanguageRegistry registry;
    return registry;
}

const TSLanguage* xml_grammar() { return tree_sitter_xml(); }

std::string_view xml_highlight_query() {
    for (const auto& f : embedded::tovik_ui_queries())
        if (f.path == "xml/highlights.scm") return f.bytes;
    return {};
}

}  // namespace tovik_ui::editor
