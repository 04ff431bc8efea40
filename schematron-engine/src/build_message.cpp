// Messages of fired checks, evaluated on the rule's context node.

#include <fmt/format.h>

#include <array>

#include <schematron_xpath/eval.hpp>

#include "internal.hpp"

namespace schematron_engine {

namespace xp = schematron_xpath;
namespace value = schematron_xpath::value;

namespace {

// Said at the end of a message cut short because the messages of the run passed what the
// report may keep.
const std::string CUT_NOTE =
    fmt::format(" … [message cut: the messages of this validation passed {} MiB]",
                xp::EvalBudget::MESSAGE_BYTES >> 20);

// The length of the longest start of `s` of at most `n` bytes that ends between characters.
std::size_t utf8_prefix(std::string_view s, std::size_t n) {
    if (n >= s.size()) return s.size();
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
}

// The length of the longest start of `s` that ends between characters and whose markup
// (the text escaped) takes at most `n` bytes.
std::size_t escaped_prefix(std::string_view s, std::size_t n) {
    static const std::array<std::uint8_t, 256> sizes = [] {
        std::array<std::uint8_t, 256> out{};
        for (int c = 0; c < 256; ++c) {
            const char ch = static_cast<char>(c);
            out[c] = static_cast<std::uint8_t>(
                schematron_xml::escape_text(std::string_view(&ch, 1)).size());
        }
        return out;
    }();
    std::size_t i = 0;
    for (std::size_t size = 0; i < s.size(); ++i) {
        size += sizes[static_cast<unsigned char>(s[i])];
        if (size > n) break;
    }
    return utf8_prefix(s, i);
}

struct MessageBuffers {
    std::string text;
    std::string markup;
    bool copied = false;
    bool cut = false;  // the run's message text ran out: the message ends with the note

    // How much of `wanted` bytes the run's message text still grants this message.
    std::size_t granted(std::size_t wanted) {
        xp::EvalBudget* budget = detail::active_budget();
        if (!budget) return wanted;
        return static_cast<std::size_t>(budget->take_message_bytes(wanted, text.size()));
    }
    void end_cut(std::string_view start) {
        text += start;
        markup += schematron_xml::escape_text(start);
        text += CUT_NOTE;
        markup += schematron_xml::escape_text(CUT_NOTE);
        cut = true;
    }
    // Text is charged as the report holds it: escaped, as the report writes it (a text of
    // ampersands takes five times its length), and once the message has copied a node and
    // keeps its markup, its plain text besides.
    void append(std::string_view s) {
        std::string escaped = schematron_xml::escape_text(s);
        const std::size_t wanted = escaped.size() + (copied ? s.size() : 0);
        const std::size_t n = granted(wanted);
        if (n < wanted) return end_cut(s.substr(0, escaped_prefix(s, copied ? n / 2 : n)));
        text += s;
        markup += escaped;
    }
    // A node copied: its markup and its text, both counted, and with the first copy the
    // text so far, which the message then keeps beside its markup; cut, the text alone.
    void append_copy(std::string_view node_markup, std::string_view node_text) {
        const std::size_t wanted =
            node_markup.size() + node_text.size() + (copied ? 0 : text.size());
        const std::size_t n = granted(wanted);
        if (n < wanted) {
            copied = false;
            return end_cut(node_text.substr(0, utf8_prefix(node_text, n)));
        }
        copied = true;
        markup += node_markup;
        text += node_text;
    }
};

}  // namespace

namespace detail {

// Message text is built outside the evaluations, and each value-of may give the text of the
// whole document: what the parts of a message add is drawn from the run's budget, a step per
// this many bytes, and a message must fit in the budget's size of one value.
constexpr std::uint64_t MESSAGE_BYTES_PER_STEP = 16;

// Charges `added` bytes of a message now `total` bytes long; false when the budget is spent.
bool charge(std::uint64_t added, std::uint64_t total) {
    xp::EvalBudget* budget = active_budget();
    if (!budget) return true;
    return budget->take_steps(added / MESSAGE_BYTES_PER_STEP + 1) && budget->admits(total);
}

}  // namespace detail

namespace {}  // namespace

namespace detail {

// Appends the parts to the buffers, recursively for groups. What is added is charged as it is
// added, item by item for a value-of or copy-of of a sequence, so that a long sequence of long
// texts is never joined past what the budget and the run's message text allow.
void build_message_into(const Validator& v, const CompiledParts& parts, const Document& document,
                        NodeId node, const VarEnv& env, const xp::KeyIndex& keys,
                        ValidationReport& report, MessageBuffers& out) {
    std::size_t mark = out.text.size() + out.markup.size();
    // Charges what was added since the last charge; false when the budget is spent (the run
    // says so when it ends).
    const auto charged = [&] {
        const std::size_t now = out.text.size() + out.markup.size();
        const bool ok = charge(now - mark, now);
        mark = now;
        return ok;
    };
    // An evaluation failed: recorded, and the message stops when it failed for the budget.
    const auto failed = [&](std::string_view what, const XPath& expr, const value::Error& error) {
        add_error(
            report, [&] { return fmt::format("{} '{}'", what, cite(expr.source())); },
            error.display());
        return budget_spent();
    };
    for (const CompiledPart& part : parts) {
        if (const auto* t = std::get_if<CompiledPart::Text>(&part.part)) {
            out.append(t->text);
        } else if (std::holds_alternative<CompiledPart::ContextName>(part.part)) {
            if (auto name = document.name(node)) out.append(name->lexical());
        } else if (const auto* n = std::get_if<CompiledPart::NamePath>(&part.part)) {
            auto s = n->path.eval_string(v.mk_ctx(document, node, env, keys));
            if (s) {
                out.append(*s);
            } else if (failed("name/@path", n->path, s.error())) {
                return;
            }
        } else if (const auto* val = std::get_if<CompiledPart::ValueOf>(&part.part)) {
            auto items = val->select.eval(v.mk_ctx(document, node, env, keys));
            if (!items) {
                if (failed("value-of", val->select, items.error())) return;
                continue;
            }
            for (std::size_t i = 0; i < items->size() && !out.cut; ++i) {
                if (i > 0) out.append(" ");
                out.append(value::string_of_item(document, (*items)[i]));
                if (!charged()) return;
            }
        } else if (const auto* c = std::get_if<CompiledPart::CopyOf>(&part.part)) {
            auto items = c->select.eval(v.mk_ctx(document, node, env, keys));
            if (!items) {
                if (failed("copy-of", c->select, items.error())) return;
                continue;
            }
            for (std::size_t i = 0; i < items->size() && !out.cut; ++i) {
                const value::XItem& item = (*items)[i];
                if (item.is_node())
                    out.append_copy(document.serialize_node(item.node_id()),
                                    document.string_value(item.node_id()));
                else
                    out.append(value::string_of_item(document, item));
                if (!charged()) return;
            }
        } else {
            // The group's parts are charged one by one.
            build_message_into(v, std::get<CompiledPart::Group>(part.part).parts, document, node,
                               env, keys, report, out);
            mark = out.text.size() + out.markup.size();
            if (budget_spent() || out.cut) return;
            continue;
        }
        if (!charged() || out.cut) return;
    }
}

}  // namespace detail

BuiltMessage Validator::build_message(const CompiledParts& parts, const Document& document,
                                      NodeId node, const VarEnv& env, const xp::KeyIndex& keys,
                                      ValidationReport& report) const {
    MessageBuffers out;
    detail::build_message_into(*this, parts, document, node, env, keys, report, out);
    BuiltMessage built{detail::collapse_unicode_ws(out.text), std::nullopt};
    if (out.copied) built.markup = std::move(out.markup);
    return built;
}

}  // namespace schematron_engine
