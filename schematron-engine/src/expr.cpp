// Compiling the expressions of a schema and finding the external documents
// they open.

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <tovik_common/text.hpp>
#include <tovik_common/utf8.hpp>

#include <algorithm>

#include "internal.hpp"

namespace schematron_engine::detail {

namespace value = schematron_xpath::value;

namespace {

void add_unique(std::vector<std::string>& list, std::string_view item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.emplace_back(item);
}

bool blocks_name(std::string_view text, std::size_t pos) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b == ':') return !(pos >= 2 && text.substr(pos - 2, 2) == "fn");
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return true;
    if (b == '-' || b == '.' || b == '_') return true;
    if (b > 169 && u_isUAlphabetic(b)) return true;
    return b > 177 && u_getIntPropertyValue(b, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

void skip_ws(std::string_view text, std::size_t& pos) {
    while (pos < text.size()) {
        std::size_t next = pos;
        if (!tovik_common::text::is_white_space(tovik_common::utf8::next_loose(text, next))) return;
        pos = next;
    }
}

bool take(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// At `pos` right after "doc" or "document": "(" and a quoted literal, or "("
// and a variable reference, each closed by ")".
void scan_call(std::string_view text, std::size_t pos, std::vector<std::string>* literals,
               std::vector<std::string>* variables) {
    skip_ws(text, pos);
    if (!take(text, pos, '(')) return;
    skip_ws(text, pos);
    if (pos >= text.size()) return;
    if (literals && (text[pos] == '\'' || text[pos] == '"')) {
        const char quote = text[pos++];
        const std::size_t close = text.find(quote, pos);
        if (close == std::string_view::npos || close == pos) return;
        std::size_t after = close + 1;
        skip_ws(text, after);
        if (take(text, after, ')')) add_unique(*literals, text.substr(pos, close - pos));
        return;
    }
    if (variables && take(text, pos, '$')) {
        const std::size_t start = pos;
        while (pos < text.size()) {
            std::size_t next = pos;
            const char32_t c = tovik_common::utf8::next_loose(text, next);
            const auto cp = static_cast<UChar32>(c);
            const bool alnum =
                u_isUAlphabetic(cp) || u_getIntPropertyValue(cp, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
            if (!alnum && c != '-' && c != '.' && c != '_') break;
            pos = next;
        }
        if (pos == start) return;
        const std::string_view name = text.substr(start, pos - start);
        skip_ws(text, pos);
        if (take(text, pos, ')')) add_unique(*variables, name);
    }
}

void scan(std::string_view text, std::vector<std::string>* literals,
          std::vector<std::string>* variables) {
    for (std::string_view fn : {"document", "doc"}) {
        std::size_t from = 0;
        while (true) {
            const std::size_t at = text.find(fn, from);
            if (at == std::string_view::npos) break;
            from = at + 1;
            if (at > 0 && blocks_name(text, at - 1)) continue;
            scan_call(text, at + fn.size(), literals, variables);
        }
    }
}

// The text between the quotes of a let value that is one string literal.
std::optional<std::string_view> quoted_path(std::string_view value) {
    const auto trimmed = tovik_common::text::trim(value);
    for (char q : {'\'', '"'}) {
        if (trimmed.size() >= 2 && trimmed.front() == q && trimmed.back() == q) {
            const auto inner = trimmed.substr(1, trimmed.size() - 2);
            if (inner.find(q) == std::string_view::npos) return inner;
        }
    }
    return std::nullopt;
}

}  // namespace

void scan_document_refs(std::string_view text, std::vector<std::string>& literals,
                        std::vector<std::string>& variables) {
    scan(text, &literals, nullptr);
    scan(text, nullptr, &variables);
}

CompileResult<XPath> compile_expr(CompileContext& context, std::string_view text,
                                  std::string_view place) {
    scan_document_refs(text, context.literal_refs, context.variable_refs);
    auto compiled = XPath::compile(text, context.statics);
    if (!compiled) {
        return std::unexpected(CompileError{
            std::string(place), fmt::format("{} in '{}'", compiled.error().display(), text)});
    }
    return std::move(*compiled);
}

std::vector<std::string> resolve_document_paths(const CompileContext& context,
                                                const schematron_model::Schema& schema) {
    std::vector<std::string> paths = context.literal_refs;
    std::vector<const schematron_model::Let*> lets;
    for (const auto& l : schema.lets) lets.push_back(&l);
    for (const auto& ph : schema.phases) {
        for (const auto& l : ph.lets) lets.push_back(&l);
    }
    for (const auto& p : schema.patterns) {
        for (const auto& l : p.lets) lets.push_back(&l);
        for (const auto& r : p.rules) {
            for (const auto& l : r.lets) lets.push_back(&l);
        }
    }
    for (const std::string& var : context.variable_refs) {
        for (const auto* l : lets) {
            if (l->name != var || !l->value) continue;
            if (auto path = quoted_path(*l->value)) add_unique(paths, *path);
        }
    }
    return paths;
}

std::string collapse_unicode_ws(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    bool pending_space = false;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = tovik_common::utf8::next_loose(text, pos);
        if (tovik_common::text::is_white_space(c)) {
            pending_space = !out.empty();
            continue;
        }
        if (pending_space) out.push_back(' ');
        pending_space = false;
        out.append(text, at, pos - at);
    }
    return out;
}

SharedText share(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

OptShared share(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return share(*text);
}

}  // namespace schematron_engine::detail
