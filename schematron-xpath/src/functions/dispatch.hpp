#pragma once

// The function library's frame: the dispatcher, the one registration table
// of built-in functions (each family contributes its entries), the readers of
// string arguments and the argument and context helpers every family uses.

#include <schematron_xpath/eval.hpp>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace schematron_xpath::functions {

using eval::Ev;
using eval::Focus;
using schematron_xml::Document;
using schematron_xml::NodeId;
using value::Atomic;
using value::Error;
using value::Result;
using value::SharedText;
using value::XItem;

inline constexpr std::string_view CODEPOINT_COLLATION =
    "http://www.w3.org/2005/xpath-functions/collation/codepoint";
inline constexpr std::string_view XSLT_NAMESPACE = "http://www.w3.org/1999/XSL/Transform";
inline constexpr std::string_view PRODUCT_NAME = "Tovik";

// The evaluated arguments of one call: up to three inline, so that the
// common calls allocate no list; reserve() with the count comes first. Only
// the slots in use hold a value, each the evaluation's own result, made in
// place (add() gives the new slot's error, if any).
class Args {
  public:
    Args() = default;
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    ~Args() {
        if (!big_) std::destroy_n(inline_items(), size_);
    }

    void reserve(std::size_t n) {
        big_ = n > INLINE;
        if (big_) heap_.reserve(n);
    }
    template <class Eval>
    Result<Sequence>& add(Eval&& eval) {
        if (big_) return heap_.emplace_back(eval());
        Result<Sequence>* slot = ::new (inline_items() + size_) Result<Sequence>(eval());
        ++size_;
        return *slot;
    }
    std::size_t size() const { return big_ ? heap_.size() : size_; }
    Sequence& operator[](std::size_t i) { return *data()[i]; }
    const Sequence& operator[](std::size_t i) const { return *data()[i]; }

  private:
    static constexpr std::size_t INLINE = 3;
    Result<Sequence>* inline_items() {
        return std::launder(reinterpret_cast<Result<Sequence>*>(inline_));
    }
    Result<Sequence>* data() { return big_ ? heap_.data() : inline_items(); }
    const Result<Sequence>* data() const {
        return big_ ? heap_.data()
                    : std::launder(reinterpret_cast<const Result<Sequence>*>(inline_));
    }

    alignas(Result<Sequence>) unsigned char inline_[INLINE * sizeof(Result<Sequence>)];
    std::vector<Result<Sequence>> heap_;
    std::size_t size_ = 0;
    bool big_ = false;
};

// One call of a built-in function with its evaluated arguments.
struct Call {
    Ev& ev;
    const Focus& focus;
    std::string_view name;
    Args args;

    const Document& doc() const { return ev.document; }
    std::size_t arity() const { return args.size(); }
    const Sequence& arg(std::size_t i) const { return args[i]; }
};

using Builtin = Result<Sequence> (*)(Call& call);

// One row of the registration table: a local name, the accepted argument
// counts (max VARIADIC: any count from min up) and the function.
struct Entry {
    std::string_view name;
    std::uint8_t min_arity;
    std::uint8_t max_arity;
    Builtin fn;
};
inline constexpr std::uint8_t VARIADIC = 255;

// The entries of each family.
std::span<const Entry> string_entries();
std::span<const Entry> regex_entries();
std::span<const Entry> uri_entries();
std::span<const Entry> qname_entries();
std::span<const Entry> numeric_entries();
std::span<const Entry> datetime_entries();
std::span<const Entry> format_entries();
std::span<const Entry> node_entries();
std::span<const Entry> document_entries();
std::span<const Entry> sequence_entries();

// The dispatcher: a call of the standard library, a constructor function or a
// function declared in the rule set.
Result<Sequence> call(Ev& ev, const ast::Expr::Call& call, const Focus& focus);
// Looks up once what call() would look up by name on every call (the
// builtin field of the call).
void resolve(ast::Expr::Call& call);
// The builtin field resolve() gives a call of the standard function
// namespace with this local name and argument count; 0 for none.
std::uint16_t builtin_code(std::string_view name, std::size_t arity);
// The value of a resolved call of not(), boolean(), exists(), empty(),
// true() or false(), or of a code-list test (code_list_contains), without
// making a sequence of it; none for other calls.
std::optional<Result<bool>> call_boolean(Ev& ev, const ast::Expr::Call& call, const Focus& focus);
// contains(CODES, concat(' ', X, ' ')) with a long literal list of codes,
// the test of a code list, in a boolean context: X's text looked up among
// the codes without building the concatenation; none for other calls.
std::optional<Result<bool>> code_list_contains(Ev& ev, const ast::Expr::Call& call,
                                               const Focus& focus);
// Text forms: calls of normalize-space(), upper-case(), lower-case(),
// string(), concat(), substring-after() and substring-before() whose
// arguments are string literals, node chains without predicates
// (eval::plain_chain), the context item or again such calls, evaluated from
// a node focus as one text without a sequence at any level. Every level
// takes the nesting level, budget step and value size its sequence would
// have taken, and arguments are read after all are evaluated, so results
// and errors are those of the general way.
//
// The value of a call in its text form (as the body of the call, whose own
// level the caller takes); none for another call or focus, before anything
// is taken.
std::optional<Result<SharedText>> text_call(Ev& ev, const ast::Expr::Call& call,
                                            const Focus& focus);
// A text-form call as eval() gives it (its own level included): its one
// text; none for another expression or focus.
std::optional<Result<SharedText>> text_value(Ev& ev, const ast::Expr& expr, const Focus& focus);
// The same path as eval() gives it (its own level included): the texts of
// its sequence; none for another expression or focus.
std::optional<Result<std::vector<SharedText>>> path_texts_value(Ev& ev, const ast::Expr& expr,
                                                                const Focus& focus);
// Works out once after parsing whether a call has a text form (the
// text_form field), its arguments' marks and forms already set.
void mark_text_form(ast::Expr::Call& call);
// contains(), starts-with() or ends-with() with two text-form arguments, as
// the body of the call; none for another call or focus.
std::optional<Result<bool>> text_test(Ev& ev, const ast::Expr::Call& call, const Focus& focus);
// string-length() of a text-form argument, as the body of the call; none
// for another call or focus.
std::optional<Result<value::Int128>> text_length(Ev& ev, const ast::Expr::Call& call,
                                                 const Focus& focus);
// The value of a path of child, attribute and self steps without predicates
// that ends in a text-form call ("a/b/normalize-space(c)"): the texts of the
// call at each node, in document order, as the path's sequence would hold
// them; none for another path or focus, before anything is taken. The
// path's own level is the caller's.
std::optional<Result<std::vector<SharedText>>> path_texts(Ev& ev, const ast::Expr::Path& path,
                                                          const ast::Expr& expr,
                                                          const Focus& focus);
// Whether a call of the standard function namespace with this local name and
// argument count resolves to a built-in function.
bool is_builtin(std::string_view local, std::size_t arity);
// A call of a user function with its argument expressions.
Result<Sequence> call_user(Ev& ev, const UserFunction& function, const std::vector<ast::Expr>& args,
                           const Focus& focus);

// ---- results ----
inline Sequence one(XItem item) { return Sequence(std::in_place, std::move(item)); }
inline Sequence one(Atomic value) { return Sequence(std::in_place, std::move(value)); }
inline Sequence one_bool(bool b) { return one(Atomic::boolean(b)); }
inline Sequence one_str(std::string_view text) { return one(Atomic::string(text)); }
inline Sequence one_str(SharedText text) { return one(Atomic::string(std::move(text))); }
inline Sequence one_int(value::Int128 v) { return one(Atomic::integer(v)); }
Sequence nodes_in_order(std::vector<NodeId> ids);

Error type_error(std::string message);

// ---- string readers ----
Result<SharedText> one_string(const Document& doc, const Sequence& seq);
Result<SharedText> zero_or_one_string(const Document& doc, const Sequence& seq);
Result<std::optional<SharedText>> conv_str_opt(const Document& doc, const Sequence& seq,
                                               std::string_view label);
Result<SharedText> conv_str(const Document& doc, const Sequence& seq, std::string_view label);
// conv_str_opt with none read as the empty text.
Result<SharedText> conv_str_or_empty(const Document& doc, const Sequence& seq,
                                     std::string_view label);
Result<std::vector<SharedText>> conv_str_list(const Document& doc, const Sequence& seq,
                                              std::string_view label);
Result<void> check_collation(const Document& doc, const Sequence& seq);

// ---- argument and context helpers ----
Result<NodeId> context_node(const Focus& focus);
Result<XItem> require_context(const Focus& focus);
Result<std::optional<NodeId>> node_arg_or_context(const Focus& focus, const Sequence* arg);
Result<NodeId> one_node(const Sequence& seq);
Result<std::optional<NodeId>> one_opt_node(const Sequence& seq);
Result<Atomic> one_atomic(const Document& doc, const Sequence& seq);
Result<std::optional<Atomic>> one_opt_atomic(const Document& doc, const Sequence& seq);
// The string value of the focus item (string(), string-length(), normalize-space()).
Result<SharedText> context_string(const Document& doc, const Focus& focus);

// ---- numeric helpers ----
// The only atomized value as a double (NaN for text that is no number).
Result<double> one_double(const Document& doc, const Sequence& seq);
double half_up_f64(std::int32_t precision, double x);
double half_even_f64(std::int32_t precision, double x);
// Trimmed text read as a double ("INF", "-INF", numbers, inf/infinity/nan in
// any case); NaN for anything else.
double str_to_double(std::string_view text);
// A position argument: an xs:integer or an untyped integer text.
Result<value::Int128> int_position(const Document& doc, const Sequence& seq);

// ---- dates, times and durations ----
Result<value::DateTimeParts> datetime_arg(const Atomic& a);
Result<value::DateParts> date_arg(const Atomic& a);
Result<value::TimeParts> time_arg(const Atomic& a);
Result<value::DurationVal> dur_arg(const Atomic& a);
// A double as xs:decimal by its shortest form; xs:double when it has none.
Atomic decimal_of(double d);
Result<std::string> adjust_datetime(std::int64_t year, int month, int day, int hour, int minute,
                                    double seconds, value::TimeZone tz, value::TimeZone target);

// ---- formatting ----
Result<std::string> format_number(std::string_view picture, double x);
Result<std::string> format_date_picture(std::int64_t year, int month, int day,
                                        std::string_view picture);

// ---- shared by families ----
// The location text of a node: /Q{}a[1]/Q{}b[2]/@id
std::string node_path(const Document& doc, NodeId node);
// "local-name", "name" or "namespace-uri" of a node.
std::string node_name_part(const Document& doc, NodeId node, std::string_view function);
// RFC 3986 resolution of a reference against a base; FORG0002 for bad input.
Result<std::string> resolve_uri_checked(std::string_view base, std::string_view reference);
std::optional<std::string> resolve_uri(std::string_view relative, std::string_view base);
std::string remove_dot_segments(std::string_view path);
std::optional<NodeId> lookup_doc(const std::unordered_map<std::string, NodeId>& documents,
                                 const std::optional<std::string>& base_uri, std::string_view uri);
void collect_xml_ids(const Document& doc, NodeId start, const std::vector<std::string>& wanted,
                     std::vector<NodeId>& out);
// Runs a function body's instructions with the focus, appending to `out`.
Result<void> exec_fn_instrs(Ev& ev, const FnBody& body, const Focus& focus, Sequence& out);
Result<Sequence> convert_to_type(const Document& doc, Sequence items, value::AtomicType type);
// Deep equality of two sequences (codepoint collation).
Result<bool> deep_equal(const Document& doc, const Sequence& a, const Sequence& b);
// Whether two atomic values are equal for distinct-values, index-of and deep-equal.
bool atomic_equal(const Atomic& a, const Atomic& b);

}  // namespace schematron_xpath::functions
