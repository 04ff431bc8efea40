#include <zandor_parser/content.hpp>

#include <algorithm>
#include <array>
#include <unordered_map>

#include <tovik_common/fatal.hpp>
#include <tovik_common/text.hpp>

namespace zandor_parser::content {

using namespace zandor_parser::object;

namespace {

// Plausibility checks nested deeper than this take an inline image after an
// EI candidate as plausible without reading it, so that a run of images
// cannot make the search recurse without bound.
constexpr int MAX_PLAUSIBILITY_DEPTH = 4;

constexpr std::array<std::string_view, 73> STANDARD_OPERATORS = {
    "b",  "B",  "b*", "B*", "BDC", "BI",  "BMC", "BT", "BX", "c",  "cm", "cs", "CS", "d",  "d0",
    "d1", "Do", "DP", "EI", "EMC", "ET",  "EX",  "f",  "F",  "f*", "g",  "G",  "gs", "h",  "i",
    "ID", "j",  "J",  "k",  "K",   "l",   "m",   "M",  "MP", "n",  "q",  "Q",  "re", "rg", "RG",
    "ri", "s",  "S",  "sc", "SC",  "scn", "SCN", "sh", "T*", "Tc", "Td", "TD", "Tf", "Tj", "TJ",
    "TL", "Tm", "Tr", "Ts", "Tw",  "Tz",  "v",   "w",  "W",  "W*", "y",  "'",  "\""};

using tovik_common::text::is_ascii_digit;

}  // namespace

bool is_standard_operator(std::string_view name) {
    return std::find(STANDARD_OPERATORS.begin(), STANDARD_OPERATORS.end(), name) !=
           STANDARD_OPERATORS.end();
}

void ContentParser::skip_whitespace() {
    lexer::Lexer lex(data_, pos_);
    lex.skip_whitespace();
    pos_ = lex.pos;
}

std::string ContentParser::read_regular_word() {
    const std::size_t start = pos_;
    while (pos_ < data_.size() && !lexer::is_delimiter(data_[pos_])) ++pos_;
    return latin1_to_utf8(data_.subspan(start, pos_ - start));
}

std::string ContentParser::next_operator() {
    skip_whitespace();
    const std::size_t start = pos_;
    while (pos_ < data_.size()) {
        const std::uint8_t b = data_[pos_];
        if (lexer::is_whitespace(b) || b == '(' || b == '/' || b == '<' || b == '[' || b == ']' ||
            is_ascii_digit(b))
            break;
        ++pos_;
        if (b == 'd' && pos_ < data_.size() && (data_[pos_] == '0' || data_[pos_] == '1')) ++pos_;
    }
    return latin1_to_utf8(data_.subspan(start, pos_ - start));
}

std::optional<CosValue> ContentParser::value_from(lexer::Token token, lexer::Lexer& lex,
                                                  int depth) {
    if (auto i = std::get_if<lexer::TokInt>(&token))
        return CosValue(CosInt{i->value, std::move(i->source)});
    if (auto r = std::get_if<lexer::TokReal>(&token))
        return CosValue(CosReal{r->value, std::move(r->source)});
    if (auto n = std::get_if<lexer::TokName>(&token)) return CosValue(std::move(n->name));
    if (auto s = std::get_if<lexer::TokString>(&token)) return CosValue(s->string);
    if (auto k = std::get_if<lexer::TokKeyword>(&token)) {
        if (k->text == "null") return CosValue();
        if (k->text == "true") return CosValue(true);
        if (k->text == "false") return CosValue(false);
        return std::nullopt;
    }
    if (std::holds_alternative<lexer::ArrayOpen>(token)) {
        if (depth >= MAX_OPERAND_NESTING) return std::nullopt;
        CosArray items;
        while (true) {
            auto t = lex.next_token();
            if (!t || !*t) return std::nullopt;
            if (std::holds_alternative<lexer::ArrayClose>(**t)) break;
            if (!take_element()) return std::nullopt;
            auto v = value_from(std::move(**t), lex, depth + 1);
            if (!v) return std::nullopt;
            items.push_back(std::move(*v));
        }
        return make_array(std::move(items));
    }
    if (std::holds_alternative<lexer::DictOpen>(token)) {
        if (depth >= MAX_OPERAND_NESTING) return std::nullopt;
        CosDict dict;
        while (true) {
            auto t = lex.next_token();
            if (!t || !*t) return std::nullopt;
            if (std::holds_alternative<lexer::DictClose>(**t)) break;
            auto key = std::get_if<lexer::TokName>(&**t);
            if (!key || !take_element()) return std::nullopt;
            CosName name = std::move(key->name);
            auto vt = lex.next_token();
            if (!vt || !*vt) return std::nullopt;
            auto v = value_from(std::move(**vt), lex, depth + 1);
            if (!v) return std::nullopt;
            dict.entries.push_back(CosDictEntry{std::move(name), std::move(*v)});
        }
        return make_dict(std::move(dict));
    }
    return std::nullopt;
}

std::optional<CosValue> ContentParser::object_from_token(lexer::Token token) {
    lexer::Lexer lex(data_, pos_);
    lex.work = work_;
    auto v = value_from(std::move(token), lex, 0);
    pos_ = lex.pos;
    return v;
}

std::expected<std::optional<ContentToken>, ContentParser::Failure>
ContentParser::next_content_token() {
    elements_ = 0;
    skip_whitespace();
    token_start_ = pos_;
    if (pos_ >= data_.size()) return std::optional<ContentToken>{};
    const std::uint8_t c = data_[pos_];
    switch (c) {
        case ')':
        case '>':
        case ']':
        case '{':
        case '}':
            return std::optional<ContentToken>{};
        default:
            break;
    }
    if (c == '(' || c == '+' || c == '-' || c == '.' || c == '/' || c == '<' || c == '[' ||
        is_ascii_digit(c)) {
        lexer::Lexer lex(data_, pos_);
        lex.work = work_;
        auto tok = lex.next_token();
        if (!tok || !*tok) return std::unexpected(Failure{});
        pos_ = lex.pos;
        auto v = object_from_token(std::move(**tok));
        if (!v) return std::unexpected(Failure{});
        return std::optional<ContentToken>(Operand{std::move(*v)});
    }
    if (c == 'f' || c == 'n' || c == 't') {
        std::string word = read_regular_word();
        if (word == "null") return std::optional<ContentToken>(Operand{CosValue()});
        if (word == "true") return std::optional<ContentToken>(Operand{CosValue(true)});
        if (word == "false") return std::optional<ContentToken>(Operand{CosValue(false)});
        return std::optional<ContentToken>(Operator{std::move(word)});
    }
    if (c == 'B') {
        std::string word = read_regular_word();
        if (word == "BI") {
            auto image = parse_inline_image();
            if (!image) return std::unexpected(Failure{});
            return std::optional<ContentToken>(std::move(*image));
        }
        return std::optional<ContentToken>(Operator{std::move(word)});
    }
    if (c == 'I') {
        std::string word = read_regular_word();
        if (word != "ID") return std::unexpected(Failure{});
        skip_inline_image_data();
        return std::optional<ContentToken>(Operator{"ID"});
    }
    std::string op = next_operator();
    if (op.empty()) return std::optional<ContentToken>{};
    return std::optional<ContentToken>(Operator{std::move(op)});
}

std::expected<ContentToken, ContentParser::Failure> ContentParser::parse_inline_image() {
    CosDict dict;
    elements_ = 0;
    while (true) {
        skip_whitespace();
        if (pos_ >= data_.size()) return std::unexpected(Failure{});
        const std::uint8_t c = data_[pos_];
        if (c == '/') {
            lexer::Lexer lex(data_, pos_);
            lex.work = work_;
            auto key = lex.next_token();
            if (!key || !*key || !std::holds_alternative<lexer::TokName>(**key) || !take_element())
                return std::unexpected(Failure{});
            auto value_tok = lex.next_token();
            if (!value_tok || !*value_tok) return std::unexpected(Failure{});
            pos_ = lex.pos;
            auto v = object_from_token(std::move(**value_tok));
            if (!v) return std::unexpected(Failure{});
            dict.entries.push_back(
                CosDictEntry{std::move(std::get<lexer::TokName>(**key).name), std::move(*v)});
        } else if (c == 'I') {
            if (read_regular_word() != "ID") return std::unexpected(Failure{});
            break;
        } else {
            return std::unexpected(Failure{});
        }
    }
    std::optional<std::int64_t> declared;
    const CosValue* l = dict.get("L");
    if (!l) l = dict.get("Length");
    if (l && l->as_int()) declared = l->as_int()->value;

    if (pos_ < data_.size() && lexer::is_whitespace(data_[pos_])) ++pos_;
    find_image_end(pos_, declared);
    return ContentToken(InlineImage{std::make_shared<const CosDict>(std::move(dict))});
}

void ContentParser::find_image_end(std::size_t s, std::optional<std::int64_t> declared) {
    const std::size_t n = data_.size();
    if (s > n || n - s < 2) {
        pos_ = n;
        return;
    }
    for (std::size_t k = s; k + 1 < n; ++k) {
        if (data_[k] != 'E' || data_[k + 1] != 'I') continue;
        if (k + 2 < n && !lexer::is_whitespace(data_[k + 2])) continue;
        if (declared && *declared >= 0 &&
            static_cast<std::uint64_t>(k - s) + 2 < static_cast<std::uint64_t>(*declared))
            continue;
        if (plausible_token_after(k + 2)) {
            *work_ += k + 2 - s;
            pos_ = k + 2;
            return;
        }
    }
    *work_ += n - s;
    pos_ = n;
}

bool ContentParser::take_element() {
    if (elements_ >= max_elements_) {
        passed_element_limit_ = true;
        return false;
    }
    ++elements_;
    return true;
}

bool ContentParser::over_allowance() const {
    return *work_ > data_.size() * 32 + (std::size_t{16} << 20);
}

bool ContentParser::plausible_token_after(std::size_t p) {
    if (over_allowance()) return true;
    ContentParser probe(data_, p);
    probe.work_ = work_;
    probe.plausibility_depth_ = plausibility_depth_ + 1;
    if (plausibility_depth_ >= MAX_PLAUSIBILITY_DEPTH) {
        // Too deep to read another inline image: BI and ID, both standard
        // operators, count as plausible without reading their data.
        probe.skip_whitespace();
        if (probe.pos_ < data_.size() && (data_[probe.pos_] == 'B' || data_[probe.pos_] == 'I')) {
            const std::string word = probe.read_regular_word();
            if (word == "BI" || word == "ID") return true;
            return word[0] == 'B' && is_standard_operator(word);
        }
    }
    auto tok = probe.next_content_token();
    if (!tok) return false;
    if (!*tok) return true;
    if (auto op = std::get_if<Operator>(&**tok)) return is_standard_operator(op->name);
    return true;
}

void ContentParser::skip_inline_image_data() {
    if (pos_ < data_.size() && lexer::is_whitespace(data_[pos_])) ++pos_;
    find_image_end(pos_, std::nullopt);
}

std::vector<ContentToken> parse_content(ByteView data) {
    std::vector<ContentToken> tokens;
    ContentParser parser(data);
    while (true) {
        auto tok = parser.next_content_token();
        if (!tok) return {};
        if (!*tok) return tokens;
        tokens.push_back(std::move(**tok));
    }
}

namespace {

bool tokenizes(ByteView data) {
    ContentParser parser(data);
    while (true) {
        auto tok = parser.next_content_token();
        if (!tok) return false;
        if (!*tok) return true;
    }
}

}  // namespace

ContentTokens::ContentTokens(ByteView data)
    : data_(data), tokenizes_(tokenizes(data)), done_(!tokenizes_) {
    parser_.emplace(data_);
}

void ContentTokens::restart() {
    parser_.emplace(data_);
    done_ = !tokenizes_;
}

std::optional<ContentToken> ContentTokens::next() {
    if (done_) return std::nullopt;
    auto tok = parser_->next_content_token();
    if (!tok || !*tok) {
        done_ = true;
        return std::nullopt;
    }
    return std::move(**tok);
}

namespace {

// An element an array operand read again from its place may hold: one the
// lexer gives as a single token.
bool flat_element(const CosValue& v) {
    return v.as_int() || v.as_real() || v.as_string() || v.as_name();
}

}  // namespace

ContentTape ContentTape::read(ByteView data, std::size_t max_tokens,
                              std::size_t max_operator_tokens) {
    ContentTape tape;
    tape.data_ = data;
    // Tokens take two bytes at the least but for a few adjacent delimiters:
    // room for that many grows no further for almost any content, and the
    // pages of it never written are never made resident.
    // Room for more tokens than the limit, or beyond 16 Mi tokens, is not
    // reserved up front.
    tape.slots_.reserve(
        std::min({data.size() / 2 + 1, max_tokens == SIZE_MAX ? max_tokens : max_tokens + 1,
                  std::size_t{1} << 24}));
    std::unordered_map<std::string, std::uint32_t> interned;
    ContentParser parser(data);
    // No one operand may weigh more than all the operands of an operator.
    if (max_operator_tokens != SIZE_MAX) parser.limit_operand_elements(max_operator_tokens);
    // Where the operands of the operator being read begin, and their weight.
    std::size_t operands_start = 0;
    std::size_t operand_weight = 0;
    auto other = [&](ContentToken token, std::uint64_t weight) {
        Slot slot{Kind::Other, 0, static_cast<std::uint32_t>(tape.others_.size()), {}};
        slot.number.weight = weight;
        tape.slots_.push_back(slot);
        tape.others_.push_back(std::move(token));
    };
    // A number is kept by its place when its source text is the bytes just
    // read, as it is for every number the lexer reads.
    auto number_slot = [&](Kind kind, const std::string& source, Slot& slot) {
        const std::size_t end = parser.pos();
        if (source.size() > UINT16_MAX || end < source.size() || end > UINT32_MAX) return false;
        const std::size_t start = end - source.size();
        if (!std::equal(source.begin(), source.end(),
                        data.begin() + static_cast<std::ptrdiff_t>(start),
                        [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; }))
            return false;
        slot.kind = kind;
        slot.length = static_cast<std::uint16_t>(source.size());
        slot.index = static_cast<std::uint32_t>(start);
        return true;
    };
    // A hostile operator: the tokens before its operands stand.
    auto end_before_operator = [&] {
        tape.passed_operator_limit_ = true;
        tape.slots_.resize(operands_start);
        tape.tokens_ -= std::min(operand_weight, tape.tokens_);
        return tape;
    };
    while (true) {
        auto tok = parser.next_content_token();
        if (!tok && parser.passed_element_limit()) return end_before_operator();
        if (!tok || !*tok) {
            if (!tok) {
                tape.slots_.clear();
                tape.names_.clear();
                tape.strings_ = 0;
                tape.array_places_ = 0;
                tape.others_.clear();
                tape.operators_ = 0;
                tape.tokens_ = 0;
            }
            return tape;
        }
        ContentToken& token = **tok;
        const bool is_operand = std::holds_alternative<Operand>(token);
        const bool carries = is_operand || std::holds_alternative<InlineImage>(token);
        const std::size_t weight = 1 + (carries ? parser.operand_elements() : 0);
        if (is_operand && weight > max_operator_tokens - operand_weight)
            return end_before_operator();
        if (weight > max_tokens - std::min(tape.tokens_, max_tokens)) {
            tape.passed_limit_ = true;
            tape.tokens_ = max_tokens;
            tape.slots_ = {};
            tape.names_ = {};
            tape.strings_ = 0;
            tape.array_places_ = 0;
            tape.others_ = {};
            return tape;
        }
        tape.tokens_ += weight;
        if (is_operand) {
            operand_weight += weight;
        } else {
            ++tape.operators_;
            operands_start = tape.slots_.size() + 1;
            operand_weight = 0;
        }
        if (auto* op = std::get_if<Operator>(&token)) {
            auto [it, added] =
                interned.try_emplace(op->name, static_cast<std::uint32_t>(tape.names_.size()));
            if (added) tape.names_.push_back(op->name);
            tape.slots_.push_back(Slot{Kind::Operator, 0, it->second, {}});
            continue;
        }
        if (auto* operand = std::get_if<Operand>(&token)) {
            Slot slot{};
            if (const CosInt* i = operand->value.as_int()) {
                slot.number.i = i->value;
                if (number_slot(Kind::Int, i->source, slot)) {
                    tape.slots_.push_back(slot);
                    continue;
                }
            } else if (const CosReal* r = operand->value.as_real()) {
                slot.number.r = r->value;
                if (number_slot(Kind::Real, r->source, slot)) {
                    tape.slots_.push_back(slot);
                    continue;
                }
            } else if (operand->value.as_string() || operand->value.as_name()) {
                // Read again from its place: the lexer makes the same value of the same bytes.
                const std::size_t start = parser.token_start();
                const std::size_t length = parser.pos() - start;
                if (length <= UINT16_MAX && parser.pos() <= UINT32_MAX) {
                    const bool string = operand->value.as_string() != nullptr;
                    slot.kind = string ? Kind::String : Kind::Name;
                    slot.length = static_cast<std::uint16_t>(length);
                    slot.index = static_cast<std::uint32_t>(start);
                    if (string) slot.number.string = tape.strings_++;
                    tape.slots_.push_back(slot);
                    continue;
                }
            } else if (const CosArray* array = operand->value.as_array();
                       array && std::ranges::all_of(*array, flat_element)) {
                const std::size_t start = parser.token_start();
                const std::size_t length = parser.pos() - start;
                const std::size_t places = 1 + array->size();
                if (length <= UINT16_MAX && parser.pos() <= UINT32_MAX &&
                    tape.array_places_ + places <= UINT32_MAX) {
                    slot.kind = Kind::Array;
                    slot.length = static_cast<std::uint16_t>(length);
                    slot.index = static_cast<std::uint32_t>(start);
                    slot.number.array.place = static_cast<std::uint32_t>(tape.array_places_);
                    slot.number.array.elements = static_cast<std::uint32_t>(array->size());
                    tape.array_places_ += places;
                    tape.slots_.push_back(slot);
                    continue;
                }
            }
        }
        other(std::move(token), weight);
    }
}

std::size_t ContentTape::Reader::weight() const {
    if (next_ == 0 || next_ > tape_->slots_.size()) return 0;
    const Slot& slot = tape_->slots_[next_ - 1];
    if (slot.kind == Kind::Array) return 1 + static_cast<std::size_t>(slot.number.array.elements);
    return slot.kind == Kind::Other ? static_cast<std::size_t>(slot.number.weight) : 1;
}

std::optional<std::size_t> ContentTape::Reader::array_place() const {
    if (next_ == 0 || next_ > tape_->slots_.size()) return std::nullopt;
    const Slot& slot = tape_->slots_[next_ - 1];
    if (slot.kind != Kind::Array) return std::nullopt;
    return static_cast<std::size_t>(slot.number.array.place);
}

std::optional<std::size_t> ContentTape::Reader::string_index() const {
    if (next_ == 0 || next_ > tape_->slots_.size()) return std::nullopt;
    const Slot& slot = tape_->slots_[next_ - 1];
    if (slot.kind != Kind::String) return std::nullopt;
    return static_cast<std::size_t>(slot.number.string);
}

std::optional<ContentTape::Token> ContentTape::Reader::next() {
    if (next_ >= tape_->slots_.size()) return std::nullopt;
    const Slot& slot = tape_->slots_[next_++];
    auto source = [&] {
        const auto* at = tape_->data_.data() + slot.index;
        return std::string(reinterpret_cast<const char*>(at), slot.length);
    };
    switch (slot.kind) {
        case Kind::Int:
            return Token(Operand{CosValue(CosInt{slot.number.i, source()})});
        case Kind::Real:
            return Token(Operand{CosValue(CosReal{slot.number.r, source()})});
        case Kind::Operator:
            return Token(OperatorName{tape_->names_[slot.index]});
        case Kind::String:
        case Kind::Name: {
            lexer::Lexer lex(tape_->data_, slot.index);
            auto token = lex.next_token();
            if (token && *token) {
                if (auto* s = std::get_if<lexer::TokString>(&**token))
                    return Token(Operand{CosValue(std::move(s->string))});
                if (auto* n = std::get_if<lexer::TokName>(&**token))
                    return Token(Operand{CosValue(std::move(n->name))});
            }
            tovik_common::fatal("ContentTape: an operand no longer reads as it did");
        }
        case Kind::Array: {
            lexer::Lexer lex(tape_->data_, slot.index);
            auto open = lex.next_token();
            if (open && *open && std::holds_alternative<lexer::ArrayOpen>(**open)) {
                CosArray items;
                items.reserve(slot.number.array.elements);
                while (true) {
                    auto t = lex.next_token();
                    if (!t || !*t) break;
                    if (std::holds_alternative<lexer::ArrayClose>(**t)) {
                        if (items.size() != slot.number.array.elements) break;
                        return Token(Operand{make_array(std::move(items))});
                    }
                    auto& token = **t;
                    if (auto* i = std::get_if<lexer::TokInt>(&token))
                        items.emplace_back(CosInt{i->value, std::move(i->source)});
                    else if (auto* r = std::get_if<lexer::TokReal>(&token))
                        items.emplace_back(CosReal{r->value, std::move(r->source)});
                    else if (auto* s = std::get_if<lexer::TokString>(&token))
                        items.emplace_back(std::move(s->string));
                    else if (auto* n = std::get_if<lexer::TokName>(&token))
                        items.emplace_back(std::move(n->name));
                    else
                        break;
                }
            }
            tovik_common::fatal("ContentTape: an operand no longer reads as it did");
        }
        case Kind::Other:
            break;
    }
    const ContentToken& other = tape_->others_[slot.index];
    if (const auto* image = std::get_if<InlineImage>(&other)) return Token(*image);
    return Token(std::get<Operand>(other));
}

const CosValue* inline_image_key(const CosDict& dict, std::string_view full_key,
                                 std::string_view abbreviated_key) {
    if (const CosValue* v = dict.get(abbreviated_key)) return v;
    return dict.get(full_key);
}

std::string expand_cs_abbreviation(const CosName& name) {
    if (name.is("G")) return "DeviceGray";
    if (name.is("RGB")) return "DeviceRGB";
    if (name.is("CMYK")) return "DeviceCMYK";
    if (name.is("I")) return "Indexed";
    return name.as_string();
}

}  // namespace zandor_parser::content
