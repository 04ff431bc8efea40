// The parser of XML Schema regular expressions (XML Schema Part 2, Appendix
// F): one pass from left to right that builds the automaton directly.

#include <tovik_common/fatal.hpp>
#include <tovik_common/utf8.hpp>

#include "model.hpp"
#include "tovik_xml/regexp/unicode.hpp"

namespace tovik_xml::regexp {

namespace {

using namespace detail;

constexpr std::uint32_t END_CHAR = 0x110000;
constexpr std::uint32_t MAX_DEPTH = 50;

constexpr std::string_view SINGLE_ESCAPES = "!\"#$%()*+,-./:;=>?[\\]^nrtu{|}~`@";

bool is_single_escape(std::uint32_t c) {
    return c < 128 && c != 0 && SINGLE_ESCAPES.find(static_cast<char>(c)) != std::string_view::npos;
}

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class RegexpParser {
  public:
    explicit RegexpParser(std::string_view text) : text_(text) {}

    std::expected<RegexpRef, std::vector<RegexpError>> run() {
        parse_reg_exp(true);
        if (!at_end()) error("regular expression: extra characters");
        if (!errors_.empty()) return std::unexpected(std::move(errors_));
        Graph& g = am_.graph();
        g.state(g.start).kind = STATE_START;
        g.state(g.current).kind = STATE_FINAL;
        RegexpRef r = std::move(am_).compile();
        if (!r) tovik_common::fatal("only the compact form gives up, and it needs a String atom");
        return r;
    }

  private:
    Automata am_;
    std::vector<RegexpError> errors_;
    std::optional<Atom> atom_;
    std::string_view text_;
    std::size_t pos_ = 0;
    std::int32_t neg_ = RANGE_PLAIN;
    std::uint32_t depth_ = 0;

    Graph& g() { return am_.graph(); }

    void error(std::string_view message) { errors_.push_back({std::string(message), pos_}); }
    bool ok() const { return errors_.empty(); }

    // The code point at the position, END_CHAR at the end (0 for a NUL).
    std::uint32_t current_char() const {
        if (pos_ >= text_.size()) return END_CHAR;
        std::size_t p = pos_;
        return tovik_common::utf8::next_loose(text_, p);
    }
    void next() {
        if (pos_ >= text_.size()) return;
        tovik_common::utf8::next_loose(text_, pos_);
    }
    unsigned char byte_at(std::size_t i) const {
        return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0;
    }
    bool at_end() const { return pos_ >= text_.size() || text_[pos_] == '\0'; }

    void parse_reg_exp(bool top) {
        std::uint32_t start = g().current;
        parse_branch(0);
        if (top) g().state(g().current).kind = STATE_FINAL;
        if (current_char() == '|') {
            std::uint32_t end = g().current;
            while (current_char() == '|' && ok()) {
                next();
                g().current = start;
                parse_branch(end);
            }
            if (!top) g().current = end;
        }
    }

    void parse_branch(std::uint32_t to) {
        std::uint32_t from = g().current;
        int r = parse_atom();
        if (r == 0) {
            std::uint32_t end = g().generate_epsilon_transition(from, to);
            g().current = end;
            return;
        }
        while (true) {
            if (r < 0 || !atom_) {
                error("internal: no atom generated");
                error("generate transition: atom == NULL");
                return;
            }
            parse_quantifier();
            std::uint32_t c = current_char();
            std::uint32_t target = (c == END_CHAR || c == 0 || c == ')' || c == '|') ? to : 0;
            Atom atom = std::move(*atom_);
            atom_.reset();
            from = g().generate_transitions(from, target, std::move(atom));
            if (from == 0) tovik_common::fatal("a generated transition leaves a state");
            if (!ok()) return;
            r = parse_atom();
            if (r == 0) return;
        }
    }

    // 1 an atom was made, 0 none can start here, -1 one was started but failed.
    int parse_atom() {
        std::uint32_t c = current_char();
        if (c == END_CHAR || c == 0) return 0;
        switch (c) {
            case '(': {
                next();
                if (depth_ >= MAX_DEPTH) {
                    error("regular expression atom: maximum nesting depth exceeded");
                    return -1;
                }
                std::uint32_t start0 = g().generate_epsilon_transition(g().current, 0);
                std::uint32_t start = g().generate_epsilon_transition(start0, 0);
                ++depth_;
                parse_reg_exp(false);
                --depth_;
                if (current_char() == ')') {
                    next();
                } else {
                    error("regular expression atom: expecting ')'");
                }
                Atom a;
                a.kind = ATOM_SUBREG;
                a.start = start;
                a.start0 = start0;
                a.stop = g().current;
                atom_ = std::move(a);
                return 1;
            }
            case '.':
            case '\\':
                parse_char_class_esc();
                return atom_ ? 1 : -1;
            case '[': {
                next();
                Atom a;
                a.kind = ATOM_RANGES;
                atom_ = std::move(a);
                parse_char_group();
                if (current_char() == ']') {
                    next();
                } else {
                    error("character class: ']' expected");
                }
                return 1;
            }
            case '?':
            case '*':
            case '+':
            case ')':
            case '|':
            case ']':
                return 0;
            default: {
                Atom a;
                a.kind = ATOM_CHARVAL;
                a.codepoint = c;
                atom_ = std::move(a);
                next();
                return 1;
            }
        }
    }

    // Digits of a counted quantifier; -1 when there are none or too many.
    std::int64_t parse_quant_exact() {
        std::int64_t value = 0;
        bool any = false, overflow = false;
        while (current_char() >= '0' && current_char() <= '9') {
            value = value * 10 + (current_char() - '0');
            if (value > INT_MAX_BOUND) {
                overflow = true;
                value = INT_MAX_BOUND;
            }
            any = true;
            next();
        }
        return (!any || overflow) ? -1 : value;
    }

    void parse_quantifier() {
        switch (current_char()) {
            case '?':
                next();
                atom_->quant = QUANT_OPT;
                return;
            case '*':
                next();
                atom_->quant = QUANT_MULT;
                return;
            case '+':
                next();
                atom_->quant = QUANT_PLUS;
                return;
            case '{': {
                next();
                std::int64_t min = parse_quant_exact();
                if (min < 0) {
                    error("Improper quantifier");
                    min = 0;
                }
                std::int64_t max = 0;
                if (current_char() == ',') {
                    next();
                    if (current_char() == '}') {
                        max = INT_MAX_BOUND;
                    } else {
                        max = parse_quant_exact();
                        if (max < 0) {
                            error("Improper quantifier");
                            max = 0;
                        }
                    }
                }
                if (current_char() == '}') {
                    next();
                } else {
                    error("Unterminated quantifier");
                }
                if (max == 0) max = min;
                atom_->quant = QUANT_RANGE;
                atom_->min = static_cast<std::int32_t>(min);
                atom_->max = static_cast<std::int32_t>(max);
                return;
            }
            default:
                return;
        }
    }

    bool in_group() const { return atom_ && atom_->kind == ATOM_RANGES; }

    void add_range(std::uint32_t first, std::uint32_t last) {
        if (!in_group()) return;
        Range r;
        r.kind = ATOM_CHARVAL;
        r.negated = neg_;
        r.first = first;
        r.last = last;
        atom_->ranges.push_back(std::move(r));
    }

    void add_char_class(std::uint32_t kind, std::optional<std::string> block = std::nullopt,
                        bool complement = false) {
        if (!atom_) {
            Atom a;
            a.kind = kind;
            if (block) {
                a.block_id = unicode::block_index(*block);
                a.value = std::make_shared<const std::string>(*block);
            }
            a.negated = complement;
            atom_ = std::move(a);
        } else if (in_group()) {
            Range r;
            r.kind = kind;
            r.negated = neg_;
            if (block) r.block_id = unicode::block_index(*block);
            r.block = std::move(block);
            r.complement = complement;
            atom_->ranges.push_back(std::move(r));
        }
    }

    void parse_char_class_esc() {
        if (current_char() == '.') {
            next();
            add_char_class(ATOM_ANYCHAR);
            return;
        }
        next();  // the backslash
        std::uint32_t c = current_char();
        if (is_single_escape(c)) {
            auto cp = single_char_esc();
            if (!cp) return;
            if (in_group()) {
                add_range(*cp, *cp);
            } else if (!atom_) {
                Atom a;
                a.kind = ATOM_CHARVAL;
                a.codepoint = *cp;
                atom_ = std::move(a);
            }
            return;
        }
        std::uint32_t kind = 0;
        switch (c) {
            case 's':
                kind = ATOM_ANYSPACE;
                break;
            case 'S':
                kind = ATOM_NOTSPACE;
                break;
            case 'i':
                kind = ATOM_INITNAME;
                break;
            case 'I':
                kind = ATOM_NOTINITNAME;
                break;
            case 'c':
                kind = ATOM_NAMECHAR;
                break;
            case 'C':
                kind = ATOM_NOTNAMECHAR;
                break;
            case 'd':
                kind = ATOM_DECIMAL;
                break;
            case 'D':
                kind = ATOM_NOTDECIMAL;
                break;
            case 'w':
                kind = ATOM_REALCHAR;
                break;
            case 'W':
                kind = ATOM_NOTREALCHAR;
                break;
            default:
                break;
        }
        if (kind != 0) {
            next();
            add_char_class(kind);
            return;
        }
        if (c == 'p' || c == 'P') {
            bool complement = c == 'P';
            next();
            if (current_char() != '{') {
                error("Expecting '{'");
                return;
            }
            next();
            auto prop = parse_char_prop();
            if (!prop) return;
            if (current_char() != '}') {
                error("Expecting '}'");
                return;
            }
            next();
            add_char_class(prop->first, std::move(prop->second), complement);
            return;
        }
        error("Wrong escape sequence, misuse of character '\\'");
    }

    // At the character after a backslash; the code point it stands for.
    std::optional<std::uint32_t> single_char_esc() {
        std::uint32_t c = current_char();
        switch (c) {
            case 'n':
                next();
                return 10;
            case 'r':
                next();
                return 13;
            case 't':
                next();
                return 9;
            case 'u': {
                next();
                auto unit = parse_escaped_code_unit();
                if (!unit) return std::nullopt;
                if (*unit >= 0xD800 && *unit <= 0xDBFF) {
                    if (byte_at(pos_) == '\\' && byte_at(pos_ + 1) == 'u') {
                        pos_ += 2;
                        auto low = parse_escaped_code_unit();
                        if (!low) return std::nullopt;
                        if (*low >= 0xDC00 && *low <= 0xDFFF) {
                            return 0x10000 + (*unit - 0xD800) * 1024 + (*low - 0xDC00);
                        }
                    }
                    error("Invalid low surrogate pair code unit");
                    return std::nullopt;
                }
                return *unit;
            }
            default:
                next();
                return c;
        }
    }

    std::optional<std::uint32_t> parse_escaped_code_unit() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            int h = hex_value(byte_at(pos_));
            if (h < 0 || at_end()) {
                error("Expecting hex digit");
                return std::nullopt;
            }
            value = value * 16 + static_cast<std::uint32_t>(h);
            ++pos_;
        }
        return value;
    }

    // After "\p{": (kind, block name).
    std::optional<std::pair<std::uint32_t, std::optional<std::string>>> parse_char_prop() {
        struct Major {
            char letter;
            std::uint32_t kind;
            std::string_view minors;  // second letters, kinds follow in order
        };
        static constexpr Major MAJORS[] = {
            {'L', 100, "ultmo"}, {'M', 106, "nce"},  {'N', 110, "dlo"},  {'P', 114, "cdseifo"},
            {'Z', 122, "slp"},   {'S', 126, "mcko"}, {'C', 131, "cfon"},
        };
        std::uint32_t c = current_char();
        for (const Major& m : MAJORS) {
            if (c != static_cast<std::uint32_t>(m.letter)) continue;
            next();
            std::uint32_t c2 = current_char();
            auto at = c2 < 128 ? m.minors.find(static_cast<char>(c2)) : std::string_view::npos;
            if (c2 != 0 && at != std::string_view::npos) {
                next();
                return std::pair{m.kind + 1 + static_cast<std::uint32_t>(at),
                                 std::optional<std::string>()};
            }
            return std::pair{m.kind, std::optional<std::string>()};
        }
        if (c == 'I') {
            next();
            if (current_char() != 's') {
                error("IsXXXX expected");
                return std::nullopt;
            }
            next();
            std::size_t begin = pos_;
            while (pos_ < text_.size()) {
                char ch = text_[pos_];
                bool ok_char = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                               (ch >= '0' && ch <= '9') || ch == '-';
                if (!ok_char) break;
                ++pos_;
            }
            return std::pair{ATOM_BLOCK,
                             std::optional<std::string>(text_.substr(begin, pos_ - begin))};
        }
        error("Unknown char property");
        return std::nullopt;
    }

    void parse_char_group() {
        std::int32_t saved = neg_;
        if (current_char() == '^') {
            next();
            neg_ = neg_ == RANGE_PLAIN ? RANGE_NEGATED : RANGE_PLAIN;
            parse_pos_char_group();
            neg_ = saved;
        }
        while (current_char() != ']' && !at_end() && ok()) {
            if (current_char() == '-' && byte_at(pos_ + 1) == '[') {
                pos_ += 2;
                // Subtractions nest through this function: bounded like groups.
                if (depth_ >= MAX_DEPTH) {
                    error("regular expression atom: maximum nesting depth exceeded");
                    return;
                }
                ++depth_;
                neg_ = RANGE_SUBTRACTED;
                parse_char_group();
                neg_ = saved;
                --depth_;
                if (current_char() == ']') {
                    next();
                } else {
                    error("charClassExpr: ']' expected");
                }
                break;
            }
            parse_pos_char_group();
        }
    }

    void parse_pos_char_group() {
        do {
            if (current_char() == '\\') {
                std::uint32_t e = byte_at(pos_ + 1);
                bool range = is_single_escape(e) &&
                             (e == 'u' ? byte_at(pos_ + 6) == '-' : byte_at(pos_ + 2) == '-');
                if (range) {
                    parse_char_range();
                } else {
                    parse_char_class_esc();
                }
            } else {
                parse_char_range();
            }
        } while (!at_end() && current_char() != '-' && current_char() != ']' && ok());
    }

    std::optional<std::uint32_t> range_bound() {
        if (!is_single_escape(current_char())) {
            error("Invalid escape value");
            return std::nullopt;
        }
        return single_char_esc();
    }

    void parse_char_range() {
        if (at_end()) {
            error("Expecting ']'");
            return;
        }
        std::uint32_t c = current_char();
        if (c == '[' || c == ']') {
            error("Expecting a char range");
            return;
        }
        std::uint32_t start;
        if (c == '\\') {
            next();
            auto b = range_bound();
            if (!b) return;
            start = *b;
        } else {
            if (c == '-') {
                unsigned char before = pos_ > 0 ? byte_at(pos_ - 1) : 0;
                if (before != '[' && before != '^' && byte_at(pos_ + 1) != ']') {
                    next();  // a hyphen between ranges adds nothing
                    return;
                }
            }
            start = c;
            next();
        }
        if (current_char() == '-' && byte_at(pos_ + 1) != '[' && byte_at(pos_ + 1) != ']') {
            next();
            if (at_end()) {
                error("Expecting the end of a char range");
                return;
            }
            std::uint32_t end;
            if (current_char() == '\\') {
                next();
                auto b = range_bound();
                if (!b) return;
                end = *b;
            } else {
                end = current_char();
                next();
            }
            if (end < start) {
                error("End of range is before start of range");
                return;
            }
            add_range(start, end);
        } else {
            add_range(start, start);
        }
    }
};

}  // namespace

std::expected<RegexpRef, std::vector<RegexpError>> Regexp::compile(std::string_view pattern) {
    return RegexpParser(pattern).run();
}

}  // namespace tovik_xml::regexp
