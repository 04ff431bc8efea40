#include <zandor_expr/parser.hpp>

#include <fmt/format.h>

#include <tovik_common/expected.hpp>

namespace zandor_expr::parser {

using ast::BinaryOp;
using ast::Expr;
using ast::ExprKind;
using lexer::Token;
using lexer::TokenKind;

namespace {

struct BinaryInfo {
    int precedence;
    BinaryOp op;
};

// Indexed by the token order EqEq ... Caret.
constexpr BinaryInfo BINARY_TABLE[] = {
    {6, BinaryOp::Eq},    {6, BinaryOp::Ne},     {6, BinaryOp::StrictEq}, {6, BinaryOp::StrictNe},
    {7, BinaryOp::Lt},    {7, BinaryOp::Le},     {7, BinaryOp::Gt},       {7, BinaryOp::Ge},
    {2, BinaryOp::And},   {1, BinaryOp::Or},     {8, BinaryOp::Add},      {8, BinaryOp::Sub},
    {9, BinaryOp::Mul},   {9, BinaryOp::Div},    {9, BinaryOp::Mod},      {5, BinaryOp::BitAnd},
    {3, BinaryOp::BitOr}, {4, BinaryOp::BitXor},
};

const BinaryInfo* binary_info(TokenKind kind) {
    const auto k = static_cast<int>(kind);
    const auto first = static_cast<int>(TokenKind::EqEq);
    const auto last = static_cast<int>(TokenKind::Caret);
    if (k == static_cast<int>(TokenKind::Arrow) || k == static_cast<int>(TokenKind::Not))
        return nullptr;
    if (k < first || k > last) return nullptr;
    return &BINARY_TABLE[k - first];
}

std::unique_ptr<Expr> boxed(Expr e) { return std::make_unique<Expr>(std::move(e)); }

Expr node_of(ExprKind kind) {
    Expr e;
    e.kind = kind;
    return e;
}

Expr with_text(ExprKind kind, std::string text) {
    Expr e = node_of(kind);
    e.text = std::move(text);
    return e;
}

}  // namespace

class Parser {
  public:
    Parser(std::vector<Token> tokens, std::string_view source)
        : tokens_(std::move(tokens)), source_(source) {}

    std::expected<Expr, SyntaxError> whole() {
        Expr e = TOVIK_TRY(expression());
        if (next_ < tokens_.size())
            return err(fmt::format("überzählige Token ab '{}'", tokens_[next_].debug()));
        return e;
    }

    std::expected<Expr, SyntaxError> expression() {
        if (kind_at(next_) == TokenKind::Ident && kind_at(next_ + 1) == TokenKind::Arrow) {
            Expr arrow = node_of(ExprKind::Arrow);
            arrow.text = tokens_[next_].text;
            next_ += 2;
            arrow.first = boxed(TOVIK_TRY(expression()));
            return arrow;
        }
        Expr condition = TOVIK_TRY(binary(0));
        if (kind_at(next_) != TokenKind::Question) return condition;
        ++next_;
        Expr if_true = TOVIK_TRY(expression());
        TOVIK_TRY_VOID(expect(Token::of(TokenKind::Colon)));
        Expr if_false = TOVIK_TRY(expression());
        Expr cond = node_of(ExprKind::Cond);
        cond.first = boxed(std::move(condition));
        cond.second = boxed(std::move(if_true));
        cond.third = boxed(std::move(if_false));
        return cond;
    }

    std::expected<Expr, SyntaxError> binary(int min_precedence) {
        Expr left = TOVIK_TRY(unary());
        while (next_ < tokens_.size()) {
            const BinaryInfo* info = binary_info(tokens_[next_].kind);
            if (info == nullptr || info->precedence < min_precedence) break;
            ++next_;
            Expr right = TOVIK_TRY(binary(info->precedence + 1));
            Expr node = node_of(ExprKind::Binary);
            node.binary_op = info->op;
            node.first = boxed(std::move(left));
            node.second = boxed(std::move(right));
            left = std::move(node);
        }
        return left;
    }

    std::expected<Expr, SyntaxError> unary() {
        while (kind_at(next_) == TokenKind::Plus) ++next_;
        const auto k = kind_at(next_);
        if (k == TokenKind::Not || k == TokenKind::Minus) {
            ++next_;
            Expr node = node_of(ExprKind::Unary);
            node.unary_op = k == TokenKind::Not ? ast::UnaryOp::Not : ast::UnaryOp::Neg;
            node.first = boxed(TOVIK_TRY(unary()));
            return node;
        }
        return postfix();
    }

    std::expected<Expr, SyntaxError> postfix() {
        Expr e = TOVIK_TRY(primary());
        while (next_ < tokens_.size()) {
            const TokenKind k = tokens_[next_].kind;
            if (k == TokenKind::LBracket) {
                ++next_;
                Expr index = TOVIK_TRY(expression());
                TOVIK_TRY_VOID(expect(Token::of(TokenKind::RBracket)));
                Expr node = node_of(ExprKind::Index);
                node.first = boxed(std::move(e));
                node.second = boxed(std::move(index));
                e = std::move(node);
            } else if (k == TokenKind::Dot) {
                ++next_;
                auto name = advance();
                if (!name || name->kind != TokenKind::Ident)
                    return err(fmt::format("Member-Name erwartet, gefunden {}",
                                           lexer::debug_optional(name)));
                Expr node = node_of(ExprKind::Member);
                node.text = std::move(name->text);
                node.first = boxed(std::move(e));
                if (kind_at(next_) == TokenKind::LParen) {
                    ++next_;
                    node.kind = ExprKind::Call;
                    if (kind_at(next_) == TokenKind::RParen) {
                        ++next_;
                    } else {
                        while (true) {
                            node.args.push_back(TOVIK_TRY(expression()));
                            auto sep = advance();
                            if (sep && sep->kind == TokenKind::Comma) continue;
                            if (sep && sep->kind == TokenKind::RParen) break;
                            return err(fmt::format("',' oder ')' erwartet, gefunden {}",
                                                   lexer::debug_optional(sep)));
                        }
                    }
                }
                e = std::move(node);
            } else {
                break;
            }
        }
        return e;
    }

    std::expected<Expr, SyntaxError> primary() {
        auto token = advance();
        if (!token)
            return err(fmt::format("Ausdruck erwartet, gefunden {}", lexer::debug_optional(token)));
        switch (token->kind) {
            case TokenKind::Int: {
                Expr e = node_of(ExprKind::Int);
                e.integer = token->integer;
                return e;
            }
            case TokenKind::Real: {
                Expr e = node_of(ExprKind::Real);
                e.real = token->real;
                return e;
            }
            case TokenKind::Str: {
                Expr e = with_text(ExprKind::Str, token->text);
                e.literal = Value::string(std::move(token->text));
                return e;
            }
            case TokenKind::Regex: {
                Expr e = with_text(ExprKind::Regex, std::move(token->text));
                e.flags = std::move(token->flags);
                return e;
            }
            case TokenKind::Ident:
                return with_text(ExprKind::Ident, std::move(token->text));
            case TokenKind::True:
            case TokenKind::False: {
                Expr e = node_of(ExprKind::Bool);
                e.boolean = token->kind == TokenKind::True;
                return e;
            }
            case TokenKind::Null:
                return node_of(ExprKind::Null);
            case TokenKind::LParen: {
                Expr inner = TOVIK_TRY(expression());
                TOVIK_TRY_VOID(expect(Token::of(TokenKind::RParen)));
                return inner;
            }
            default:
                return err(
                    fmt::format("Ausdruck erwartet, gefunden {}", lexer::debug_optional(token)));
        }
    }

    std::optional<Token> advance() {
        if (next_ >= tokens_.size()) return std::nullopt;
        return tokens_[next_++];
    }

    std::expected<void, SyntaxError> expect(const Token& token) {
        if (next_ < tokens_.size() && tokens_[next_] == token) {
            ++next_;
            return {};
        }
        std::optional<Token> found;
        if (next_ < tokens_.size()) found = tokens_[next_];
        return err(
            fmt::format("erwartet {}, gefunden {}", token.debug(), lexer::debug_optional(found)));
    }

    std::unexpected<SyntaxError> err(std::string message) const {
        return std::unexpected(lexer::err(source_, next_, std::move(message)));
    }

  private:
    std::optional<TokenKind> kind_at(std::size_t i) const {
        if (i >= tokens_.size()) return std::nullopt;
        return tokens_[i].kind;
    }

    std::vector<Token> tokens_;
    std::string_view source_;
    std::size_t next_ = 0;
};

std::expected<Expr, SyntaxError> parse(std::string_view text) {
    auto tokens = TOVIK_TRY(lexer::tokenize(text));
    return Parser(std::move(tokens), text).whole();
}

}  // namespace zandor_expr::parser
