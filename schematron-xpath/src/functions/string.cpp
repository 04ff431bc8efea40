// String functions. The only collation is the Unicode codepoint collation:
// texts compare byte for byte in UTF-8, which is codepoint order.

#include "dispatch.hpp"

#include <schematron_xpath/parser.hpp>

#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

#include <cmath>
#include <limits>

#include "../eval/axes.hpp"
#include "text_util.hpp"

namespace schematron_xpath::functions {

namespace {

Result<Sequence> fn_concat(Call& c) {
    std::string out;
    for (std::size_t i = 0; i < c.arity(); ++i) {
        out += *TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(i)));
    }
    return one_str(out);
}

Result<Sequence> fn_string_join(Call& c) {
    std::string sep;
    if (c.arity() == 2) sep = *TOVIK_TRY(conv_str(c.doc(), c.arg(1), "fn:string-join"));
    std::string out;
    bool first = true;
    for (const Atomic& a : value::atomize(c.doc(), c.arg(0))) {
        if (!first) out += sep;
        first = false;
        out += a.to_xpath_string();
    }
    return one_str(out);
}

// XPath round() on a double: NaN, zero and infinities unchanged.
double xpath_round(double x) {
    if (std::isnan(x) || x == 0 || std::isinf(x)) return x;
    if (x >= 0 || x < -0.5) return std::floor(x + 0.5);
    return -0.0;
}

Result<Sequence> fn_substring(Call& c) {
    SharedText text = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)));
    double start = xpath_round(TOVIK_TRY(one_double(c.doc(), c.arg(1))));
    double length = std::numeric_limits<double>::infinity();
    if (c.arity() == 3) length = xpath_round(TOVIK_TRY(one_double(c.doc(), c.arg(2))));
    const double end = start + length;
    std::string out;
    double p = 1;
    const std::string& s = *text;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 1;
        auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0xF0) {
            len = 4;
        } else if (b >= 0xE0) {
            len = 3;
        } else if (b >= 0xC0) {
            len = 2;
        }
        len = std::min(len, s.size() - i);
        if (start <= p && p < end) out.append(s, i, len);
        i += len;
        p += 1;
    }
    return one_str(out);
}

Result<void> collation_arg(const Call& c, std::size_t index) {
    if (c.arity() > index) return check_collation(c.doc(), c.arg(index));
    return {};
}

template <class Test>
Result<Sequence> two_texts(Call& c, Test test) {
    TOVIK_TRY_VOID(collation_arg(c, 2));
    SharedText a = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)));
    SharedText b = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(1)));
    return test(*a, *b);
}

// contains(list, ' code ') over a long list of codes between blanks, as rule
// sets test code lists: each such list text is split once per thread into a
// hash set of its codes. Exact: when the needle is a blank, a run without
// blanks and a blank, its occurrences are the runs of the list text that have
// a blank on either side.
constexpr std::size_t CODE_LIST_MIN = 256;
constexpr std::size_t CODE_LISTS_KEPT = 64;

struct CodeList {
    SharedText text;  // keeps the texts the codes view alive
    std::unordered_set<std::string_view> codes;
};

const CodeList& code_list(const SharedText& text) {
    thread_local std::unordered_map<const std::string*, CodeList> lists;
    if (auto it = lists.find(text.get()); it != lists.end()) return it->second;
    if (lists.size() >= CODE_LISTS_KEPT) lists.clear();
    CodeList list{text, {}};
    const std::string_view s = *text;
    for (std::size_t blank = s.find(' '); blank != std::string_view::npos;) {
        const std::size_t next = s.find(' ', blank + 1);
        if (next == std::string_view::npos) break;
        if (next > blank + 1) list.codes.insert(s.substr(blank + 1, next - blank - 1));
        blank = next;
    }
    return lists.emplace(text.get(), std::move(list)).first->second;
}

bool blank_enclosed_code(std::string_view needle) {
    return needle.size() >= 3 && needle.front() == ' ' && needle.back() == ' ' &&
           needle.substr(1, needle.size() - 2).find(' ') == std::string_view::npos;
}

Result<Sequence> fn_contains(Call& c) {
    if (c.arity() == 2) {
        SharedText a = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)));
        SharedText b = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(1)));
        if (a->size() >= CODE_LIST_MIN && blank_enclosed_code(*b)) {
            return one_bool(
                code_list(a).codes.contains(std::string_view(*b).substr(1, b->size() - 2)));
        }
        return one_bool(a->find(*b) != std::string::npos);
    }
    return two_texts(c, [](std::string_view a, std::string_view b) -> Result<Sequence> {
        return one_bool(a.find(b) != std::string_view::npos);
    });
}
Result<Sequence> fn_starts_with(Call& c) {
    return two_texts(c, [](std::string_view a, std::string_view b) -> Result<Sequence> {
        return one_bool(a.starts_with(b));
    });
}
Result<Sequence> fn_ends_with(Call& c) {
    return two_texts(c, [](std::string_view a, std::string_view b) -> Result<Sequence> {
        return one_bool(a.ends_with(b));
    });
}
Result<Sequence> fn_substring_before(Call& c) {
    return two_texts(c, [](std::string_view a, std::string_view b) -> Result<Sequence> {
        if (b.empty()) return one_str("");
        std::size_t i = a.find(b);
        return one_str(i == std::string_view::npos ? std::string_view() : a.substr(0, i));
    });
}
Result<Sequence> fn_substring_after(Call& c) {
    TOVIK_TRY_VOID(collation_arg(c, 2));
    SharedText a = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)));
    SharedText b = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(1)));
    if (b->empty()) return one_str(a);
    std::size_t i = a->find(*b);
    if (i == std::string::npos) return one_str("");
    return one_str(std::string_view(*a).substr(i + b->size()));
}

Result<Sequence> fn_translate(Call& c) {
    SharedText text = TOVIK_TRY(conv_str_or_empty(c.doc(), c.arg(0), "fn:translate"));
    SharedText map = TOVIK_TRY(conv_str(c.doc(), c.arg(1), "fn:translate"));
    SharedText repl = TOVIK_TRY(conv_str(c.doc(), c.arg(2), "fn:translate"));
    std::u32string m = text::decode(*map);
    std::u32string r = text::decode(*repl);
    std::string out;
    for (char32_t ch : text::decode(*text)) {
        std::size_t i = m.find(ch);
        if (i == std::u32string::npos) {
            text::append_utf8(out, ch);
        } else if (i < r.size()) {
            text::append_utf8(out, r[i]);
        }
    }
    return one_str(out);
}

Result<Sequence> fn_upper_case(Call& c) {
    return one_str(text::upper_case(*TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)))));
}
Result<Sequence> fn_lower_case(Call& c) {
    return one_str(text::lower_case(*TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)))));
}

Result<SharedText> text_or_context(Call& c) {
    if (c.arity() == 0) return context_string(c.doc(), c.focus);
    return zero_or_one_string(c.doc(), c.arg(0));
}

// Whether collapse_ws would give the text back unchanged: no tab, CR or LF,
// no blank at either end, no two blanks in a row.
bool collapsed(std::string_view text) {
    if (text.empty()) return true;
    if (text.front() == ' ' || text.back() == ' ') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\t' || ch == '\r' || ch == '\n') return false;
        if (ch == ' ' && text[i + 1] == ' ') return false;
    }
    return true;
}

Result<Sequence> fn_normalize_space(Call& c) {
    SharedText text = TOVIK_TRY(text_or_context(c));
    // Mostly the text is normalized already: shared, not copied.
    if (collapsed(*text)) return one_str(std::move(text));
    return one_str(value::collapse_ws(*text));
}
Result<Sequence> fn_string_length(Call& c) {
    return one_int(static_cast<value::Int128>(text::length(*TOVIK_TRY(text_or_context(c)))));
}
Result<Sequence> fn_string(Call& c) { return one_str(TOVIK_TRY(text_or_context(c))); }

Result<Sequence> fn_normalize_unicode(Call& c) {
    SharedText input =
        TOVIK_TRY(conv_str_opt(c.doc(), c.arg(0), "fn:normalize-unicode")).value_or(nullptr);
    if (!input) input = value::make_shared_text("");
    std::string form = "NFC";
    if (c.arity() == 2) {
        SharedText f = TOVIK_TRY(conv_str(c.doc(), c.arg(1), "fn:normalize-unicode"));
        form = text::upper_case(tovik_common::text::trim(*f));
    }
    if (form.empty()) return one_str(input);
    auto r = text::normalize(*input, form);
    if (!r) {
        return std::unexpected(
            Error("FOCH0003", fmt::format("unsupported normalization form '{}'", form)));
    }
    return one_str(*r);
}

Result<Sequence> fn_string_to_codepoints(Call& c) {
    auto text = TOVIK_TRY(conv_str_opt(c.doc(), c.arg(0), "fn:string-to-codepoints"));
    Sequence out;
    if (!text) return out;
    for (char32_t ch : text::decode(**text)) out.push_back(XItem::atomic(Atomic::integer(ch)));
    return out;
}

bool xml_char(value::Int128 v) {
    return v == 9 || v == 10 || v == 13 || (v >= 0x20 && v <= 0xD7FF) ||
           (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
}

Result<Sequence> fn_codepoints_to_string(Call& c) {
    std::string out;
    for (const Atomic& a : value::atomize(c.doc(), c.arg(0))) {
        value::Num n = TOVIK_TRY(value::to_num(a));
        value::Int128 v = 0;
        if (n.kind() == value::Num::Kind::Integer) {
            v = n.as_integer();
        } else {
            double d = n.as_f64();
            if (std::isnan(d)) {
                v = 0;
            } else if (d >= 1.7e38) {
                v = std::numeric_limits<value::Int128>::max();
            } else if (d <= -1.7e38) {
                v = std::numeric_limits<value::Int128>::min();
            } else {
                v = static_cast<value::Int128>(std::trunc(d));
            }
        }
        if (!xml_char(v)) {
            return std::unexpected(
                Error("FOCH0001", fmt::format("invalid codepoint {}", value::format_integer(v))));
        }
        text::append_utf8(out, static_cast<char32_t>(v));
    }
    return one_str(out);
}

Result<Sequence> fn_compare(Call& c) {
    TOVIK_TRY_VOID(collation_arg(c, 2));
    auto a = TOVIK_TRY(conv_str_opt(c.doc(), c.arg(0), "fn:compare"));
    auto b = TOVIK_TRY(conv_str_opt(c.doc(), c.arg(1), "fn:compare"));
    if (!a || !b) return Sequence{};
    int r = (*a)->compare(**b);
    return one_int(r < 0 ? -1 : (r > 0 ? 1 : 0));
}

Result<Sequence> fn_codepoint_equal(Call& c) {
    auto a = TOVIK_TRY(conv_str_opt(c.doc(), c.arg(0), "fn:codepoint-equal"));
    auto b = TOVIK_TRY(conv_str_opt(c.doc(), c.arg(1), "fn:codepoint-equal"));
    if (!a || !b) return Sequence{};
    return one_bool(**a == **b);
}

Result<Sequence> fn_contains_token(Call& c) {
    TOVIK_TRY_VOID(collation_arg(c, 2));
    auto inputs = TOVIK_TRY(conv_str_list(c.doc(), c.arg(0), "fn:contains-token"));
    SharedText token_text = TOVIK_TRY(conv_str(c.doc(), c.arg(1), "fn:contains-token"));
    std::string_view token = tovik_common::text::trim(*token_text);
    if (token.empty()) return one_bool(false);
    auto is_sep = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    for (const SharedText& in : inputs) {
        std::string_view s = *in;
        std::size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && is_sep(s[i])) ++i;
            std::size_t start = i;
            while (i < s.size() && !is_sep(s[i])) ++i;
            if (i > start && s.substr(start, i - start) == token) return one_bool(true);
        }
    }
    return one_bool(false);
}

Result<Sequence> fn_default_collation(Call&) { return one_str(CODEPOINT_COLLATION); }

constexpr Entry ENTRIES[] = {
    {"codepoint-equal", 2, 2, fn_codepoint_equal},
    {"codepoints-to-string", 1, 1, fn_codepoints_to_string},
    {"compare", 2, 3, fn_compare},
    {"concat", 2, VARIADIC, fn_concat},
    {"contains", 2, 3, fn_contains},
    {"contains-token", 2, 3, fn_contains_token},
    {"default-collation", 0, 0, fn_default_collation},
    {"ends-with", 2, 3, fn_ends_with},
    {"lower-case", 1, 1, fn_lower_case},
    {"normalize-space", 0, 1, fn_normalize_space},
    {"normalize-unicode", 1, 2, fn_normalize_unicode},
    {"starts-with", 2, 3, fn_starts_with},
    {"string", 0, 1, fn_string},
    {"string-join", 1, 2, fn_string_join},
    {"string-length", 0, 1, fn_string_length},
    {"string-to-codepoints", 1, 1, fn_string_to_codepoints},
    {"substring", 2, 3, fn_substring},
    {"substring-after", 2, 3, fn_substring_after},
    {"substring-before", 2, 3, fn_substring_before},
    {"translate", 3, 3, fn_translate},
    {"upper-case", 1, 1, fn_upper_case},
};

bool is_literal_text(const ast::Expr& expr, std::string_view text) {
    const auto* literal = std::get_if<ast::Expr::Literal>(&expr.node);
    return literal && literal->value.kind() == value::AtomicKind::String &&
           literal->value.text() == text;
}

}  // namespace

std::optional<Result<SharedText>> normalized_chain(Ev& ev, const ast::Expr::Call& call,
                                                   const Focus& focus) {
    // The cheap tests first: most calls met here are others.
    if (call.args.size() != 1 || call.builtin == 0 ||
        !std::holds_alternative<ast::Expr::Path>(call.args[0].node) ||
        std::string_view(call.name.local) != "normalize-space" ||
        (call.name.ns && *call.name.ns != parser::FN_NAMESPACE)) {
        return std::nullopt;
    }
    const ast::Expr::Path* chain = eval::plain_chain(call.args[0], focus);
    if (!chain) return std::nullopt;
    // The argument's nesting level, budget step and value size as if its
    // sequence were built.
    if (ev.depth + 1 > eval::MAX_DEPTH)
        return Result<SharedText>(std::unexpected(eval::depth_error()));
    if (ev.budget && !ev.budget->take_step())
        return Result<SharedText>(std::unexpected(eval::budget_error(*ev.budget)));
    std::uint64_t count = 0;
    NodeId node = 0;
    eval::walk_chain(ev.document, focus.item->node_id(), chain->steps, [&](NodeId id) {
        if (count++ == 0) node = id;
        return true;
    });
    if (ev.budget && !ev.budget->admits(count * sizeof(XItem)))
        return Result<SharedText>(std::unexpected(eval::budget_error(*ev.budget)));
    if (count > 1)
        return Result<SharedText>(std::unexpected(type_error("expected at most one item")));
    SharedText text =
        count == 0 ? value::make_shared_text("") : ev.document.string_value_shared(node);
    if (collapsed(*text)) return Result<SharedText>(std::move(text));
    return Result<SharedText>(value::make_shared_text(value::collapse_ws(*text)));
}

std::optional<Result<bool>> code_list_contains(Ev& ev, const ast::Expr::Call& call,
                                               const Focus& focus) {
    if (call.args.size() != 2) return std::nullopt;
    const auto* codes = std::get_if<ast::Expr::Literal>(&call.args[0].node);
    const auto* concat = std::get_if<ast::Expr::Call>(&call.args[1].node);
    if (!codes || !concat || codes->value.kind() != value::AtomicKind::String ||
        codes->value.text().size() < CODE_LIST_MIN || concat->args.size() != 3 ||
        call.args[1].memo != ast::Memo::None || call.name.local != "contains" ||
        (call.name.ns && *call.name.ns != parser::FN_NAMESPACE) || concat->name.local != "concat" ||
        (concat->name.ns && *concat->name.ns != parser::FN_NAMESPACE) ||
        !is_literal_text(concat->args[0], " ") || !is_literal_text(concat->args[2], " ")) {
        return std::nullopt;
    }
    // The nesting levels, budget steps and value sizes of the calls as
    // written, in their order: the list, then concat with its three
    // arguments, then concat's value.
    const auto enter = [&](std::uint64_t level) -> Result<void> {
        if (ev.depth + level > eval::MAX_DEPTH) return std::unexpected(eval::depth_error());
        if (ev.budget && !ev.budget->take_step())
            return std::unexpected(eval::budget_error(*ev.budget));
        return {};
    };
    const auto admit = [&](std::size_t text_size) -> Result<void> {
        if (ev.budget && !ev.budget->admits(sizeof(XItem) + text_size))
            return std::unexpected(eval::budget_error(*ev.budget));
        return {};
    };
    auto blank = [&]() -> Result<void> {
        TOVIK_TRY_VOID(enter(2));
        return admit(1);
    };
    TOVIK_TRY_VOID(enter(1));
    TOVIK_TRY_VOID(admit(codes->value.text().size()));
    TOVIK_TRY_VOID(enter(1));
    TOVIK_TRY_VOID(blank());
    ++ev.depth;
    Result<Sequence> value = ev.eval(concat->args[1], focus);
    --ev.depth;
    if (!value) return std::unexpected(std::move(value).error());
    TOVIK_TRY_VOID(blank());
    const SharedText text = TOVIK_TRY(zero_or_one_string(ev.document, *value));
    const std::string_view code = *text;
    TOVIK_TRY_VOID(admit(code.size() + 2));
    // As fn:contains: a code without blanks is looked up among the list's
    // codes, anything else is searched for.
    if (!code.empty() && code.find(' ') == std::string_view::npos) {
        const SharedText& list = codes->value.shared_text();
        return code_list(list).codes.contains(code);
    }
    return codes->value.text().find(" " + std::string(code) + " ") != std::string_view::npos;
}

std::span<const Entry> string_entries() { return ENTRIES; }

}  // namespace schematron_xpath::functions
