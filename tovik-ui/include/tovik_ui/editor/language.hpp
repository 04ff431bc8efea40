#pragma once

// Languages of the code editor: a name with a tree-sitter grammar and a
// highlight query whose capture names the highlight theme colours. The
// registry is process-wide and made on first use.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TSLanguage;
struct TSQuery;

namespace tovik_ui::editor {

struct LanguageConfig {
    std::string name;
    const TSLanguage* grammar = nullptr;
    std::vector<std::string> injection_languages;
    std::string highlight_query;
    std::string injection_query;
    std::string locals_query;
    // Node types whose text parses alone as a whole text of the language (an
    // XML element): the editor parses the smallest one around an edit on its
    // own to colour it at once. Empty: every edit waits for the whole parse.
    std::vector<std::string> local_nodes;
};

// Why a language could not be registered.
struct LanguageError {
    enum class Kind : unsigned char { NoGrammar, IncompatibleGrammar, Query };
    Kind kind = Kind::Query;
    std::uint32_t offset = 0;  // byte of the highlight query where it failed
    std::string message() const;
};

// A text predicate of a query pattern, checked against the captured text.
struct Predicate {
    enum class Kind : unsigned char { Eq, NotEq, AnyOf, NotAnyOf };
    Kind kind = Kind::Eq;
    std::uint32_t capture = 0;
    // The other capture of an `eq?` between two captures, else the texts.
    std::optional<std::uint32_t> other_capture;
    std::vector<std::string> values;
};

// A registered language with its compiled highlight query.
class Language {
  public:
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;
    ~Language();

    const std::string& name() const { return config_.name; }
    const TSLanguage* grammar() const { return config_.grammar; }
    const std::vector<std::string>& local_nodes() const { return config_.local_nodes; }
    const TSQuery* highlight_query() const { return query_; }
    // Capture names by capture id ("tag", "punctuation.delimiter", ...).
    const std::vector<std::string>& capture_names() const { return capture_names_; }
    // Text predicates per pattern index.
    const std::vector<std::vector<Predicate>>& predicates() const { return predicates_; }
    // How deep the query's patterns nest: a pattern's root lies at most this
    // many levels above any node it captures.
    std::size_t pattern_depth() const { return pattern_depth_; }
    // Whether a pattern may match a node of this type: the query names it,
    // or a pattern starts with a wildcard.
    bool names(std::string_view type) const;

    static std::expected<std::shared_ptr<const Language>, LanguageError> compile(
        LanguageConfig config);

  private:
    Language() = default;
    LanguageConfig config_;
    TSQuery* query_ = nullptr;
    std::vector<std::string> capture_names_;
    std::vector<std::vector<Predicate>> predicates_;
    std::size_t pattern_depth_ = 0;
    std::vector<std::string> named_;  // sorted
    bool any_root_ = false;
};

// The deepest nesting of parentheses in a query's source, strings and
// comments passed over.
std::size_t nesting_of(std::string_view query);
// The node types a query's patterns name, sorted and once each, and whether
// a pattern starts with a wildcard (which matches a node of any type).
std::pair<std::vector<std::string>, bool> node_types_of(std::string_view query);

class LanguageRegistry {
  public:
    // Compiles the configuration's query and files it under its name, replacing
    // a language of that name.
    std::expected<void, LanguageError> add(LanguageConfig config);
    std::shared_ptr<const Language> find(std::string_view name) const;

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const Language>> languages_;
};

// The process-wide registry.
LanguageRegistry& languages();

// The XML grammar built into the program, and its own highlight query.
const TSLanguage* xml_grammar();
std::string_view xml_highlight_query();

}  // namespace tovik_ui::editor
