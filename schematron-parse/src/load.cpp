#include <schematron_parse/load.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_common/parallel.hpp>
#include <tovik_common/utf8.hpp>
#include <tovik_xmltree/tree.hpp>

#include <schematron_xml/decode.hpp>

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "text.hpp"

namespace schematron_parse {

namespace m = schematron_model;
namespace xt = tovik_xmltree;

namespace {

ParseError err(std::string message) { return ParseError{std::move(message)}; }

bool is_schematron_ns(std::string_view uri) {
    return uri == ISO_NAMESPACE || uri == SCH15_NAMESPACE;
}

// Include elements: sch:include, xi:include, and sch:extends with an href.
bool is_include(const xt::Node& n) {
    if (!n.is_element()) return false;
    const auto uri = n.namespace_uri();
    const auto local = n.local_name();
    if (local == "include") return uri == XINCLUDE_NAMESPACE || is_schematron_ns(uri);
    return local == "extends" && is_schematron_ns(uri) && n.attribute("href").has_value();
}

bool is_extends(const xt::Node& n) { return n.local_name() == "extends"; }

std::string join_path(std::string_view base, std::string_view path) {
    if (path.starts_with('/') || base.empty()) return std::string(path);
    if (base.ends_with('/')) return fmt::format("{}{}", base, path);
    return fmt::format("{}/{}", base, path);
}

std::string parent_dir(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

// The first element (document order) whose id, or failing that xml:id, is `fragment`.
std::optional<schematron_xml::NodeId> find_by_id(const schematron_xml::Document& doc,
                                                 std::string_view fragment) {
    for (schematron_xml::NodeId id = 0; id < doc.size(); ++id) {
        if (doc.node(id).kind != schematron_xml::NodeKind::Element) continue;
        if (doc.attribute_value(id, std::nullopt, "id") == fragment) return id;
        if (doc.attribute_value(id, schematron_xml::XML_NAMESPACE, "id") == fragment) return id;
    }
    return std::nullopt;
}

// Whether a text may hold an include element. Without a document type
// declaration no entity can bring markup, so every element name stands in the
// text as written: an include's local name right after "<" or a prefix's ":".
bool may_hold_include(std::string_view text) {
    if (text.find("<!DOCTYPE") != std::string_view::npos) return true;
    for (const std::string_view name : {std::string_view("include"), std::string_view("extends")}) {
        for (std::size_t at = text.find(name); at != std::string_view::npos;
             at = text.find(name, at + 1)) {
            if (at > 0 && (text[at - 1] == '<' || text[at - 1] == ':')) return true;
        }
    }
    return false;
}

struct Splice {
    std::size_t start;
    std::size_t end;
    std::string replacement;
};

// The replacement text of one include element.
ParseResult<std::string> include_text(const xt::Node& inc, std::string_view base_dir, int depth,
                                      const IncludeReader& reader) {
    auto href = inc.attribute("href");
    if (!href) return std::unexpected(err("include without href"));
    const auto hash = href->find('#');
    const std::string_view path = href->substr(0, hash);
    std::optional<std::string_view> fragment;
    if (hash != std::string_view::npos) fragment = href->substr(hash + 1);

    const std::string joined = join_path(base_dir, path);
    auto text = reader(joined);
    if (!text) {
        return std::unexpected(
            err(fmt::format("cannot read include {}: {}", joined, text.error())));
    }
    std::expected<schematron_xml::Document, schematron_xml::XmlError> doc =
        std::unexpected(schematron_xml::XmlError{});
    if (depth + 1 <= MAX_INCLUDE_DEPTH && !may_hold_include(*text) &&
        !schematron_xml::declares_other_encoding(*text)) {
        // Nothing to splice: resolve_includes would give back the text after
        // reading it with the same reader and options as Document::parse, so
        // the text is read once, and a failure is reported as it reports it.
        doc = schematron_xml::Document::parse(*text);
        if (!doc) return std::unexpected(err(doc.error().display()));
    } else {
        const std::string spliced =
            TOVIK_TRY(resolve_includes(*text, parent_dir(joined), depth + 1, reader));
        doc = schematron_xml::Document::parse(spliced);
        if (!doc) {
            return std::unexpected(
                err(fmt::format("XML error in include {}: {}", *href, doc.error().display())));
        }
    }
    std::optional<schematron_xml::NodeId> target;
    if (fragment) {
        target = find_by_id(*doc, *fragment);
        if (!target) {
            return std::unexpected(
                err(fmt::format("fragment '{}' not found in {}", *fragment, path)));
        }
    } else {
        target = doc->root_element();
        if (!target)
            return std::unexpected(err(fmt::format("include {} has no root element", *href)));
    }
    if (!is_extends(inc)) return serialize_with_lang(*doc, *target);
    std::string out;
    for (auto c : doc->children(*target)) {
        if (doc->node(c).kind == schematron_xml::NodeKind::Element) {
            out += serialize_with_lang(*doc, c);
        }
    }
    return out;
}

}  // namespace

ParseResult<std::string> resolve_includes(std::string_view text, std::string_view base_dir,
                                          int depth, const IncludeReader& reader,
                                          unsigned threads) {
    if (depth > MAX_INCLUDE_DEPTH) return std::unexpected(err("include nesting too deep (cycle?)"));
    xt::Options options;
    options.allow_dtd = true;
    auto tree = xt::Document::parse(text, options);
    if (!tree) return std::unexpected(err(fmt::format("XML error: {}", tree.error().message())));

    // Document order, iteratively. An include nested inside a picked include
    // is replaced together with it, so only the outer one is picked.
    std::vector<xt::Node> includes;
    std::vector<xt::Node> stack;
    if (auto root = tree->root_element()) stack.push_back(root);
    while (!stack.empty()) {
        const xt::Node n = stack.back();
        stack.pop_back();
        if (is_include(n)) {
            includes.push_back(n);
            continue;
        }
        std::vector<xt::Node> kids;
        for (xt::Node c : n.children()) {
            if (c.is_element()) kids.push_back(c);
        }
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    std::vector<Splice> splices;
    if (threads <= 1 || includes.size() < 2) {
        for (const xt::Node& n : includes) {
            const auto range = n.range();
            auto text = TOVIK_TRY(include_text(n, base_dir, depth, reader));
            splices.push_back({range.start, range.end, std::move(text)});
        }
    } else {
        // Each include read and resolved on its own; the first failure in
        // document order is the answer, as above.
        std::vector<std::optional<ParseResult<std::string>>> texts(includes.size());
        tovik_common::parallel::for_each_index(includes.size(), threads, [&](std::size_t i) {
            texts[i].emplace(include_text(includes[i], base_dir, depth, reader));
        });
        for (std::size_t i = 0; i < includes.size(); ++i) {
            if (!*texts[i]) return std::unexpected(std::move(*texts[i]).error());
            const auto range = includes[i].range();
            splices.push_back({range.start, range.end, std::move(**texts[i])});
        }
    }
    if (splices.empty()) return std::string(text);
    std::sort(splices.begin(), splices.end(),
              [](const Splice& a, const Splice& b) { return a.start > b.start; });
    std::string out(text);
    for (const Splice& s : splices) out.replace(s.start, s.end - s.start, s.replacement);
    return out;
}

std::string serialize_with_lang(const schematron_xml::Document& doc,
                                schematron_xml::NodeId element) {
    std::string out = doc.serialize_node_standalone(element);
    if (doc.attribute_value(element, schematron_xml::XML_NAMESPACE, "lang")) return out;
    auto lang = doc.lang(element);
    if (!lang) return out;
    // End of the element name: the first white space, "/" or ">" after "<".
    std::size_t pos = out.empty() ? 0 : 1;
    std::size_t insert = out.size();
    while (pos < out.size()) {
        const std::size_t at = pos;
        const char32_t c = tovik_common::utf8::next_loose(out, pos);
        if (text::is_space(c) || c == '/' || c == '>') {
            insert = at;
            break;
        }
    }
    out.insert(insert, fmt::format(" xml:lang=\"{}\"", schematron_xml::escape_attr(*lang)));
    return out;
}

// ---- parameters ----

namespace {

// Replaces the occurrences of one "$name" in `text` (see substitute).
void substitute_one(std::string& text, std::string_view needle, std::string_view value) {
    std::size_t hit = text.find(needle);
    if (hit == std::string::npos) return;
    std::string out;
    std::size_t pos = 0;
    for (; hit != std::string::npos; hit = text.find(needle, pos)) {
        const std::size_t after = hit + needle.size();
        out.append(text, pos, hit - pos);
        bool blocked = false;
        if (after < text.size()) {
            std::size_t p = after;
            const char32_t c = tovik_common::utf8::next_loose(text, p);
            blocked = text::is_alnum(c) || c == '-' || c == '.' || c == '_';
        }
        if (blocked) {
            out.append(needle);
        } else {
            out.append(value);
        }
        pos = after;
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

}  // namespace

namespace {

// Whether `c` continues a "$name": a following one blocks a replacement.
bool continues_name(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_';
    }
    return text::is_alnum(c);
}

// The parameters with their "$name" texts made once. Parameters are replaced
// one after another in their order, each in the text the earlier ones left.
// A name of valid UTF-8 made only of characters that continue a name can be
// replaced only where it is the whole run of such characters after a "$", so
// the text is looked over for those runs and only the parameters they name
// are tried; other names are tried on every text.
class Substituter {
  public:
    explicit Substituter(const Params& params) : params_(params) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            const std::string& name = params[i].first;
            needles_.push_back(fmt::format("${}", name));
            bool plain = !name.empty() && tovik_common::utf8::valid(name);
            for (std::size_t pos = 0; plain && pos < name.size();)
                plain = continues_name(tovik_common::utf8::next_loose(name, pos));
            if (plain) {
                by_name_[name].push_back(i);
            } else {
                everywhere_.push_back(i);
            }
        }
    }

    std::string operator()(std::string_view text) const {
        std::string cur(text);
        for (std::size_t i = next_due(cur, 0); i < params_.size(); i = next_due(cur, i + 1))
            substitute_one(cur, needles_[i], params_[i].second);
        return cur;
    }

    void message(m::Message& parts) const {
        for (auto& part : parts) {
            if (auto* n = std::get_if<m::NamePart>(&part.part)) {
                if (n->path) n->path = (*this)(*n->path);
            } else if (auto* v = std::get_if<m::ValueOfPart>(&part.part)) {
                v->select = (*this)(v->select);
            } else if (auto* c = std::get_if<m::CopyOfPart>(&part.part)) {
                c->select = (*this)(c->select);
            } else if (auto* e = std::get_if<m::ElementPart>(&part.part)) {
                message(e->children);
            }
        }
    }

  private:
    // The first parameter from `from` on that may replace something in
    // `text`; params_.size() when none.
    std::size_t next_due(std::string_view text, std::size_t from) const {
        std::size_t due = params_.size();
        std::size_t dollar = text.find('$');
        // A text without "$" has nothing left to replace.
        if (dollar == std::string_view::npos) return due;
        const auto later = std::lower_bound(everywhere_.begin(), everywhere_.end(), from);
        if (later != everywhere_.end()) due = *later;
        for (; dollar != std::string_view::npos; dollar = text.find('$', dollar + 1)) {
            std::size_t end = dollar + 1;
            while (end < text.size()) {
                std::size_t next = end;
                if (!continues_name(tovik_common::utf8::next_loose(text, next))) break;
                end = next;
            }
            const auto named = by_name_.find(text.substr(dollar + 1, end - dollar - 1));
            if (named == by_name_.end()) continue;
            const auto first = std::lower_bound(named->second.begin(), named->second.end(), from);
            if (first != named->second.end()) due = std::min(due, *first);
        }
        return due;
    }

    const Params& params_;
    std::vector<std::string> needles_;
    // Parameter positions by name, ascending.
    std::unordered_map<std::string_view, std::vector<std::size_t>> by_name_;
    std::vector<std::size_t> everywhere_;
};

}  // namespace

std::string substitute(std::string_view text, const Params& params) {
    return Substituter(params)(text);
}

void substitute_message(m::Message& message, const Params& params) {
    Substituter(params).message(message);
}

// ---- extends ----

namespace {

const m::Rule* find_abstract_rule(std::span<const m::Rule> rules, std::string_view id) {
    for (const m::Rule& r : rules) {
        if (r.abstract && r.id == id) return &r;
    }
    return nullptr;
}

}  // namespace

ParseResult<void> inline_extends(m::Rule& rule, const m::Pattern& pattern, const m::Schema& input,
                                 std::set<std::string>& entered) {
    std::vector<std::string> ids = std::move(rule.extends);
    rule.extends.clear();
    for (const std::string& id : ids) {
        if (!entered.insert(id).second) {
            return std::unexpected(err(fmt::format("cyclic extends of rule '{}'", id)));
        }
        const m::Rule* found = find_abstract_rule(pattern.rules, id);
        for (std::size_t i = 0; !found && i < input.patterns.size(); ++i) {
            found = find_abstract_rule(input.patterns[i].rules, id);
        }
        if (!found) found = find_abstract_rule(input.rules, id);
        if (!found)
            return std::unexpected(err(fmt::format("extends references unknown rule '{}'", id)));
        m::Rule copy = *found;
        TOVIK_TRY_VOID(inline_extends(copy, pattern, input, entered));
        rule.lets.insert(rule.lets.begin(), std::make_move_iterator(copy.lets.begin()),
                         std::make_move_iterator(copy.lets.end()));
        rule.assertions.insert(rule.assertions.begin(),
                               std::make_move_iterator(copy.assertions.begin()),
                               std::make_move_iterator(copy.assertions.end()));
    }
    return {};
}

// ---- abstract patterns ----

namespace {

// Copies the referenced diagnostics (or properties) with a counter suffix,
// substitutes in each copy and points the reference at the copy.
template <typename Entry>
void copy_refs(std::vector<std::string>& refs, const std::vector<Entry>& input,
               std::vector<Entry>& output, const Substituter& substitute, std::size_t& counter) {
    for (std::string& ref : refs) {
        auto it =
            std::find_if(input.begin(), input.end(), [&](const Entry& e) { return e.id == ref; });
        if (it == input.end()) continue;
        ++counter;
        Entry copy = *it;
        copy.id = fmt::format("{}{}{}", it->id, m::COPY_MARK, counter);
        substitute.message(copy.message);
        ref = copy.id;
        output.push_back(std::move(copy));
    }
}

ParseResult<m::Pattern> instantiate(const m::Pattern& p, const m::Schema& input, m::Schema& result,
                                    std::size_t& counter) {
    auto abs = std::find_if(input.patterns.begin(), input.patterns.end(),
                            [&](const m::Pattern& a) { return a.abstract && a.id == p.is_a; });
    if (abs == input.patterns.end()) {
        return std::unexpected(
            err(fmt::format("is-a references unknown abstract pattern '{}'", *p.is_a)));
    }
    m::Pattern q = *abs;
    q.abstract = false;
    q.is_a.reset();
    q.id = p.id;
    if (p.title) q.title = p.title;
    q.params.clear();

    Params params = p.params;
    std::stable_sort(params.begin(), params.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    const Substituter substitute(params);
    for (m::Rule& r : q.rules) {
        if (r.context) r.context = substitute(*r.context);
        for (m::Let& l : r.lets) {
            if (l.value) l.value = substitute(*l.value);
        }
        for (m::Assertion& a : r.assertions) {
            a.test = substitute(a.test);
            if (a.subject) a.subject = substitute(*a.subject);
            substitute.message(a.message);
        }
    }
    for (m::Let& l : q.lets) {
        if (l.value) l.value = substitute(*l.value);
    }
    for (m::Rule& r : q.rules) {
        for (m::Assertion& a : r.assertions) {
            copy_refs(a.diagnostics, input.diagnostics, result.diagnostics, substitute, counter);
            copy_refs(a.properties, input.properties, result.properties, substitute, counter);
        }
    }
    q.lets.insert(q.lets.end(), p.lets.begin(), p.lets.end());
    return q;
}

}  // namespace

ParseResult<m::Schema> resolve(m::Schema input) {
    // Everything but the patterns carries over; the input's patterns stay
    // untouched until the end, since instantiation and extends read them.
    std::vector<m::Pattern> patterns = std::move(input.patterns);
    m::Schema result = input;
    input.patterns = std::move(patterns);
    std::set<std::string> abstract_ids;
    for (const m::Pattern& p : input.patterns) {
        if (p.abstract && p.id) abstract_ids.insert(*p.id);
    }
    for (m::Phase& ph : result.phases) {
        std::erase_if(ph.active, [&](const std::string& a) { return abstract_ids.contains(a); });
    }
    std::size_t counter = 0;
    for (const m::Pattern& p : input.patterns) {
        if (p.abstract) continue;
        m::Pattern q = p.is_a ? TOVIK_TRY(instantiate(p, input, result, counter)) : p;
        std::vector<m::Rule> rules;
        for (m::Rule& r : q.rules) {
            if (r.abstract) continue;
            std::set<std::string> entered;
            TOVIK_TRY_VOID(inline_extends(r, q, input, entered));
            rules.push_back(std::move(r));
        }
        q.rules = std::move(rules);
        result.patterns.push_back(std::move(q));
    }
    result.rules.clear();
    return result;
}

ParseResult<m::Schema> load_str_with(std::string_view text, std::string_view base_dir,
                                     const IncludeReader& reader,
                                     std::vector<LoadDiagnostic>* dropped, unsigned threads) {
    const std::string spliced = TOVIK_TRY(resolve_includes(text, base_dir, 0, reader, threads));
    return resolve(TOVIK_TRY(parse_str(spliced, dropped)));
}

}  // namespace schematron_parse
