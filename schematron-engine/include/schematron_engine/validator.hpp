#pragma once

// A Schematron schema compiled once into an immutable Validator: every XPath
// expression compiled, rule contexts turned into matchers and filed in a rule
// index per pattern, messages prepared, functions and keys compiled, and an
// inventory of patterns, rules and checks shared with every report. A
// Validator serves any number of validations, also on several threads at once.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <schematron_engine/report.hpp>
#include <schematron_engine/scope.hpp>
#include <schematron_model/model.hpp>
#include <schematron_xml/document.hpp>
#include <schematron_xpath/context.hpp>
#include <schematron_xpath/memo.hpp>
#include <schematron_xpath/pattern.hpp>
#include <schematron_xpath/xpath.hpp>

namespace schematron_engine {

using schematron_xml::Document;
using schematron_xml::NodeId;
using schematron_xpath::XPath;

// Where in the schema compiling failed, or why a run stopped.
struct CompileError {
    std::string place;
    std::string message;
    // "compile error at {place}: {message}"
    std::string display() const;
};

template <typename T>
using CompileResult = std::expected<T, CompileError>;

// ---- messages ----

struct CompiledPart;
using CompiledParts = std::vector<CompiledPart>;
struct CompiledPart {
    struct Text {
        std::string text;
    };
    struct ContextName {};
    struct NamePath {
        XPath path;
    };
    struct ValueOf {
        XPath select;
    };
    struct CopyOf {
        XPath select;
    };
    struct Group {
        CompiledParts parts;
    };
    std::variant<Text, ContextName, NamePath, ValueOf, CopyOf, Group> part;
};

// A built message: white space collapsed; the XML form only when a node was copied.
struct BuiltMessage {
    std::string text;
    std::optional<std::string> markup;
};

// ---- lets ----

struct LetValue {
    struct Expr {
        XPath expr;
    };
    struct Typed {
        XPath expr;
        std::string as_text;
        schematron_xpath::value::AtomicType atomic_type;
        schematron_xpath::Occurrence occurrence;
    };
    struct Content {
        std::vector<std::string> texts;
    };
    std::variant<Expr, Typed, Content> value;
};

struct CompiledLet {
    std::optional<std::string> namespace_;
    std::string local;
    LetValue value;
};

// ---- rules and patterns ----

// Rules of one pattern filed under the anchor keys of their contexts. Rule
// numbers are positions in the pattern's rules; every list ascends.
struct RuleIndex {
    std::vector<unsigned> root;
    std::vector<unsigned> scan;
    std::unordered_map<std::uint32_t, std::vector<unsigned>> by_element;
    std::unordered_map<std::uint32_t, std::vector<unsigned>> by_attribute;

    static RuleIndex build(const std::vector<struct CompiledRule>& rules);
};

struct RuleMatcher {
    struct Anchored {
        schematron_xpath::pattern::AnchoredPattern pattern;
        XPath selector;
        // The names the parent of a matching node must have (empty: any),
        // tried before the pattern itself.
        std::vector<std::uint32_t> parent_names;
    };
    struct Scan {
        XPath selector;
    };
    std::variant<Anchored, Scan> matcher;
    const XPath& selector() const;
};

struct CompiledAssertion {
    OptShared id;
    SharedText test_text;
    SharedText static_text;
    XPath test;
    std::optional<XPath> subject;
    std::optional<std::string> role, flag, severity;
    std::optional<std::string> lang;
    std::vector<std::string> diagnostics;
    std::vector<std::string> properties;
    CompiledParts message;
    bool is_report = false;
    // The texts of the check's fired events, shared by all of them; made once
    // the check's place in the schema is known.
    std::shared_ptr<const event::CheckTexts> fired;
};

struct CompiledRule {
    RuleMatcher matcher;
    SharedText context;
    OptShared id;
    OptShared role, flag;
    // The texts of the rule's events, shared by all of them.
    std::shared_ptr<const event::RuleTexts> texts;
    std::optional<std::string> severity;
    std::optional<XPath> subject;
    std::vector<CompiledLet> lets;
    std::vector<CompiledAssertion> assertions;
    unsigned index = 0;
    unsigned first_check = 0;
};

// The rules of a pattern that may match an element, attribute, text or
// comment of one kind, name and prefix. They follow from the compiled pattern
// and the key alone (name ids come from the process-wide pool, and the name
// tests read nothing else), so what one run works out serves every later run,
// on any document and any thread. A run reads one snapshot without locking and
// adds the keys it worked out when it ends; a copied pattern starts empty.
class NameCandidates {
  public:
    struct Key {
        schematron_xml::NodeKind kind;
        std::uint32_t name;
        std::uint32_t prefix;
        bool operator==(const Key&) const = default;
        struct Hash {
            std::size_t operator()(const Key& k) const {
                return ((std::uint64_t{k.name} << 32 | k.prefix) * 0x9E3779B97F4A7C15ull) ^
                       static_cast<std::size_t>(k.kind);
            }
        };
    };
    using Map = std::unordered_map<Key, std::vector<unsigned>, Key::Hash>;
    // Keys kept at most; further names are worked out in each run again.
    static constexpr std::size_t LIMIT = 4096;

    NameCandidates() = default;
    NameCandidates(const NameCandidates&) noexcept {}
    NameCandidates& operator=(const NameCandidates&) noexcept {
        std::lock_guard lock(mutex_);
        map_.reset();
        return *this;
    }

    // What earlier runs have kept; null before the first run ends.
    std::shared_ptr<const Map> snapshot() const {
        std::lock_guard lock(mutex_);
        return map_;
    }
    // Adds the keys of `fresh` not kept yet.
    void publish(const Map& fresh) const;

  private:
    // Taken twice a run (its snapshot, its additions); the map is never
    // changed once published, so readers use it without the lock.
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const Map> map_;
};

struct CompiledPattern {
    unsigned index = 0;
    OptShared id;
    OptShared title;
    std::optional<std::string> role;
    bool is_group = false;
    std::optional<XPath> documents;
    std::optional<std::string> documents_text;
    std::vector<CompiledLet> lets;
    std::vector<CompiledRule> rules;
    RuleIndex rule_index;
    NameCandidates name_candidates;
};

// A diagnostic or a property.
struct CompiledMessageDef {
    std::string id;
    CompiledParts message;
    std::optional<std::string> lang;
};
using CompiledDiagnostic = CompiledMessageDef;
using CompiledProperty = CompiledMessageDef;

struct CompiledKey {
    std::string name;
    XPath match_selector;
    std::optional<XPath> use_expr;
    std::optional<std::string> text;
};

// Where subordinate documents (a pattern's documents attribute) come from: the
// in-memory file set of the rule set, looked up by normalised path relative to
// `base_dir`. Nothing is ever read from the file system or the network.
struct DocumentSource {
    std::string base_dir;
    // The text of a file of the set, or none.
    std::function<std::optional<std::string>(std::string_view path)> read;
};

// ---- the compiled schema ----

// The threads a compile uses when asked for none in particular: the machine's
// cores, at most four.
unsigned default_compile_threads();

struct Validator {
    std::vector<schematron_model::Ns> namespaces;
    std::vector<schematron_model::Phase> phases;
    std::vector<CompiledLet> lets;
    std::vector<CompiledPattern> patterns;
    std::vector<CompiledDiagnostic> diagnostics;
    std::vector<CompiledProperty> properties;
    std::vector<CompiledKey> keys;
    std::vector<std::string> document_paths;
    std::optional<std::string> title;
    std::optional<std::string> query_binding;
    std::optional<std::string> default_phase;
    schematron_xpath::FunctionTable functions;
    std::shared_ptr<const Inventory> inventory;
    // Predicates on the context node alone that rules and checks share, kept
    // per node for a run (schematron_xpath/memo.hpp).
    schematron_xpath::NodeMemoSlots node_memo_slots;

    // Compiles a resolved schema; the first failure ends it. The rules are
    // compiled on up to `threads` threads (0: as many as help, at most four),
    // with the same outcome on any number.
    static CompileResult<Validator> compile(const schematron_model::Schema& schema,
                                            unsigned threads = 0);

    // Runs the schema over a parsed document. Fails only for an unknown phase
    // or a phase with dynamic selection; everything else becomes an Error event.
    CompileResult<ValidationReport> validate_with(const Document& document,
                                                  const std::optional<std::string>& phase,
                                                  const DocumentSource* documents,
                                                  const RunOptions& options) const;

    // ---- steps of a run, open for tests ----
    schematron_xpath::KeyIndex build_key_index(const Document& document,
                                               ValidationReport& report) const;
    // The locations of the nodes checks fired on in one document, made once
    // per node: a node that breaks several rules gives all its findings one text.
    using FiredLocations = std::unordered_map<NodeId, tovik_common::SharedString>;
    void run_pattern_rules(const CompiledPattern& pattern, const Document& document,
                           const VarEnv& env, const schematron_xpath::KeyIndex& keys,
                           const RunOptions& options, ValidationReport& report,
                           FiredLocations& locations) const;
    BuiltMessage build_message(const CompiledParts& parts, const Document& document, NodeId node,
                               const VarEnv& env, const schematron_xpath::KeyIndex& keys,
                               ValidationReport& report) const;
    schematron_xpath::EvalContext mk_ctx(const Document& document, NodeId item, const VarEnv& env,
                                         const schematron_xpath::KeyIndex& keys) const;
    schematron_xpath::value::Result<schematron_xpath::Sequence> eval_let_value(
        const CompiledLet& let, const Document& document, NodeId item, const VarEnv& env,
        const schematron_xpath::KeyIndex& keys) const;
    void eval_lets(const std::vector<CompiledLet>& lets, const Document& document, NodeId item,
                   VarEnv& env, const schematron_xpath::KeyIndex& keys) const;
};

// A let name resolved against the static context: (namespace, local) or the
// display text of the prefix error.
std::expected<schematron_xpath::VarName, std::string> resolve_var_name(
    std::string_view name, const schematron_xpath::parser::StaticContext& context);

// Whether SCHEMATRON_MATCH_DIFF asks every run to cross-check the indexed
// matching against each rule's full selector (read once per process).
bool matcher_diff_enabled();

}  // namespace schematron_engine
