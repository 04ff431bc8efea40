// String functions. The only collation is the Unicode codepoint collation:
// texts compare byte for byte in UTF-8, which is codepoint order.

#include "dispatch.hpp"

#include <schematron_xpath/parser.hpp>

#include <array>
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

// fn:contains on two texts (code lists looked up in their hash set).
bool text_contains(const SharedText& a, std::string_view b) {
    if (a->size() >= CODE_LIST_MIN && blank_enclosed_code(b))
        return code_list(a).codes.contains(b.substr(1, b.size() - 2));
    return a->find(b) != std::string::npos;
}

// fn:substring-before on two texts.
std::string_view text_before(std::string_view a, std::string_view b) {
    if (b.empty()) return {};
    const std::size_t i = a.find(b);
    return i == std::string_view::npos ? std::string_view() : a.substr(0, i);
}

// fn:substring-after on two texts: the first itself when the second is empty.
SharedText text_after(const SharedText& a, std::string_view b) {
    if (b.empty()) return a;
    const std::size_t i = a->find(b);
    if (i == std::string::npos) return value::make_shared_text("");
    return value::make_shared_text(std::string_view(*a).substr(i + b.size()));
}

Result<Sequence> fn_contains(Call& c) {
    if (c.arity() == 2) {
        SharedText a = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)));
        SharedText b = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(1)));
        return one_bool(text_contains(a, *b));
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
        return one_str(text_before(a, b));
    });
}
Result<Sequence> fn_substring_after(Call& c) {
    TOVIK_TRY_VOID(collation_arg(c, 2));
    SharedText a = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)));
    SharedText b = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(1)));
    return one_str(text_after(a, *b));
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

namespace {

// The functions of text forms: their value is one text, or for the tests
// (contains(), starts-with(), ends-with()) one boolean.
enum class TextFn : std::uint8_t {
    None,
    NormalizeSpace,
    UpperCase,
    LowerCase,
    String,
    Concat,
    SubstringAfter,
    SubstringBefore,
    Contains,
    StartsWith,
    EndsWith,
};

bool text_arg(const ast::Expr& arg);

// Which text-form function a call is, with arguments that are all text-form
// arguments (worked out after parsing).
TextFn text_fn(const ast::Expr::Call& call) { return static_cast<TextFn>(call.text_form); }

TextFn find_text_fn(const ast::Expr::Call& call) {
    if (call.builtin == 0 || call.args.empty()) return TextFn::None;
    static const std::uint16_t NORMALIZE_SPACE = builtin_code("normalize-space", 1);
    static const std::uint16_t UPPER_CASE = builtin_code("upper-case", 1);
    static const std::uint16_t LOWER_CASE = builtin_code("lower-case", 1);
    static const std::uint16_t STRING = builtin_code("string", 1);
    static const std::uint16_t CONCAT = builtin_code("concat", 2);
    static const std::uint16_t SUBSTRING_AFTER = builtin_code("substring-after", 2);
    static const std::uint16_t SUBSTRING_BEFORE = builtin_code("substring-before", 2);
    static const std::uint16_t CONTAINS = builtin_code("contains", 2);
    static const std::uint16_t STARTS_WITH = builtin_code("starts-with", 2);
    static const std::uint16_t ENDS_WITH = builtin_code("ends-with", 2);
    const std::uint16_t b = call.builtin;
    const std::size_t n = call.args.size();
    TextFn fn = TextFn::None;
    if (n == 1) {
        if (b == NORMALIZE_SPACE) {
            fn = TextFn::NormalizeSpace;
        } else if (b == UPPER_CASE) {
            fn = TextFn::UpperCase;
        } else if (b == LOWER_CASE) {
            fn = TextFn::LowerCase;
        } else if (b == STRING) {
            fn = TextFn::String;
        }
    } else if (b == CONCAT) {
        fn = TextFn::Concat;
    } else if (n == 2) {
        if (b == SUBSTRING_AFTER) {
            fn = TextFn::SubstringAfter;
        } else if (b == SUBSTRING_BEFORE) {
            fn = TextFn::SubstringBefore;
        } else if (b == CONTAINS) {
            fn = TextFn::Contains;
        } else if (b == STARTS_WITH) {
            fn = TextFn::StartsWith;
        } else if (b == ENDS_WITH) {
            fn = TextFn::EndsWith;
        }
    }
    if (fn == TextFn::None) return fn;
    for (const ast::Expr& arg : call.args) {
        if (!text_arg(arg)) return TextFn::None;
    }
    return fn;
}

bool is_test(TextFn fn) { return fn >= TextFn::Contains; }

// A string literal, a node chain without predicates that keeps no value,
// "." or a call of a text-form function whose value is a text.
bool text_arg(const ast::Expr& arg) {
    if (arg.memo != ast::Memo::None) return false;
    if (std::holds_alternative<ast::Expr::ContextItem>(arg.node)) return true;
    if (const auto* literal = std::get_if<ast::Expr::Literal>(&arg.node)) {
        return literal->value.kind() == value::AtomicKind::String;
    }
    if (const auto* path = std::get_if<ast::Expr::Path>(&arg.node)) {
        return path->node_chain && !path->index &&
               std::get<ast::Step::Axis>(path->steps.back().step).predicates.empty();
    }
    const auto* call = std::get_if<ast::Expr::Call>(&arg.node);
    if (!call) return false;
    const TextFn fn = text_fn(*call);
    return fn != TextFn::None && !is_test(fn);
}

// An argument's value as its sequence would hold it: no item, one text, or
// several items.
struct ArgText {
    std::uint64_t count = 0;
    SharedText text;
};

// The argument as zero_or_one_string() reads it.
Result<SharedText> read_one(ArgText arg) {
    if (arg.count > 1) return std::unexpected(type_error("expected at most one item"));
    if (arg.count == 0) return value::make_shared_text("");
    return std::move(arg.text);
}

Result<SharedText> text_body(Ev& ev, const ast::Expr::Call& call, TextFn fn, const Focus& focus);

// A text-form argument as eval() gives it: its nesting level, budget step
// and value size.
Result<ArgText> text_level(Ev& ev, const ast::Expr& arg, const Focus& focus) {
    if (ev.depth + 1 > eval::MAX_DEPTH) return std::unexpected(eval::depth_error());
    if (ev.budget && !ev.budget->take_step())
        return std::unexpected(eval::budget_error(*ev.budget));
    const NodeId node = focus.item->node_id();
    ArgText out{1, nullptr};
    bool one_string = false;
    if (std::holds_alternative<ast::Expr::ContextItem>(arg.node)) {
        out.text = ev.document.string_value_shared(node);
    } else if (const auto* literal = std::get_if<ast::Expr::Literal>(&arg.node)) {
        out.text = literal->value.shared_text();
        one_string = true;
    } else if (const auto* path = std::get_if<ast::Expr::Path>(&arg.node)) {
        out.count = 0;
        NodeId first = 0;
        eval::walk_chain(ev.document, node, path->steps, [&](NodeId id) {
            if (out.count++ == 0) first = id;
            return true;
        });
        if (out.count == 1) out.text = ev.document.string_value_shared(first);
    } else {
        const auto& call = std::get<ast::Expr::Call>(arg.node);
        ++ev.depth;
        Result<SharedText> value = text_body(ev, call, text_fn(call), focus);
        --ev.depth;
        if (!value) return std::unexpected(std::move(value).error());
        out.text = std::move(*value);
        one_string = true;
    }
    std::uint64_t bytes = out.count * sizeof(XItem);
    if (one_string) bytes += out.text->size();
    if (ev.budget && !ev.budget->admits(bytes))
        return std::unexpected(eval::budget_error(*ev.budget));
    return out;
}

SharedText shared(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

// The arguments of a call, each at its level in order, then read.
template <std::size_t N>
Result<std::array<SharedText, N>> text_args(Ev& ev, const ast::Expr::Call& call,
                                            const Focus& focus) {
    std::array<ArgText, N> args;
    for (std::size_t i = 0; i < N; ++i) args[i] = TOVIK_TRY(text_level(ev, call.args[i], focus));
    std::array<SharedText, N> out;
    for (std::size_t i = 0; i < N; ++i) out[i] = TOVIK_TRY(read_one(std::move(args[i])));
    return out;
}

// The call's own work on its arguments' texts (without its own level).
Result<SharedText> text_body(Ev& ev, const ast::Expr::Call& call, TextFn fn, const Focus& focus) {
    if (fn == TextFn::Concat) {
        std::vector<ArgText> args;
        args.reserve(call.args.size());
        for (const ast::Expr& arg : call.args)
            args.push_back(TOVIK_TRY(text_level(ev, arg, focus)));
        std::string out;
        for (ArgText& arg : args) out += *TOVIK_TRY(read_one(std::move(arg)));
        return shared(std::move(out));
    }
    if (fn == TextFn::SubstringAfter || fn == TextFn::SubstringBefore) {
        const auto [a, b] = TOVIK_TRY(text_args<2>(ev, call, focus));
        if (fn == TextFn::SubstringAfter) return text_after(a, *b);
        return value::make_shared_text(text_before(*a, *b));
    }
    SharedText text = TOVIK_TRY(text_args<1>(ev, call, focus))[0];
    switch (fn) {
        case TextFn::NormalizeSpace:
            if (collapsed(*text)) return text;
            return shared(value::collapse_ws(*text));
        case TextFn::UpperCase:
            return shared(text::upper_case(*text));
        case TextFn::LowerCase:
            return shared(text::lower_case(*text));
        default:
            return text;
    }
}

bool node_focus(const Focus& focus) { return focus.item && focus.item->is_node(); }

}  // namespace

void mark_text_form(ast::Expr::Call& call) {
    call.text_form = static_cast<std::uint8_t>(find_text_fn(call));
}

std::optional<Result<SharedText>> text_call(Ev& ev, const ast::Expr::Call& call,
                                            const Focus& focus) {
    const TextFn fn = text_fn(call);
    if (fn == TextFn::None || is_test(fn) || !node_focus(focus)) return std::nullopt;
    return text_body(ev, call, fn, focus);
}

std::optional<Result<SharedText>> text_value(Ev& ev, const ast::Expr& expr, const Focus& focus) {
    if (!std::holds_alternative<ast::Expr::Call>(expr.node) || !text_arg(expr) ||
        !node_focus(focus)) {
        return std::nullopt;
    }
    auto arg = text_level(ev, expr, focus);
    if (!arg) return Result<SharedText>(std::unexpected(std::move(arg).error()));
    return Result<SharedText>(std::move(arg->text));
}

std::optional<Result<bool>> text_test(Ev& ev, const ast::Expr::Call& call, const Focus& focus) {
    const TextFn fn = text_fn(call);
    if (!is_test(fn) || !node_focus(focus)) return std::nullopt;
    auto args = text_args<2>(ev, call, focus);
    if (!args) return Result<bool>(std::unexpected(std::move(args).error()));
    const std::string& a = *(*args)[0];
    const std::string& b = *(*args)[1];
    if (fn == TextFn::StartsWith) return Result<bool>(a.starts_with(b));
    if (fn == TextFn::EndsWith) return Result<bool>(a.ends_with(b));
    return Result<bool>(text_contains((*args)[0], b));
}

std::optional<Result<value::Int128>> text_length(Ev& ev, const ast::Expr::Call& call,
                                                 const Focus& focus) {
    static const std::uint16_t STRING_LENGTH = builtin_code("string-length", 1);
    if (call.builtin != STRING_LENGTH || call.args.size() != 1 || !text_arg(call.args[0]) ||
        !node_focus(focus)) {
        return std::nullopt;
    }
    auto args = text_args<1>(ev, call, focus);
    if (!args) return Result<value::Int128>(std::unexpected(std::move(args).error()));
    return Result<value::Int128>(static_cast<value::Int128>(text::length(*(*args)[0])));
}

namespace {

// The call a path of child, attribute and self steps without predicates ends
// in, when it is a text-form call and the path keeps no value; else none.
const ast::Expr* path_text_call(const ast::Expr::Path& path, const ast::Expr& expr) {
    if (path.start || path.index || expr.memo != ast::Memo::None || path.steps.size() < 2) {
        return nullptr;
    }
    const auto* last = std::get_if<ast::Step::Filter>(&path.steps.back().step);
    if (!last || !last->predicates.empty() ||
        !std::holds_alternative<ast::Expr::Call>(last->primary->node) ||
        !text_arg(*last->primary)) {
        return nullptr;
    }
    for (std::size_t i = 0; i + 1 < path.steps.size(); ++i) {
        const auto* axis = std::get_if<ast::Step::Axis>(&path.steps[i].step);
        if (!axis || !axis->predicates.empty() ||
            (axis->axis != ast::Axis::Child && axis->axis != ast::Axis::Attribute &&
             axis->axis != ast::Axis::Self)) {
            return nullptr;
        }
    }
    return &*last->primary;
}

// The texts of the call at each node the steps before it select.
Result<std::vector<SharedText>> texts_at_nodes(Ev& ev, const ast::Expr::Path& path,
                                               const ast::Expr& call, NodeId from) {
    // The steps before the call select step by step what the chain selects
    // depth first; the call then runs once per node, as a filter step does.
    const auto steps = std::span<const ast::Step>(path.steps).first(path.steps.size() - 1);
    std::vector<SharedText> texts;
    std::optional<Error> error;
    eval::walk_chain(ev.document, from, steps, [&](NodeId id) {
        auto text = text_level(ev, call, Focus{XItem::node(id), 1, 1});
        if (!text) {
            error = std::move(text).error();
            return false;
        }
        texts.push_back(std::move(text->text));
        return true;
    });
    if (error) return std::unexpected(std::move(*error));
    return texts;
}

}  // namespace

std::optional<Result<std::vector<SharedText>>> path_texts(Ev& ev, const ast::Expr::Path& path,
                                                          const ast::Expr& expr,
                                                          const Focus& focus) {
    const ast::Expr* call = path_text_call(path, expr);
    if (!call || !node_focus(focus)) return std::nullopt;
    return texts_at_nodes(ev, path, *call, focus.item->node_id());
}

std::optional<Result<std::vector<SharedText>>> path_texts_value(Ev& ev, const ast::Expr& expr,
                                                                const Focus& focus) {
    using Out = Result<std::vector<SharedText>>;
    const auto* path = std::get_if<ast::Expr::Path>(&expr.node);
    const ast::Expr* call = path ? path_text_call(*path, expr) : nullptr;
    if (!call || !node_focus(focus)) return std::nullopt;
    // The path's own level, as eval() takes it.
    if (ev.depth + 1 > eval::MAX_DEPTH) return Out(std::unexpected(eval::depth_error()));
    if (ev.budget && !ev.budget->take_step())
        return Out(std::unexpected(eval::budget_error(*ev.budget)));
    ++ev.depth;
    Out texts = texts_at_nodes(ev, *path, *call, focus.item->node_id());
    --ev.depth;
    if (texts && ev.budget) {
        std::uint64_t bytes = texts->size() * sizeof(XItem);
        if (texts->size() == 1) bytes += texts->front()->size();
        if (!ev.budget->admits(bytes)) return Out(std::unexpected(eval::budget_error(*ev.budget)));
    }
    return texts;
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
    // A text-form code is its one text, no sequence made.
    std::optional<Result<SharedText>> code_text = text_value(ev, concat->args[1], focus);
    Result<Sequence> value = code_text ? Result<Sequence>() : ev.eval(concat->args[1], focus);
    --ev.depth;
    if (code_text && !*code_text) return std::unexpected(std::move(*code_text).error());
    if (!value) return std::unexpected(std::move(value).error());
    TOVIK_TRY_VOID(blank());
    const SharedText text =
        code_text ? std::move(**code_text) : TOVIK_TRY(zero_or_one_string(ev.document, *value));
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
