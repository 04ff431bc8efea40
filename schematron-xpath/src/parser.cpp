// Recursive-descent parser over the token list, one method per grammar level,
// with one token of look-ahead past the current token. It never backtracks.

#include <schematron_xpath/parser.hpp>

#include <fmt/format.h>
#include <schematron_xml/intern.hpp>
#include <schematron_xpath/lexer.hpp>
#include <schematron_xpath/pattern.hpp>
#include <tovik_common/expected.hpp>

#include <array>
#include <utility>

namespace schematron_xpath::parser {
namespace {

using ast::Box;
using ast::Expr;
using ast::KindTest;
using ast::NodeTest;
using ast::Step;
using lexer::Tok;
using lexer::TokKind;

template <class T>
using Res = std::expected<T, value::Error>;

value::Error syntax_error(std::string message) {
    return value::Error("XPST0003", std::move(message));
}

constexpr std::array<std::pair<std::string_view, ast::Axis>, 13> AXES = {{
    {"child", ast::Axis::Child},
    {"descendant", ast::Axis::Descendant},
    {"attribute", ast::Axis::Attribute},
    {"self", ast::Axis::Self},
    {"descendant-or-self", ast::Axis::DescendantOrSelf},
    {"following-sibling", ast::Axis::FollowingSibling},
    {"following", ast::Axis::Following},
    {"parent", ast::Axis::Parent},
    {"ancestor", ast::Axis::Ancestor},
    {"preceding-sibling", ast::Axis::PrecedingSibling},
    {"preceding", ast::Axis::Preceding},
    {"ancestor-or-self", ast::Axis::AncestorOrSelf},
    {"namespace", ast::Axis::Namespace},
}};

constexpr std::array<std::string_view, 9> KIND_TEST_NAMES = {
    "node",
    "text",
    "comment",
    "element",
    "attribute",
    "document-node",
    "schema-element",
    "schema-attribute",
    "processing-instruction",
};

bool is_kind_test_name(const Tok& t) {
    if (t.kind != TokKind::Name || t.prefix) return false;
    for (auto name : KIND_TEST_NAMES) {
        if (t.text == name) return true;
    }
    return false;
}

bool can_start_step(const Tok& t) {
    switch (t.kind) {
        case TokKind::Name:
        case TokKind::NsWildcard:
        case TokKind::LocalWildcard:
        case TokKind::Star:
        case TokKind::IntLit:
        case TokKind::DecLit:
        case TokKind::DblLit:
        case TokKind::StrLit:
        case TokKind::LParen:
        case TokKind::Dot:
        case TokKind::DotDot:
        case TokKind::At:
        case TokKind::Dollar:
            return true;
        default:
            return false;
    }
}

Step descendant_or_self_step() {
    return Step{Step::Axis{
        NodeTest{NodeTest::Kind{KindTest{KindTest::AnyNode{}}}}, {}, ast::Axis::DescendantOrSelf}};
}

bool is_plain_descendant_or_self(const Step& step) {
    const auto* axis = std::get_if<Step::Axis>(&step.step);
    if (axis == nullptr || axis->axis != ast::Axis::DescendantOrSelf || !axis->predicates.empty()) {
        return false;
    }
    const auto* kind = std::get_if<NodeTest::Kind>(&axis->test.test);
    return kind != nullptr && std::holds_alternative<KindTest::AnyNode>(kind->test.kind);
}

// A child step whose predicates are all plain boolean tests of one node.
bool fusable_child_step(const Step& step) {
    const auto* axis = std::get_if<Step::Axis>(&step.step);
    if (axis == nullptr || axis->axis != ast::Axis::Child) return false;
    for (const Expr& predicate : axis->predicates) {
        if (!pattern::boolish(predicate, true) || pattern::uses_focus(predicate)) return false;
    }
    return true;
}

// "//" rewriting: descendant-or-self::node()/child::x[p] becomes
// descendant::x[p] where no predicate selects by position.
void fuse_slashslash(std::vector<Step>& steps) {
    std::vector<Step> out;
    out.reserve(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i + 1 < steps.size() && is_plain_descendant_or_self(steps[i]) &&
            fusable_child_step(steps[i + 1])) {
            Step fused = std::move(steps[i + 1]);
            std::get<Step::Axis>(fused.step).axis = ast::Axis::Descendant;
            out.push_back(std::move(fused));
            ++i;
        } else {
            out.push_back(std::move(steps[i]));
        }
    }
    steps = std::move(out);
}

template <class V>
Expr make(V variant) {
    return Expr{std::move(variant)};
}

class Parser {
  public:
    Parser(std::vector<Tok> tokens, const StaticContext& context)
        : toks_(std::move(tokens)), ctx_(context) {}

    Res<Expr> parse_all() {
        Expr expr = TOVIK_TRY(parse_expr());
        if (cur().kind != TokKind::Eof) {
            return std::unexpected(expected_error(TokKind::Eof));
        }
        return expr;
    }

  private:
    // ---- token cursor ----
    const Tok& cur() const { return toks_[pos_]; }
    const Tok& peek() const { return pos_ + 1 < toks_.size() ? toks_[pos_ + 1] : toks_.back(); }
    Tok next() {
        Tok t = toks_[pos_];
        if (pos_ + 1 < toks_.size()) ++pos_;
        return t;
    }
    void advance() {
        if (pos_ + 1 < toks_.size()) ++pos_;
    }
    value::Error expected_error(TokKind kind) const {
        return syntax_error(
            fmt::format("expected {}, found {}", lexer::kind_name(kind), cur().display()));
    }
    Res<void> expect(TokKind kind) {
        if (cur().kind != kind) return std::unexpected(expected_error(kind));
        advance();
        return {};
    }
    bool eat_name(std::string_view keyword) {
        if (!cur().is_keyword(keyword)) return false;
        advance();
        return true;
    }
    Res<std::string> resolve(std::string_view prefix) const { return ctx_.resolve_prefix(prefix); }

    // Guards the recursion depth of nested expressions.
    struct NestingGuard {
        int& depth;
        explicit NestingGuard(int& d) : depth(d) { ++depth; }
        ~NestingGuard() { --depth; }
    };
    Res<void> count_chained_operator() {
        if (++chained_ > MAX_CHAINED_OPERATORS) {
            return std::unexpected(syntax_error("expression nesting too deep"));
        }
        return {};
    }

    // ---- expression levels ----
    Res<Expr> parse_expr() {
        Expr first = TOVIK_TRY(parse_expr_single());
        if (cur().kind != TokKind::Comma) return first;
        std::vector<Expr> items;
        items.push_back(std::move(first));
        while (cur().kind == TokKind::Comma) {
            advance();
            items.push_back(TOVIK_TRY(parse_expr_single()));
        }
        return make(Expr::Sequence{std::move(items)});
    }

    Res<Expr> parse_expr_single() {
        NestingGuard guard(nesting_);
        if (nesting_ > MAX_NESTING) {
            return std::unexpected(syntax_error("expression nesting too deep"));
        }
        const Tok& t = cur();
        const Tok& after = peek();
        if (t.is_keyword("for") && after.kind == TokKind::Dollar) return parse_for();
        if ((t.is_keyword("some") || t.is_keyword("every")) && after.kind == TokKind::Dollar) {
            return parse_quantified();
        }
        if (t.is_keyword("if") && after.kind == TokKind::LParen) return parse_if();
        return parse_or();
    }

    Res<std::vector<ast::Binding>> parse_bindings(std::string_view in_message) {
        std::vector<ast::Binding> bindings;
        while (true) {
            ast::ExpandedName name = TOVIK_TRY(parse_var_name());
            if (!eat_name("in")) return std::unexpected(syntax_error(std::string(in_message)));
            Expr bound = TOVIK_TRY(parse_expr_single());
            bindings.push_back(ast::Binding{std::move(name), std::move(bound)});
            if (cur().kind != TokKind::Comma) break;
            advance();
        }
        return bindings;
    }

    Res<Expr> parse_for() {
        advance();  // "for"
        auto bindings = TOVIK_TRY(parse_bindings("expected 'in' in for expression"));
        if (!eat_name("return")) {
            return std::unexpected(syntax_error("expected 'return' in for expression"));
        }
        Expr ret = TOVIK_TRY(parse_expr_single());
        return make(Expr::For{std::move(ret), std::move(bindings)});
    }

    Res<Expr> parse_quantified() {
        bool every = next().text == "every";
        auto bindings = TOVIK_TRY(parse_bindings("expected 'in' in quantified expression"));
        if (!eat_name("satisfies")) {
            return std::unexpected(syntax_error("expected 'satisfies' in quantified expression"));
        }
        Expr satisfies = TOVIK_TRY(parse_expr_single());
        return make(Expr::Quantified{every, std::move(satisfies), std::move(bindings)});
    }

    Res<Expr> parse_if() {
        advance();  // "if"
        TOVIK_TRY_VOID(expect(TokKind::LParen));
        Expr cond = TOVIK_TRY(parse_expr());
        TOVIK_TRY_VOID(expect(TokKind::RParen));
        if (!eat_name("then")) return std::unexpected(syntax_error("expected 'then'"));
        Expr then_branch = TOVIK_TRY(parse_expr_single());
        if (!eat_name("else")) return std::unexpected(syntax_error("expected 'else'"));
        Expr else_branch = TOVIK_TRY(parse_expr_single());
        return make(Expr::If{std::move(cond), std::move(then_branch), std::move(else_branch)});
    }

    Res<Expr> parse_or() {
        Expr first = TOVIK_TRY(parse_and());
        if (!cur().is_keyword("or")) return first;
        std::vector<Expr> operands;
        operands.push_back(std::move(first));
        while (eat_name("or")) operands.push_back(TOVIK_TRY(parse_and()));
        return make(Expr::Or{std::move(operands)});
    }

    Res<Expr> parse_and() {
        Expr first = TOVIK_TRY(parse_comparison());
        if (!cur().is_keyword("and")) return first;
        std::vector<Expr> operands;
        operands.push_back(std::move(first));
        while (eat_name("and")) operands.push_back(TOVIK_TRY(parse_comparison()));
        return make(Expr::And{std::move(operands)});
    }

    Res<Expr> parse_comparison() {
        Expr left = TOVIK_TRY(parse_range());
        const Tok& t = cur();
        std::optional<value::CompOp> general;
        switch (t.kind) {
            case TokKind::Eq:
                general = value::CompOp::Eq;
                break;
            case TokKind::Neq:
                general = value::CompOp::Ne;
                break;
            case TokKind::Lt:
                general = value::CompOp::Lt;
                break;
            case TokKind::Le:
                general = value::CompOp::Le;
                break;
            case TokKind::Gt:
                general = value::CompOp::Gt;
                break;
            case TokKind::Ge:
                general = value::CompOp::Ge;
                break;
            default:
                break;
        }
        if (general) {
            advance();
            Expr right = TOVIK_TRY(parse_range());
            return make(Expr::GeneralComp{*general, std::move(left), std::move(right)});
        }
        static constexpr std::array<std::pair<std::string_view, value::CompOp>, 6> VALUE_OPS = {{
            {"eq", value::CompOp::Eq},
            {"ne", value::CompOp::Ne},
            {"lt", value::CompOp::Lt},
            {"le", value::CompOp::Le},
            {"gt", value::CompOp::Gt},
            {"ge", value::CompOp::Ge},
        }};
        for (const auto& [word, op] : VALUE_OPS) {
            if (t.is_keyword(word)) {
                advance();
                Expr right = TOVIK_TRY(parse_range());
                return make(Expr::ValueComp{op, std::move(left), std::move(right)});
            }
        }
        std::optional<ast::NodeOp> node_op;
        if (t.is_keyword("is")) node_op = ast::NodeOp::Is;
        if (t.kind == TokKind::LtLt) node_op = ast::NodeOp::Precedes;
        if (t.kind == TokKind::GtGt) node_op = ast::NodeOp::Follows;
        if (node_op) {
            advance();
            Expr right = TOVIK_TRY(parse_range());
            return make(Expr::NodeComp{*node_op, std::move(left), std::move(right)});
        }
        return left;
    }

    Res<Expr> parse_range() {
        Expr lower = TOVIK_TRY(parse_additive());
        if (!eat_name("to")) return lower;
        Expr upper = TOVIK_TRY(parse_additive());
        return make(Expr::Range{std::move(lower), std::move(upper)});
    }

    Res<Expr> parse_additive() {
        Expr left = TOVIK_TRY(parse_multiplicative());
        while (cur().kind == TokKind::Plus || cur().kind == TokKind::Minus) {
            char op = cur().kind == TokKind::Plus ? '+' : '-';
            advance();
            TOVIK_TRY_VOID(count_chained_operator());
            Expr right = TOVIK_TRY(parse_multiplicative());
            left = make(Expr::Arith{op, std::move(left), std::move(right)});
        }
        return left;
    }

    std::optional<char> multiplicative_operator() const {
        const Tok& t = cur();
        if (t.kind == TokKind::Star) return '*';
        if (t.is_keyword("div")) return 'd';
        if (t.is_keyword("idiv")) return 'i';
        if (t.is_keyword("mod")) return 'm';
        return std::nullopt;
    }

    Res<Expr> parse_multiplicative() {
        Expr left = TOVIK_TRY(parse_union());
        while (auto op = multiplicative_operator()) {
            advance();
            TOVIK_TRY_VOID(count_chained_operator());
            Expr right = TOVIK_TRY(parse_union());
            left = make(Expr::Arith{*op, std::move(left), std::move(right)});
        }
        return left;
    }

    bool at_union_operator() const {
        return cur().kind == TokKind::Pipe || cur().is_keyword("union");
    }

    Res<Expr> parse_union() {
        Expr first = TOVIK_TRY(parse_intersect_except());
        if (!at_union_operator()) return first;
        std::vector<Expr> operands;
        operands.push_back(std::move(first));
        while (at_union_operator()) {
            advance();
            operands.push_back(TOVIK_TRY(parse_intersect_except()));
        }
        return make(Expr::Union{std::move(operands)});
    }

    Res<Expr> parse_intersect_except() {
        Expr left = TOVIK_TRY(parse_instance_of());
        while (true) {
            bool intersect = cur().is_keyword("intersect");
            if (!intersect && !cur().is_keyword("except")) break;
            advance();
            TOVIK_TRY_VOID(count_chained_operator());
            Expr right = TOVIK_TRY(parse_instance_of());
            if (intersect) {
                left = make(Expr::Intersect{std::move(left), std::move(right)});
            } else {
                left = make(Expr::Except{std::move(left), std::move(right)});
            }
        }
        return left;
    }

    bool type_operator(std::string_view keyword, std::string_view second) {
        if (!cur().is_keyword(keyword) || !peek().is_keyword(second)) return false;
        advance();
        advance();
        return true;
    }

    Res<Expr> parse_instance_of() {
        int minus_count = 0;
        bool plus_seen = false;
        while (cur().kind == TokKind::Minus || cur().kind == TokKind::Plus) {
            if (cur().kind == TokKind::Minus) {
                ++minus_count;
            } else {
                plus_seen = true;
            }
            advance();
        }
        Expr operand = TOVIK_TRY(parse_path_expr());
        if (minus_count % 2 == 1) {
            operand = make(Expr::Neg{std::move(operand)});
        } else if (plus_seen) {
            operand = make(Expr::Arith{'+', make(Expr::Literal{value::Atomic::integer(0)}),
                                       std::move(operand)});
        }
        if (type_operator("cast", "as")) {
            auto [type, allow_empty] = TOVIK_TRY(parse_single_type());
            operand = make(Expr::Cast{std::move(operand), type, allow_empty});
        }
        if (type_operator("castable", "as")) {
            auto [type, allow_empty] = TOVIK_TRY(parse_single_type());
            operand = make(Expr::Castable{std::move(operand), type, allow_empty});
        }
        if (type_operator("treat", "as")) {
            ast::SeqType type = TOVIK_TRY(parse_sequence_type());
            operand = make(Expr::Treat{std::move(operand), std::move(type)});
        }
        if (type_operator("instance", "of")) {
            ast::SeqType type = TOVIK_TRY(parse_sequence_type());
            operand = make(Expr::InstanceOf{std::move(operand), std::move(type)});
        }
        return operand;
    }

    Res<ast::ExpandedName> parse_var_name() {
        TOVIK_TRY_VOID(expect(TokKind::Dollar));
        const Tok& t = cur();
        if (t.kind != TokKind::Name) {
            return std::unexpected(
                syntax_error(fmt::format("expected variable name, found {}", t.display())));
        }
        Tok name = next();
        if (!name.prefix) return ast::ExpandedName{std::nullopt, std::move(name.text)};
        std::string ns = TOVIK_TRY(resolve(*name.prefix));
        return ast::ExpandedName{std::move(ns), std::move(name.text)};
    }

    Res<Expr> parse_primary() {
        const Tok& t = cur();
        switch (t.kind) {
            case TokKind::IntLit: {
                Tok lit = next();
                return make(Expr::Literal{value::Atomic::integer(lit.int_value)});
            }
            case TokKind::DecLit: {
                Tok lit = next();
                auto dec = value::Decimal::parse(lit.text);
                if (!dec && lit.text.find_first_of("eE") != std::string::npos) {
                    dec = value::Decimal::parse(lit.text, true);
                }
                if (!dec) {
                    return std::unexpected(
                        syntax_error(fmt::format("bad decimal literal {}", lit.text)));
                }
                return make(Expr::Literal{value::Atomic::decimal(*dec)});
            }
            case TokKind::DblLit: {
                Tok lit = next();
                return make(Expr::Literal{value::Atomic::double_(lit.dbl_value)});
            }
            case TokKind::StrLit: {
                Tok lit = next();
                return make(Expr::Literal{value::Atomic::string(
                    std::make_shared<const std::string>(std::move(lit.text)))});
            }
            case TokKind::LParen: {
                advance();
                if (cur().kind == TokKind::RParen) {
                    advance();
                    return make(Expr::Sequence{});
                }
                Expr inner = TOVIK_TRY(parse_expr());
                TOVIK_TRY_VOID(expect(TokKind::RParen));
                return inner;
            }
            case TokKind::Dot:
                advance();
                return make(Expr::ContextItem{});
            case TokKind::Dollar: {
                ast::ExpandedName name = TOVIK_TRY(parse_var_name());
                return make(Expr::VarRef{std::move(name)});
            }
            case TokKind::Name:
                if (peek().kind == TokKind::LParen) return parse_call();
                break;
            default:
                break;
        }
        return std::unexpected(
            syntax_error(fmt::format("expected node test, found {}", t.display())));
    }

    Res<Expr> parse_call() {
        Tok name = next();
        std::string ns = name.prefix ? TOVIK_TRY(resolve(*name.prefix)) : std::string(FN_NAMESPACE);
        advance();  // "("
        std::vector<Expr> args;
        if (cur().kind == TokKind::RParen) {
            advance();
        } else {
            while (true) {
                args.push_back(TOVIK_TRY(parse_expr_single()));
                if (cur().kind != TokKind::Comma) break;
                advance();
            }
            TOVIK_TRY_VOID(expect(TokKind::RParen));
        }
        return make(
            Expr::Call{ast::ExpandedName{std::move(ns), std::move(name.text)}, std::move(args)});
    }

    // ---- paths and steps ----
    Res<Expr> parse_path_expr() {
        if (cur().kind == TokKind::DoubleSlash) {
            advance();
            if (!can_start_step(cur())) {
                return std::unexpected(syntax_error("'//' must be followed by a step"));
            }
            std::vector<Step> steps;
            steps.push_back(descendant_or_self_step());
            auto rest = TOVIK_TRY(parse_relative_path_steps());
            for (Step& s : rest) steps.push_back(std::move(s));
            fuse_slashslash(steps);
            return make(Expr::Path{Box<Expr>(make(Expr::Root{})), std::move(steps), nullptr, {}});
        }
        if (cur().kind == TokKind::Slash) {
            advance();
            if (!can_start_step(cur())) return make(Expr::Root{});
            auto steps = TOVIK_TRY(parse_relative_path_steps());
            return make(Expr::Path{Box<Expr>(make(Expr::Root{})), std::move(steps), nullptr, {}});
        }
        auto steps = TOVIK_TRY(parse_relative_path_steps());
        if (steps.size() == 1) {
            if (auto* filter = std::get_if<Step::Filter>(&steps.front().step)) {
                if (filter->predicates.empty()) return std::move(*filter->primary);
                return make(
                    Expr::Filter{std::move(filter->primary), std::move(filter->predicates)});
            }
        }
        return make(Expr::Path{std::nullopt, std::move(steps), nullptr, {}});
    }

    Res<std::vector<Step>> parse_relative_path_steps() {
        std::vector<Step> steps;
        steps.push_back(TOVIK_TRY(parse_step()));
        while (true) {
            if (cur().kind == TokKind::Slash) {
                advance();
            } else if (cur().kind == TokKind::DoubleSlash) {
                advance();
                steps.push_back(descendant_or_self_step());
            } else {
                break;
            }
            steps.push_back(TOVIK_TRY(parse_step()));
        }
        fuse_slashslash(steps);
        return steps;
    }

    Res<Step> axis_step(ast::Axis axis, bool attribute_flag) {
        NodeTest test = TOVIK_TRY(parse_node_test(attribute_flag));
        auto predicates = TOVIK_TRY(parse_predicates());
        return Step{Step::Axis{std::move(test), std::move(predicates), axis}};
    }

    Res<Step> filter_step() {
        Expr primary = TOVIK_TRY(parse_primary());
        auto predicates = TOVIK_TRY(parse_predicates());
        return Step{Step::Filter{std::move(primary), std::move(predicates)}};
    }

    Res<Step> parse_step() {
        const Tok& t = cur();
        const Tok& after = peek();
        switch (t.kind) {
            case TokKind::DotDot: {
                advance();
                auto predicates = TOVIK_TRY(parse_predicates());
                return Step{Step::Axis{NodeTest{NodeTest::Kind{KindTest{KindTest::AnyNode{}}}},
                                       std::move(predicates), ast::Axis::Parent}};
            }
            case TokKind::At:
                advance();
                return axis_step(ast::Axis::Attribute, true);
            case TokKind::IntLit:
            case TokKind::DecLit:
            case TokKind::DblLit:
            case TokKind::StrLit:
            case TokKind::LParen:
            case TokKind::Dot:
            case TokKind::Dollar:
                return filter_step();
            default:
                break;
        }
        if (t.kind == TokKind::Name && !t.prefix && after.kind == TokKind::ColonColon) {
            std::optional<ast::Axis> axis;
            for (const auto& [name, value] : AXES) {
                if (t.text == name) axis = value;
            }
            if (!axis) {
                return std::unexpected(syntax_error(fmt::format("unknown axis '{}'", t.text)));
            }
            advance();
            advance();
            return axis_step(*axis, *axis == ast::Axis::Attribute);
        }
        if (is_kind_test_name(t) && after.kind == TokKind::LParen) {
            NodeTest test = TOVIK_TRY(parse_node_test(false));
            auto predicates = TOVIK_TRY(parse_predicates());
            const auto& kind = std::get<NodeTest::Kind>(test.test);
            ast::Axis axis = std::holds_alternative<KindTest::Attribute>(kind.test.kind)
                                 ? ast::Axis::Attribute
                                 : ast::Axis::Child;
            return Step{Step::Axis{std::move(test), std::move(predicates), axis}};
        }
        if (t.kind == TokKind::Name && after.kind == TokKind::LParen) {
            bool reserved = !t.prefix && (t.text == "if" || t.text == "item" ||
                                          t.text == "typeswitch" || t.text == "empty-sequence");
            if (!reserved) return filter_step();
        }
        return axis_step(ast::Axis::Child, false);
    }

    Res<NodeTest> parse_node_test(bool attribute_flag) {
        const Tok& t = cur();
        if (is_kind_test_name(t) && peek().kind == TokKind::LParen) {
            Tok name = next();
            KindTest test = TOVIK_TRY(parse_kind_test(name.text));
            return NodeTest{NodeTest::Kind{std::move(test)}};
        }
        switch (t.kind) {
            case TokKind::Name: {
                Tok name = next();
                std::optional<std::string> ns;
                if (name.prefix) {
                    ns = TOVIK_TRY(resolve(*name.prefix));
                } else if (!attribute_flag) {
                    ns = ctx_.default_element_namespace;
                }
                if (ns && ns->empty()) ns.reset();
                return NodeTest{NodeTest::Name{intern(ns, name.text)}};
            }
            case TokKind::NsWildcard: {
                Tok name = next();
                std::string ns = TOVIK_TRY(resolve(name.text));
                return NodeTest{NodeTest::NsWildcard{std::move(ns)}};
            }
            case TokKind::LocalWildcard: {
                Tok name = next();
                return NodeTest{NodeTest::LocalWildcard{std::move(name.text)}};
            }
            case TokKind::Star:
                advance();
                return NodeTest{NodeTest::Any{}};
            default:
                return std::unexpected(
                    syntax_error(fmt::format("expected node test, found {}", t.display())));
        }
    }

    static std::uint32_t intern(const std::optional<std::string>& ns, std::string_view local) {
        return schematron_xml::intern::intern_name(
            ns ? std::optional<std::string_view>(*ns) : std::nullopt, local);
    }

    Res<KindTest> parse_kind_test(std::string_view name) {
        TOVIK_TRY_VOID(expect(TokKind::LParen));
        KindTest result{KindTest::AnyNode{}};
        if (name == "text") {
            result.kind = KindTest::Text{};
        } else if (name == "comment") {
            result.kind = KindTest::Comment{};
        } else if (name == "element" || name == "schema-element") {
            auto kind_name = TOVIK_TRY(parse_kind_name_arg());
            result.kind = KindTest::Element{std::move(kind_name)};
        } else if (name == "attribute" || name == "schema-attribute") {
            auto kind_name = TOVIK_TRY(parse_kind_name_arg());
            result.kind = KindTest::Attribute{std::move(kind_name)};
        } else if (name == "processing-instruction") {
            KindTest::ProcessingInstruction pi;
            if (cur().kind == TokKind::StrLit || (cur().kind == TokKind::Name && !cur().prefix)) {
                pi.target = next().text;
            }
            result.kind = std::move(pi);
        } else if (name == "document-node") {
            if ((cur().is_keyword("element") || cur().is_keyword("schema-element")) &&
                peek().kind == TokKind::LParen) {
                Tok inner = next();
                TOVIK_TRY(parse_kind_test(inner.text));  // checked, then dropped
            }
            result.kind = KindTest::Document{};
        }
        // Skip whatever else stands inside the parentheses (a type annotation,
        // a nillable "?", ...), up to the matching ")".
        int depth = 0;
        while (true) {
            switch (cur().kind) {
                case TokKind::Eof:
                    return std::unexpected(syntax_error("unterminated kind test"));
                case TokKind::LParen:
                    ++depth;
                    break;
                case TokKind::RParen:
                    if (depth == 0) {
                        advance();
                        return result;
                    }
                    --depth;
                    break;
                default:
                    break;
            }
            advance();
        }
    }

    Res<std::optional<ast::KindName>> parse_kind_name_arg() {
        if (cur().kind == TokKind::Star) {
            advance();
            return std::optional<ast::KindName>();
        }
        if (cur().kind != TokKind::Name) return std::optional<ast::KindName>();
        Tok name = next();
        std::optional<std::string> ns;
        if (name.prefix) {
            ns = TOVIK_TRY(resolve(*name.prefix));
            if (ns->empty()) ns.reset();
        }
        std::uint32_t id = intern(ns, name.text);
        return std::optional<ast::KindName>(ast::KindName{std::move(name.text), std::move(ns), id});
    }

    Res<std::vector<Expr>> parse_predicates() {
        std::vector<Expr> predicates;
        while (cur().kind == TokKind::LBracket) {
            advance();
            predicates.push_back(TOVIK_TRY(parse_expr()));
            TOVIK_TRY_VOID(expect(TokKind::RBracket));
        }
        return predicates;
    }

    // ---- types ----
    ast::SeqOccurrence parse_occurrence() {
        switch (cur().kind) {
            case TokKind::Question:
                advance();
                return ast::SeqOccurrence::ZeroOrOne;
            case TokKind::Star:
                advance();
                return ast::SeqOccurrence::ZeroOrMore;
            case TokKind::Plus:
                advance();
                return ast::SeqOccurrence::OneOrMore;
            default:
                return ast::SeqOccurrence::ExactlyOne;
        }
    }

    Res<ast::SeqType> parse_sequence_type() {
        const Tok& t = cur();
        bool paren_follows = peek().kind == TokKind::LParen;
        if (t.is_keyword("item") && paren_follows) {
            advance();
            TOVIK_TRY_VOID(expect(TokKind::LParen));
            TOVIK_TRY_VOID(expect(TokKind::RParen));
            return ast::SeqType{ast::SeqItem{ast::SeqItem::AnyItem{}}, parse_occurrence()};
        }
        if (t.is_keyword("empty-sequence") && paren_follows) {
            advance();
            TOVIK_TRY_VOID(expect(TokKind::LParen));
            TOVIK_TRY_VOID(expect(TokKind::RParen));
            return ast::SeqType{ast::SeqItem{ast::SeqItem::Empty{}},
                                ast::SeqOccurrence::ExactlyOne};
        }
        if (is_kind_test_name(t) && paren_follows) {
            Tok name = next();
            KindTest test = TOVIK_TRY(parse_kind_test(name.text));
            return ast::SeqType{ast::SeqItem{ast::SeqItem::Kind{std::move(test)}},
                                parse_occurrence()};
        }
        value::AtomicType type = TOVIK_TRY(parse_atomic_type());
        return ast::SeqType{ast::SeqItem{ast::SeqItem::Atomic{type}}, parse_occurrence()};
    }

    Res<std::pair<value::AtomicType, bool>> parse_single_type() {
        value::AtomicType type = TOVIK_TRY(parse_atomic_type());
        bool allow_empty = false;
        if (cur().kind == TokKind::Question) {
            advance();
            allow_empty = true;
        }
        return std::pair{type, allow_empty};
    }

    Res<value::AtomicType> parse_atomic_type() {
        Tok t = next();
        if (t.kind != TokKind::Name) {
            return std::unexpected(
                syntax_error(fmt::format("expected type name, found {}", t.display())));
        }
        if (t.prefix) {
            std::string ns = TOVIK_TRY(resolve(*t.prefix));
            if (ns != XS_NAMESPACE) {
                return std::unexpected(
                    syntax_error(fmt::format("unknown type namespace for '{}'", t.text)));
            }
        }
        value::AtomicType type = value::AtomicType::from_name(t.text);
        if (type.is_none()) {
            return std::unexpected(
                value::Error("XPST0051", fmt::format("unknown atomic type '{}'", t.text)));
        }
        return type;
    }

    std::vector<Tok> toks_;
    const StaticContext& ctx_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    int chained_ = 0;
};

}  // namespace

std::expected<std::string, value::Error> StaticContext::resolve_prefix(
    std::string_view prefix) const {
    if (auto it = prefixes.find(std::string(prefix)); it != prefixes.end()) return it->second;
    if (prefix == "xs" || prefix == "xsd") return std::string(XS_NAMESPACE);
    if (prefix == "fn") return std::string(FN_NAMESPACE);
    if (prefix == "xml") return std::string(XML_NAMESPACE);
    return std::unexpected(
        value::Error("XPST0081", fmt::format("unknown namespace prefix '{}'", prefix)));
}

std::expected<ast::Expr, value::Error> parse(std::string_view text, const StaticContext& context) {
    auto tokens = lexer::tokenize(text);
    if (!tokens) return std::unexpected(std::move(tokens).error());
    Parser parser(std::move(*tokens), context);
    return parser.parse_all();
}

}  // namespace schematron_xpath::parser
