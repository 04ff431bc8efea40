// Streaming patterns of identity constraints: compilation of selectors and
// fields, their streaming forms and the matcher fed in document order.

#include "tovik_xml/pattern.hpp"

#include <fmt/format.h>

#include "tovik_xml/parser/names.hpp"

namespace tovik_xml::pattern {

namespace {

constexpr std::size_t MAX_NAME = 50000;
constexpr std::string_view XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The parser of one alternative.
class PatParserCtxt {
  public:
    PatParserCtxt(std::string_view text, dict::Dict* dict, std::span<const NsBinding> namespaces,
                  error::ErrorCollector& errors, std::uint32_t flags)
        : text_(text), namespaces_(namespaces), dict_(dict), errors_(errors), flags_(flags) {}

    std::optional<PatternComp> compile() {
        skip_blanks();
        if (cur() == '/') {
            err(ERR_PATTERN_COMPILE, "Unexpected selection of the document root in '{}'.\n");
            return std::nullopt;
        }
        flags_ |= PAT_FROM_CUR;
        if (cur() == '.') {
            ++pos_;
            skip_blanks();
            if (at_end()) {
                push(OP_ELEM, std::nullopt, std::nullopt);
                return done();
            }
            if (cur() != '/') {
                err(ERR_PATTERN_COMPILE, "Unexpected token after '.' in '{}'.\n");
                return std::nullopt;
            }
            ++pos_;
            skip_blanks();
            if (cur() == '/') {
                if (is_blank(text_[pos_ - 1])) {
                    err(ERR_PATTERN_COMPILE, "Unexpected '/' token in '{}'.\n");
                    return std::nullopt;
                }
                push(OP_ANCESTOR, std::nullopt, std::nullopt);
                ++pos_;
                skip_blanks();
            }
            if (at_end()) {
                err(ERR_PATTERN_COMPILE, "Unfinished expression '{}'.\n");
                return std::nullopt;
            }
        }
        while (true) {
            if (!compile_step()) return std::nullopt;
            skip_blanks();
            if (at_end()) return done();
            if (cur() != '/') {
                err(ERR_PATTERN_COMPILE, "Failed to compile expression '{}'.\n");
                return std::nullopt;
            }
            push(OP_PARENT, std::nullopt, std::nullopt);
            ++pos_;
            skip_blanks();
            if (cur() == '/') {
                err(ERR_PATTERN_COMPILE, "Unexpected subsequent '//' in '{}'.\n");
                return std::nullopt;
            }
            if (at_end()) {
                err(ERR_PATTERN_COMPILE, "Unfinished expression '{}'.\n");
                return std::nullopt;
            }
        }
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::span<const NsBinding> namespaces_;
    dict::Dict* dict_;
    error::ErrorCollector& errors_;
    bool error_ = false;
    std::uint32_t flags_;
    std::vector<StepOp> steps_;

    bool at_end() const { return pos_ >= text_.size(); }
    char cur() const { return at_end() ? '\0' : text_[pos_]; }
    char peek(std::size_t k) const { return pos_ + k < text_.size() ? text_[pos_ + k] : '\0'; }
    void skip_blanks() {
        while (!at_end() && is_blank(text_[pos_])) ++pos_;
    }

    Text text(std::string_view s) const {
        if (dict_) return std::string(dict_->intern(s).view());
        return std::string(s);
    }

    void push(std::uint8_t op, Text name, Text ns) {
        steps_.push_back(StepOp{std::move(name), std::move(ns), op});
    }

    std::optional<PatternComp> done() {
        PatternComp comp;
        comp.steps = std::move(steps_);
        comp.flags = flags_;
        return comp;
    }

    void err(std::uint32_t code, std::string_view format,
             std::optional<std::string_view> extra = std::nullopt) {
        error::XmlError e;
        e.domain = error::DOMAIN_PATTERN;
        e.code = code;
        e.level = error::LEVEL_ERROR;
        if (format.find("{}") != std::string_view::npos) {
            e.message = fmt::format(fmt::runtime(format), text_);
        } else {
            e.message = std::string(format);
        }
        e.str_arg1 = std::string(extra.value_or(text_));
        errors_.push(std::move(e));
        error_ = true;
    }

    // An NCName at the position (at most MAX_NAME bytes); none when none starts here.
    std::optional<std::string_view> scan() {
        auto r = parser::names::scan_name(text_.substr(pos_), MAX_NAME, parser::names::SCAN_NCNAME);
        if (r.length == 0) return std::nullopt;
        std::string_view name = text_.substr(pos_, r.length);
        pos_ += r.length;
        return name;
    }

    std::optional<Text> lookup_prefix(std::string_view prefix, std::string_view caller) {
        if (prefix == "xml") return text(XML_NAMESPACE);
        for (const NsBinding& b : namespaces_) {
            if (b.prefix && *b.prefix == prefix) return text(b.ns);
        }
        error::XmlError e;
        e.domain = error::DOMAIN_PATTERN;
        e.code = ERR_PATTERN_NS;
        e.level = error::LEVEL_ERROR;
        e.message = fmt::format("{} : no namespace bound to prefix {}\n", caller, prefix);
        e.str_arg1 = std::string(prefix);
        errors_.push(std::move(e));
        error_ = true;
        return std::nullopt;
    }

    // After a name followed by ":" (not "::"): the local part of a prefixed name.
    // Fills (name, ns, any) for a name or "*".
    bool prefixed(std::string_view prefix, std::string_view caller, std::uint8_t name_op,
                  std::uint8_t star_op) {
        if (is_blank(peek(1)) || (pos_ > 0 && is_blank(text_[pos_ - 1]))) {
            err(ERR_PATTERN_COMPILE, "Invalid QName.\n");
            return false;
        }
        ++pos_;  // the colon
        auto ns = lookup_prefix(prefix, caller);
        if (!ns) return false;
        if (cur() == '*') {
            ++pos_;
            push(star_op, std::nullopt, std::move(*ns));
            return true;
        }
        auto local = scan();
        if (!local) return false;
        push(name_op, text(*local), std::move(*ns));
        return true;
    }

    bool compile_attribute_test() {
        if (cur() == '*') {
            ++pos_;
            push(OP_ATTR, std::nullopt, std::nullopt);
            return true;
        }
        auto name = scan();
        if (!name) return false;
        std::size_t after = pos_;
        skip_blanks();
        if (cur() == ':' && peek(1) != ':') {
            return prefixed(*name, "attribute test", OP_ATTR, OP_ATTR);
        }
        pos_ = after;
        push(OP_ATTR, text(*name), std::nullopt);
        return true;
    }

    bool compile_step() {
        skip_blanks();
        char c = cur();
        if (c == '.') {
            ++pos_;
            push(OP_ELEM, std::nullopt, std::nullopt);
            return true;
        }
        if (c == '@') {
            ++pos_;
            if (flags_ & PAT_SELECTOR) {
                err(ERR_PATTERN_COMPILE, "Unexpected attribute axis in '{}'.\n");
                return false;
            }
            skip_blanks();
            return compile_attribute_test();
        }
        if (c == '*') {
            ++pos_;
            push(OP_ALL, std::nullopt, std::nullopt);
            return true;
        }
        auto name = scan();
        if (!name) return false;
        std::size_t after = pos_;
        skip_blanks();
        if (cur() == ':' && peek(1) == ':') {
            pos_ += 2;
            skip_blanks();
            if (*name == "child") {
                if (cur() == '*') {
                    ++pos_;
                    push(OP_ALL, std::nullopt, std::nullopt);
                    return true;
                }
                auto local = scan();
                if (!local) return false;
                std::size_t after_local = pos_;
                skip_blanks();
                if (cur() == ':' && peek(1) != ':') {
                    return prefixed(*local, "element step", OP_ELEM, OP_NS);
                }
                pos_ = after_local;
                push(OP_ELEM, text(*local), std::nullopt);
                return true;
            }
            if (*name == "attribute") {
                if (flags_ & PAT_SELECTOR) {
                    err(ERR_PATTERN_COMPILE, "Unexpected attribute axis in '{}'.\n");
                    return false;
                }
                return compile_attribute_test();
            }
            err(ERR_PATTERN_COMPILE, "The 'element' or 'attribute' axis is expected.\n");
            return false;
        }
        if (cur() == ':') return prefixed(*name, "element step", OP_ELEM, OP_NS);
        if (cur() == '*') return false;
        pos_ = after;
        push(OP_ELEM, text(*name), std::nullopt);
        return true;
    }
};

std::shared_ptr<const StreamComp> stream_compile(const PatternComp& comp) {
    auto stream = std::make_shared<StreamComp>();
    const auto& steps = comp.steps;
    if (steps.size() == 1 && steps[0].op == OP_ELEM && !steps[0].name && !steps[0].ns) {
        stream->flags |= STREAM_FINAL_IS_ANY_NODE;
        return stream;
    }
    bool desc = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const StepOp& s = steps[i];
        std::uint32_t flags = desc ? STEP_DESC : 0;
        switch (s.op) {
            case OP_PARENT:
                continue;
            case OP_ANCESTOR:
                desc = true;
                stream->flags |= STREAM_DESC;
                continue;
            case OP_ELEM:
                if (!s.name && !s.ns) {
                    if (desc && i + 1 == steps.size()) {
                        stream->steps.push_back(StreamStep{std::nullopt, std::nullopt,
                                                           STEP_DESC | STEP_ANY_NODE, NODE_ANY});
                        stream->flags |= STREAM_FINAL_IS_ANY_NODE;
                        if (stream->steps.size() >= 2) {
                            stream->steps[stream->steps.size() - 2].flags |= STEP_IN_SET;
                        }
                        desc = false;
                    }
                    continue;
                }
                stream->steps.push_back(StreamStep{s.name, s.ns, flags, NODE_ELEMENT});
                break;
            case OP_ATTR:
                stream->steps.push_back(
                    StreamStep{s.name, s.ns, flags | STEP_ATTR, NODE_ATTRIBUTE});
                break;
            case OP_NS:
                stream->steps.push_back(StreamStep{std::nullopt, s.ns, flags, NODE_ELEMENT});
                break;
            case OP_ALL:
                stream->steps.push_back(
                    StreamStep{std::nullopt, std::nullopt, flags, NODE_ELEMENT});
                break;
            default:
                continue;
        }
        desc = false;
    }
    if (stream->steps.empty()) return nullptr;
    stream->steps.back().flags |= STEP_FINAL;
    return stream;
}

bool step_matches(const StreamStep& step, std::optional<std::string_view> name,
                  std::optional<std::string_view> ns) {
    if (step.flags & STEP_ANY_NODE) return true;
    if (!step.name && !step.ns) return true;
    if (!step.name) return ns && *ns == *step.ns;
    if (!name || *name != *step.name) return false;
    if (!step.ns) return !ns;
    return ns && *ns == *step.ns;
}

bool kind_fits(const StreamStep& step, std::uint32_t kind) {
    return step.node_kind == NODE_ANY || step.node_kind == kind;
}

}  // namespace

std::shared_ptr<Pattern> pattern_compile(std::string_view expression, dict::Dict* dict,
                                         bool is_field, std::span<const NsBinding> namespaces,
                                         error::ErrorCollector& errors) {
    if (expression.empty()) return nullptr;
    auto pattern = std::make_shared<Pattern>();
    std::size_t start = 0;
    while (true) {
        std::size_t bar = expression.find('|', start);
        std::string_view part = expression.substr(
            start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        PatParserCtxt parser(part, dict, namespaces, errors, is_field ? PAT_FIELD : PAT_SELECTOR);
        auto comp = parser.compile();
        if (!comp) return nullptr;
        comp->stream = stream_compile(*comp);
        pattern->alternatives.push_back(std::move(*comp));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return pattern;
}

std::unique_ptr<StreamCtxt> Pattern::stream_ctxt() const {
    auto ctxt = std::make_unique<StreamCtxt>();
    for (const PatternComp& comp : alternatives) {
        if (!comp.stream) return nullptr;
        StreamSub sub;
        sub.comp = comp.stream;
        sub.flags = comp.flags;
        ctxt->subs.push_back(std::move(sub));
    }
    return ctxt;
}

std::expected<bool, StreamError> StreamCtxt::push(std::optional<std::string_view> name,
                                                  std::optional<std::string_view> ns) {
    return push_internal(name, ns, NODE_ELEMENT);
}

std::expected<bool, StreamError> StreamCtxt::push_attr(std::optional<std::string_view> name,
                                                       std::optional<std::string_view> ns) {
    return push_internal(name, ns, NODE_ATTRIBUTE);
}

void StreamCtxt::pop() {
    for (StreamSub& sub : subs) {
        if (sub.block_level && *sub.block_level == sub.level) sub.block_level.reset();
        if (sub.level > 0) sub.level--;
        while (!sub.states.empty() && sub.states.back().level > sub.level) sub.states.pop_back();
    }
}

std::expected<bool, StreamError> StreamCtxt::push_internal(std::optional<std::string_view> name,
                                                           std::optional<std::string_view> ns,
                                                           std::uint32_t kind) {
    bool ret = false;
    bool failed = false;
    for (StreamSub& sub : subs) {
        const StreamComp& comp = *sub.comp;
        if (kind == NODE_ELEMENT && !name && !ns) {
            sub.states.clear();
            sub.level = 0;
            sub.block_level.reset();
            continue;
        }
        if (comp.steps.empty()) {
            if (kind == NODE_ELEMENT && sub.level == 0) ret = true;
            sub.level++;
            continue;
        }
        if (sub.block_level) {
            sub.level++;
            continue;
        }
        bool desc = (comp.flags & STREAM_DESC) != 0;
        auto test_state = [&](std::uint64_t step_index, std::int32_t level) {
            const StreamStep& step = comp.steps[step_index];
            if (!kind_fits(step, kind)) {
                if ((step.flags & STEP_ATTR) && kind == NODE_ELEMENT && !desc) {
                    sub.block_level = sub.level + 1;
                }
                return;
            }
            if (step_matches(step, name, ns)) {
                if (step.flags & STEP_FINAL) {
                    ret = true;
                } else {
                    sub.states.push_back(StreamState{step_index + 1, level + 1});
                    if (step.flags & STEP_IN_SET) ret = true;
                }
                if (!desc && (step.flags & STEP_FINAL)) sub.block_level = sub.level + 1;
            } else if (!desc) {
                sub.block_level = sub.level + 1;
            }
        };
        if (!desc) {
            if (!sub.states.empty()) {
                StreamState last = sub.states.back();
                if (last.level < sub.level) {
                    failed = true;
                    continue;
                }
                if (last.level == sub.level) test_state(last.step, last.level);
            }
        } else {
            std::size_t n = sub.states.size();
            for (std::size_t i = 0; i < n; ++i) {
                StreamState st = sub.states[i];
                const StreamStep& step = comp.steps[st.step];
                if (st.level == sub.level || (st.level < sub.level && (step.flags & STEP_DESC))) {
                    test_state(st.step, st.level);
                }
            }
        }
        sub.level++;
        if (sub.block_level) continue;
        // Re-entry at the first step: the children of the context node, or
        // every level below it for a descendant link.
        const StreamStep& first = comp.steps[0];
        bool at_child_level = sub.level == 2;
        if (!(at_child_level || ((first.flags & STEP_DESC) && sub.level >= 2))) continue;
        if (kind == NODE_ATTRIBUTE && (first.flags & STEP_ANY_NODE)) continue;
        if (!kind_fits(first, kind)) {
            if (!desc) sub.block_level = sub.level;
            continue;
        }
        if (step_matches(first, name, ns)) {
            if (first.flags & STEP_FINAL) {
                ret = true;
            } else {
                sub.states.push_back(StreamState{1, sub.level});
                if (first.flags & STEP_IN_SET) ret = true;
            }
            if (!desc && (first.flags & STEP_FINAL)) sub.block_level = sub.level;
        } else if (!desc) {
            sub.block_level = sub.level;
        }
    }
    if (failed) return std::unexpected(StreamError::Inconsistent);
    return ret;
}

}  // namespace tovik_xml::pattern
