// Character and entity references, attribute and entity values, entity expansion and its limits.
#include <fmt/format.h>

#include <limits>
#include <tovik_common/utf8.hpp>
#include <tovik_xml/chvalid.hpp>
#include <tovik_xml/entities.hpp>
#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/parser/error_messages.hpp>
#include <tovik_xml/parser/refs.hpp>

namespace tovik_xml::parser::refs {

void SBuf::add_char(std::uint32_t c) {
    if (max_ - text_.size() < 4) {
        overflow_ = true;
        return;
    }
    parser_internals::append_utf8(text_, c);
}

void SBuf::add_bytes(std::string_view bytes) {
    if (max_ - text_.size() < bytes.size()) {
        overflow_ = true;
        return;
    }
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        text_.append(bytes);
    else
        text_.append(parser_internals::to_valid_utf8(bytes));
}

void SBuf::drop_last() {
    if (text_.empty()) return;
    std::size_t i = text_.size() - 1;
    while (i > 0 && tovik_common::utf8::is_continuation(static_cast<unsigned char>(text_[i]))) --i;
    text_.resize(i);
}

std::optional<std::string> SBuf::finish(ctxt::ParserCtxt& ctxt, std::string_view detail) {
    if (overflow_) {
        ctxt.fatal_err(114, detail);
        text_.clear();
        return std::nullopt;
    }
    return std::move(text_);
}

void SBuf::cleanup(ctxt::ParserCtxt& ctxt, std::string_view detail) {
    if (overflow_) ctxt.fatal_err(114, detail);
    text_.clear();
}

}  // namespace tovik_xml::parser::refs

namespace tovik_xml::parser::ctxt {

using chvalid::is_char_val;
using error_messages::err_string;
using refs::SBuf;

namespace {
std::string std_text(std::uint32_t code) { return fmt::format("{}\n", err_string(code)); }
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = a + b;
    return r < a ? std::numeric_limits<std::uint64_t>::max() : r;
}
constexpr std::uint32_t REQUIRED_IN_SUBSET = ENTITY_ATTR_SCANNED;
constexpr std::uint32_t REQUIRED_OUTSIDE = ENTITY_ATTR_SCANNED | ENTITY_SIZE_ACCOUNTED;
}  // namespace

// ---- character references ----

std::uint32_t ParserCtxt::parse_char_ref() {
    std::uint32_t value = 0;
    bool failed = false;
    if (cur_byte() != '&' || nxt(1) != '#') {
        if (cur_byte() == '&') skip(1);
        fatal_err_msg(8, std_text(8));
        failed = true;
    } else if (nxt(2) == 'x') {
        skip(3);
        unsigned count = 0;
        while (cur_byte() != ';' && disable_sax != 2) {
            if (count > 20)
                count = 0;
            else
                ++count;
            unsigned char c = cur_byte();
            std::uint32_t d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (count < 20 && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (count < 20 && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else {
                fatal_err_msg(6, std_text(6));
                value = 0;
                failed = true;
                break;
            }
            value = std::min<std::uint32_t>(value * 16 + d, 0x110000);
            next_char();
            ++count;
        }
        if (!failed && cur_byte() == ';') skip(1);
    } else {
        skip(2);
        while (cur_byte() != ';') {
            unsigned char c = cur_byte();
            if (c >= '0' && c <= '9') {
                value = std::min<std::uint32_t>(value * 10 + (c - '0'), 0x110000);
                next_char();
            } else {
                fatal_err_msg(7, std_text(7));
                value = 0;
                failed = true;
                break;
            }
        }
        if (!failed && cur_byte() == ';') skip(1);
    }
    if (value > 0x10FFFF) {
        fatal_err_int(9, static_cast<std::int32_t>(value),
                      "character reference: character reference out of bounds\n");
        return 0xFFFD;
    }
    if (!is_char_val(value)) {
        fatal_err_int(9, static_cast<std::int32_t>(value),
                      fmt::format("character reference: invalid character value {}\n", value));
        return value;
    }
    return value;
}

std::pair<std::uint32_t, std::string_view> ParserCtxt::parse_string_char_ref(
    std::string_view text) {
    if (text.size() < 2 || text[0] != '&' || text[1] != '#') {
        fatal_err_msg(8, std_text(8));
        return {0, text};
    }
    bool hex = text.size() > 2 && text[2] == 'x';
    std::size_t i = hex ? 3 : 2;
    std::uint32_t value = 0;
    std::string_view rest;
    while (true) {
        if (i >= text.size()) {
            fatal_err_msg(hex ? 6 : 7, std_text(hex ? 6 : 7));
            value = 0;
            rest = {};
            break;
        }
        char c = text[i];
        if (c == ';') {
            rest = text.substr(i + 1);
            break;
        }
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0) {
            fatal_err_msg(hex ? 6 : 7, std_text(hex ? 6 : 7));
            value = 0;
            rest = text.substr(i);
            break;
        }
        value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d),
                                        0x110000);
        ++i;
    }
    if (value > 0x10FFFF) {
        fatal_err_int(9, static_cast<std::int32_t>(value),
                      "character reference in value: character reference out of bounds\n");
        return {0, rest};
    }
    if (!is_char_val(value)) {
        fatal_err_int(
            9, static_cast<std::int32_t>(value),
            fmt::format("character reference in value: invalid character value {}\n", value));
        return {0, rest};
    }
    return {value, rest};
}

// ---- entity references ----

Name ParserCtxt::parse_entity_ref_internal() {
    if (cur_byte() != '&') return Name{};
    next_char();
    Name name = parse_name();
    if (!name) {
        fatal_err_msg(68, "entity reference: no name\n");
        return Name{};
    }
    if (cur_byte() != ';') {
        fatal_err_msg(23, std_text(23));
        return Name{};
    }
    next_char();
    return name;
}

namespace {
std::pair<Name, std::string_view> parse_string_entity_ref(ParserCtxt& c, std::string_view text) {
    if (text.empty() || text[0] != '&') return {Name{}, text};
    auto n = c.parse_string_name(text.substr(1));
    if (!n) {
        c.fatal_err_msg(68, "entity reference in value: no name\n");
        return {Name{}, text.substr(1)};
    }
    auto rest = n->second;
    if (rest.empty() || rest[0] != ';') {
        c.fatal_err_msg(23, std_text(23));
        return {Name{}, rest};
    }
    return {c.dict->intern(n->first), rest.substr(1)};
}

std::uint32_t predefined_id(Name n) { return entities::get_predefined_entity(n.view()); }
}  // namespace

void ParserCtxt::handle_undeclared_entity(Name name) {
    std::string msg = fmt::format("Entity '{}' not defined\n", name.view());
    if (standalone == 1 || (!has_external_subset && !has_pe_refs)) {
        ctxt_err(DOMAIN_PARSER, 26, LEVEL_FATAL, name.view(), std::nullopt, std::nullopt, 0,
                 std::move(msg));
    } else if (validate) {
        valid = false;
        ctxt_err(DOMAIN_DTD, 26, LEVEL_ERROR, name.view(), std::nullopt, std::nullopt, 0,
                 std::move(msg));
    } else if ((load_subset & ~8u) != 0 || (replace_entities && !(options & NO_EXTERNAL_CONTENT))) {
        ctxt_err(DOMAIN_PARSER, 27, LEVEL_ERROR, name.view(), std::nullopt, std::nullopt, 0,
                 std::move(msg));
    } else {
        ctxt_err(DOMAIN_PARSER, 27, LEVEL_WARNING, name.view(), std::nullopt, std::nullopt, 0,
                 std::move(msg));
    }
    valid = false;
}

std::uint32_t ParserCtxt::lookup_general_entity(Name name, bool in_attr) {
    std::uint32_t id = 0;
    bool old_sax = (options & HANDLER_ENTITIES_FIRST) != 0;
    if (!old_sax) id = predefined_id(name);
    if (id == 0) {
        if (sax) {
            auto keep = sax;
            id = keep->get_entity(*this, name);
            if (id == 0 && old_sax && well_formed) id = predefined_id(name);
        } else if (old_sax && well_formed) {
            id = predefined_id(name);
        }
    }
    if (id == 0) {
        handle_undeclared_entity(name);
        return 0;
    }
    if (id & tree::PREDEFINED_ENTITY_BIT) return id;
    if (!document) return 0;
    const tree::Entity& e = document->entity(id);
    if (e.kind == tree::EXTERNAL_GENERAL_UNPARSED_ENTITY) {
        fatal_err_str(28, name.view(),
                      fmt::format("Entity reference to unparsed entity {}\n", name.view()));
        return 0;
    }
    if (e.kind == tree::EXTERNAL_GENERAL_PARSED_ENTITY && in_attr) {
        fatal_err_str(29, name.view(),
                      fmt::format("Attribute references external entity '{}'\n", name.view()));
        return 0;
    }
    return id;
}

namespace {
// Delivers a text or CDATA node through the handler; false for other kinds.
bool text_through_sax(ParserCtxt& c, tree::NodeId id) {
    const tree::Node& n = c.document->node(id);
    if (n.kind != tree::TEXT_NODE && n.kind != tree::CDATA_SECTION_NODE) return false;
    std::string text = n.content ? *n.content : std::string();
    c.with_sax_always([&](sax::SaxHandler& h) {
        if (n.kind == tree::TEXT_NODE || (c.options & CDATA_AS_TEXT))
            h.characters(c, text);
        else
            h.cdata_block(c, text);
    });
    return true;
}

void copy_entity_content(ParserCtxt& c, tree::NodeId first, tree::NodeId parent) {
    tree::Document& doc = *c.document;
    tree::NodeId cur = first;
    if (text_through_sax(c, cur)) {
        cur = doc.node(cur).next;
        if (cur == 0) return;
    }
    while (cur != 0) {
        if (doc.node(cur).next == 0 && text_through_sax(c, cur)) return;
        tree::NodeId copy = doc.static_copy_node(cur, parent, 1);
        if (copy == 0) return;
        doc.append_child(parent, copy);
        cur = doc.node(cur).next;
    }
}
}  // namespace

void ParserCtxt::parse_reference() {
    if (cur_byte() != '&') return;
    if (nxt(1) == '#') {
        std::uint32_t v = parse_char_ref();
        if (v == 0) return;
        if (v >= 0xD800 && v <= 0xDFFF) v = 0xFFFD;
        std::string out;
        parser_internals::append_utf8(out, v);
        if (events_on()) with_sax([&](sax::SaxHandler& h) { h.characters(*this, out); });
        return;
    }
    Name name = parse_entity_ref_internal();
    if (!name) return;
    std::uint32_t id = lookup_general_entity(name, false);
    if (id == 0) {
        if (!replace_entities && events_on())
            with_sax([&](sax::SaxHandler& h) { h.reference(*this, name); });
        return;
    }
    if (!well_formed) return;
    if (id & tree::PREDEFINED_ENTITY_BIT) {
        char ch = entities::PREDEFINED_CHARS[id & 0x7FFFFFFF];
        if (events_on())
            with_sax([&](sax::SaxHandler& h) { h.characters(*this, std::string_view(&ch, 1)); });
        return;
    }
    tree::Entity* e = entity_record(id);
    if (!e) return;
    if (!(e->flags & ENTITY_PARSED) && e->first_child != 0) e->flags |= ENTITY_PARSED;
    if (e->kind == tree::INTERNAL_GENERAL_ENTITY ||
        (!(options & NO_EXTERNAL_CONTENT) && (replace_entities || validate))) {
        if (!(e->flags & ENTITY_PARSED) || e->first_child == 0) ctxt_parse_entity(id);
    }
    e = entity_record(id);
    if (parser_entity_check(e->expanded_size)) return;
    if (!events_on()) return;
    if (!replace_entities) {
        with_sax([&](sax::SaxHandler& h) { h.reference(*this, name); });
        return;
    }
    if (e->first_child != 0 && !node_stack.empty())
        copy_entity_content(*this, e->first_child, node_stack.back());
}

bool ParserCtxt::parser_entity_check(std::uint64_t extra) {
    std::uint32_t eid = inputs.empty() ? 0 : input().entity;
    tree::Entity* e = entity_record(eid);
    if (e && (e->flags & ENTITY_SIZE_ACCOUNTED)) return false;
    std::uint64_t consumed = 0;
    if (!inputs.empty()) consumed = sat_add(sat_add(input().consumed, input().cur), size_entities);
    std::uint64_t value;
    if (e) {
        e->expanded_size = sat_add(sat_add(e->expanded_size, extra), 20);
        value = e->expanded_size;
    } else {
        size_ent_copy = sat_add(sat_add(size_ent_copy, extra), 20);
        value = size_ent_copy;
    }
    if (max_amplification == 0 || value <= 1000000) return false;
    if (value == std::numeric_limits<std::uint64_t>::max() ||
        value / max_amplification > consumed) {
        fatal_err_msg(114, "Maximum entity amplification factor exceeded.\n");
        return true;
    }
    return false;
}

void ParserCtxt::ctxt_parse_content_internal(ParserInput in, bool text_decl, bool build_tree,
                                             tree::NodeId& first,
                                             std::optional<ParserInput>& back) {
    first = 0;
    back.reset();
    Name root_name = dict->intern("#root");
    tree::NodeId root = 0;
    if (build_tree && document) {
        tree::Node n;
        n.kind = tree::ELEMENT_NODE;
        n.name = root_name;
        root = document->push_node(std::move(n));
    }
    if (!push_input(std::move(in))) return;
    std::size_t depth = inputs.size();
    name_ns_push(root_name, Name{}, Name{}, 0, 0);
    space_stack.push_back(-1);
    bool pushed_node = false;
    if (root != 0) {
        std::size_t limit = (options & LARGE_LIMITS) ? 2048 : 256;
        if (node_stack.size() < limit) {
            node_stack.push_back(root);
            pushed_node = true;
        } else {
            ctxt_err(DOMAIN_PARSER, 114, LEVEL_FATAL, std::nullopt, std::nullopt, std::nullopt,
                     static_cast<std::int32_t>(node_stack.size()),
                     fmt::format("Excessive depth in document: {}\n", node_stack.size()));
        }
    }
    if (text_decl) {
        detect_encoding();
        if (input().available() >= 5 && cmp("<?xml") &&
            (nxt(5) == ' ' || nxt(5) == '\t' || nxt(5) == '\n' || nxt(5) == '\r'))
            parse_text_decl();
        if (document && document->version && *document->version == "1.0" && input().version &&
            *input().version != "1.0")
            fatal_err_msg(109, "Version mismatch between document and entity\n");
    }
    if (disable_sax != 2) parse_content_internal();
    if (!input().at_end()) fatal_err_msg(85, std_text(85));
    bool ok = well_formed || (recovery && !(err_level == LEVEL_FATAL &&
                                            (err_no == 1 || err_no == 2 || err_no == 115 ||
                                             err_no == 116 || (err_no >= 1500 && err_no <= 1599))));
    if (ok && root != 0) {
        tree::Node& r = document->node(root);
        tree::NodeId c = r.first_child;
        first = c;
        r.first_child = r.last_child = 0;
        while (c != 0) {
            document->node(c).parent = 0;
            c = document->node(c).next;
        }
    }
    if (pushed_node && !node_stack.empty()) node_stack.pop_back();
    name_pop();
    if (!space_stack.empty()) space_stack.pop_back();
    while (inputs.size() > depth) inputs.pop_back();
    back = std::move(inputs.back());
    inputs.pop_back();
}

void ParserCtxt::ctxt_parse_entity(std::uint32_t id) {
    bool build_tree = !node_stack.empty();
    tree::Entity* e = entity_record(id);
    if (e->flags & ENTITY_EXPANDING) {
        fatal_err_msg(89, std_text(89));
        e->flags |= ENTITY_PARSED | ENTITY_SIZE_ACCOUNTED;
        return;
    }
    auto in = new_entity_input_stream(id);
    e = entity_record(id);
    if (!in) {
        e->flags |= ENTITY_PARSED | ENTITY_SIZE_ACCOUNTED;
        return;
    }
    std::size_t old_min = ns_db.min_index;
    if (build_tree) ns_db.min_index = ns_table.size();
    e->flags |= ENTITY_EXPANDING;
    std::uint32_t kind = e->kind;
    tree::NodeId first = 0;
    std::optional<ParserInput> back;
    ctxt_parse_content_internal(std::move(*in), kind == tree::EXTERNAL_GENERAL_PARSED_ENTITY,
                                build_tree, first, back);
    e = entity_record(id);
    e->flags &= ~ENTITY_EXPANDING;
    ns_db.min_index = old_min;
    if (back) {
        std::uint64_t size = sat_add(back->consumed, back->buffer.size() - 1);
        if (!(e->flags & ENTITY_SIZE_ACCOUNTED)) e->expanded_size = sat_add(e->expanded_size, size);
        if (!(e->flags & ENTITY_PARSED)) {
            if (kind == tree::EXTERNAL_GENERAL_PARSED_ENTITY)
                size_entities = sat_add(size_entities, size);
            if (document) {
                e->first_child = first;
                tree::NodeId last = first;
                while (last != 0 && document->node(last).next != 0)
                    last = document->node(last).next;
                e->last_child = last;
            }
        }
    }
    e->flags |= ENTITY_PARSED | ENTITY_SIZE_ACCOUNTED;
}

void ParserCtxt::parse_pe_ref_internal(bool markup) {
    if (cur_byte() != '%') return;
    next_char();
    Name name = parse_name();
    if (!name) {
        fatal_err_msg(24, "PEReference: no name\n");
        return;
    }
    if (cur_byte() != ';') {
        fatal_err_msg(25, std_text(25));
        return;
    }
    next_char();
    has_pe_refs = true;
    std::uint32_t id = 0;
    if (sax) {
        auto keep = sax;
        id = keep->get_parameter_entity(*this, name);
    }
    if (id == 0) {
        handle_undeclared_entity(name);
        return;
    }
    tree::Entity* e = entity_record(id);
    if (!e) return;
    if (e->kind != tree::INTERNAL_PARAMETER_ENTITY && e->kind != tree::EXTERNAL_PARAMETER_ENTITY) {
        warning(27, name.view(), std::nullopt,
                fmt::format("Internal: %{}; is not a parameter entity\n", name.view()));
        return;
    }
    if (e->kind == tree::EXTERNAL_PARAMETER_ENTITY &&
        ((options & NO_EXTERNAL_CONTENT) ||
         ((load_subset & ~8u) == 0 && !replace_entities && !validate)))
        return;
    if (e->flags & ENTITY_EXPANDING) {
        fatal_err_msg(89, std_text(89));
        return;
    }
    auto in = new_entity_input_stream(id);
    if (!in) return;
    if (markup) in->flags |= parser_internals::INPUT_MARKUP_DECL;
    if (!push_input(std::move(*in))) return;
    e = entity_record(id);
    e->flags |= ENTITY_EXPANDING;
    if (e->kind == tree::EXTERNAL_PARAMETER_ENTITY) {
        detect_encoding();
        if (input().available() >= 5 && cmp("<?xml") &&
            (nxt(5) == ' ' || nxt(5) == '\t' || nxt(5) == '\n' || nxt(5) == '\r'))
            parse_text_decl();
    }
}

bool ParserCtxt::pop_pe() {
    ParserInput& in = input();
    std::uint32_t id = in.entity;
    tree::Entity* e = entity_record(id);
    if (!e) {
        pop_input();
        return false;
    }
    e->flags &= ~ENTITY_EXPANDING;
    if (!(e->flags & ENTITY_SIZE_ACCOUNTED)) {
        std::uint64_t size = sat_add(in.consumed, in.buffer.size() - 1);
        e->expanded_size = sat_add(e->expanded_size, size);
        if (e->kind == tree::EXTERNAL_PARAMETER_ENTITY)
            size_entities = sat_add(size_entities, size);
        e->flags |= ENTITY_SIZE_ACCOUNTED;
    }
    std::uint64_t expanded = e->expanded_size;
    pop_input();
    if (inputs.empty()) return false;
    return parser_entity_check(expanded);
}

bool ParserCtxt::load_entity_content(std::uint32_t id) {
    tree::Entity* e = entity_record(id);
    if (!e ||
        (e->kind != tree::EXTERNAL_PARAMETER_ENTITY &&
         e->kind != tree::EXTERNAL_GENERAL_PARSED_ENTITY) ||
        e->content) {
        fatal_err(115, "entity loader parameter error");
        return false;
    }
    std::string url = e->uri ? *e->uri : (e->system_id ? *e->system_id : std::string());
    std::optional<std::string> pub = e->public_id;
    std::uint8_t kind = e->kind == tree::EXTERNAL_PARAMETER_ENTITY ? sax::LOAD_PARAMETER_ENTITY
                                                                   : sax::LOAD_GENERAL_ENTITY;
    auto in = load_resource(url, pub ? std::optional<std::string_view>(*pub) : std::nullopt, kind);
    if (!in) return false;
    std::vector<ParserInput> saved;
    saved.swap(inputs);
    std::optional<std::string> saved_enc = std::move(encoding);
    encoding.reset();
    auto restore = [&] {
        inputs.swap(saved);
        encoding = std::move(saved_enc);
    };
    if (!push_input(std::move(*in))) {
        restore();
        return false;
    }
    detect_encoding();
    if (input().available() >= 5 && cmp("<?xml") &&
        (nxt(5) == ' ' || nxt(5) == '\t' || nxt(5) == '\n' || nxt(5) == '\r'))
        parse_text_decl();
    if (document && document->version && *document->version == "1.0" && input().version &&
        *input().version != "1.0")
        fatal_err_msg(109, "Version mismatch between document and entity\n");
    size_entities = sat_add(size_entities, input().cur);
    std::string_view content = input().remaining();
    std::size_t i = 0;
    while (i < content.size()) {
        auto ch = parser_internals::get_utf8_char(content.substr(i));
        if (!ch || !is_char_val(ch->value)) {
            auto b = static_cast<unsigned char>(content[i]);
            fatal_err_int(9, b, fmt::format("entity loader: invalid char value {}\n", b));
            inputs.clear();
            restore();
            return false;
        }
        i += ch->length;
    }
    std::string text(content);
    inputs.clear();
    restore();
    size_entities = sat_add(size_entities, text.size());
    e = entity_record(id);
    e->content = std::move(text);
    return true;
}

// ---- attribute values ----

namespace {
std::size_t utf8_multibyte_len(ParserCtxt& c, std::string_view message) {
    const ParserInput& in = c.input();
    const char* p = in.buffer.data() + in.cur;
    char32_t cp = 0;
    const std::size_t len = tovik_common::utf8::decode(p, p + in.available(), cp);
    if (len == 0) {
        c.encoding_error();
        return 0;
    }
    // U+FFFE and U+FFFF are no XML characters (XML 1.0, 2.2).
    if (cp == 0xFFFE || cp == 0xFFFF) c.fatal_err_msg(9, std::string(message));
    return len;
}

bool expand_entity_in_att_value(ParserCtxt& c, SBuf& buf, std::string_view text,
                                std::uint32_t entity, bool normalize, bool& in_space,
                                std::size_t depth, bool check) {
    std::size_t max_depth = (c.options & LARGE_LIMITS) ? 40 : 20;
    ++depth;
    if (depth > max_depth) {
        c.fatal_err_msg(114, "Maximum entity nesting depth exceeded");
        return false;
    }
    tree::Entity* ent = c.entity_record(entity);
    if (ent) {
        if (ent->flags & ENTITY_EXPANDING) {
            c.fatal_err_msg(89, std_text(89));
            return false;
        }
        if (check && c.parser_entity_check(ent->content ? ent->content->size() : 0)) return false;
    }
    bool normalized = false;
    std::size_t run = 0;
    std::size_t i = 0;
    auto flush = [&](std::size_t at) {
        if (at > run) buf.add_bytes(text.substr(run, at - run));
    };
    auto truncate = [&] {
        if (tree::Entity* e2 = c.entity_record(entity); e2 && e2->content) e2->content->clear();
    };
    while (i < text.size() && c.disable_sax != 2) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b == 0) break;
        if (b == '<' && ent) {
            flush(i);
            run = i;
            c.fatal_err_str(38, ent->name.view(),
                            fmt::format("'<' in entity '{}' is not allowed in attributes values\n",
                                        ent->name.view()));
            return normalized;
        }
        if (b <= 0x20) {
            flush(i);
            if (normalize && in_space) {
                normalized = true;
            } else {
                buf.add_char(' ');
            }
            in_space = true;
            ++i;
            run = i;
            continue;
        }
        if (b == '&' && i + 1 < text.size() && text[i + 1] == '#') {
            flush(i);
            auto [v, rest] = c.parse_string_char_ref(text.substr(i));
            if (v == 0) {
                truncate();
                return normalized;
            }
            if (v == ' ') {
                if (normalize && in_space)
                    normalized = true;
                else
                    buf.add_char(' ');
                in_space = true;
            } else {
                buf.add_char(v);
                in_space = false;
            }
            i = text.size() - rest.size();
            run = i;
            continue;
        }
        if (b == '&') {
            flush(i);
            auto [name, rest] = parse_string_entity_ref(c, text.substr(i));
            if (!name) {
                truncate();
                return normalized;
            }
            i = text.size() - rest.size();
            run = i;
            std::uint32_t id = c.lookup_general_entity(name, true);
            if (id == 0) continue;
            if (id & tree::PREDEFINED_ENTITY_BIT) {
                buf.add_char(
                    static_cast<unsigned char>(entities::PREDEFINED_CHARS[id & 0x7FFFFFFF]));
                in_space = false;
                continue;
            }
            tree::Entity* found = c.entity_record(id);
            if (found && found->content) {
                std::string content = *found->content;
                if (ent) ent->flags |= ENTITY_EXPANDING;
                bool r = expand_entity_in_att_value(c, buf, content, id, normalize, in_space, depth,
                                                    check);
                if (tree::Entity* e3 = c.entity_record(entity)) e3->flags &= ~ENTITY_EXPANDING;
                ent = c.entity_record(entity);
                normalized = normalized || r;
            }
            continue;
        }
        in_space = false;
        ++i;
    }
    flush(i);
    return normalized;
}

void check_entity_in_att_value(ParserCtxt& c, std::uint32_t id, std::size_t depth) {
    std::size_t max_depth = (c.options & LARGE_LIMITS) ? 40 : 20;
    ++depth;
    if (depth > max_depth) {
        c.fatal_err_msg(114, "Maximum entity nesting depth exceeded");
        return;
    }
    tree::Entity* e = c.entity_record(id);
    if (e->flags & ENTITY_EXPANDING) {
        c.fatal_err_msg(89, std_text(89));
        return;
    }
    std::uint32_t required = c.in_subset != 0 ? REQUIRED_IN_SUBSET : REQUIRED_OUTSIDE;
    std::uint64_t size = e->content ? e->content->size() : 0;
    if (e->content) {
        std::string text = *e->content;
        std::string_view t = text;
        std::size_t i = 0;
        while (i < t.size() && c.disable_sax != 2) {
            char b = t[i];
            if (b == '&' && i + 1 < t.size() && t[i + 1] == '#') {
                auto [v, rest] = c.parse_string_char_ref(t.substr(i));
                if (v == 0) {
                    if (tree::Entity* e2 = c.entity_record(id); e2->content) e2->content->clear();
                    break;
                }
                i = t.size() - rest.size();
            } else if (b == '&') {
                auto [name, rest] = parse_string_entity_ref(c, t.substr(i));
                if (!name) {
                    if (tree::Entity* e2 = c.entity_record(id); e2->content) e2->content->clear();
                    break;
                }
                i = t.size() - rest.size();
                std::uint32_t fid = c.lookup_general_entity(name, true);
                if (fid != 0 && !(fid & tree::PREDEFINED_ENTITY_BIT)) {
                    tree::Entity* f = c.entity_record(fid);
                    if ((f->flags & required) != required) {
                        c.entity_record(id)->flags |= ENTITY_EXPANDING;
                        check_entity_in_att_value(c, fid, depth);
                        c.entity_record(id)->flags &= ~ENTITY_EXPANDING;
                    }
                    size = sat_add(sat_add(size, c.entity_record(fid)->expanded_size), 20);
                }
            } else if (b == '<') {
                c.fatal_err_str(
                    38, c.entity_record(id)->name.view(),
                    fmt::format("'<' in entity '{}' is not allowed in attributes values\n",
                                c.entity_record(id)->name.view()));
                ++i;
            } else if (b == 0) {
                break;
            } else {
                ++i;
            }
        }
    }
    e = c.entity_record(id);
    if (c.in_subset == 0) e->expanded_size = size;
    e->flags |= required;
}
}  // namespace

std::optional<ParserCtxt::AttValue> ParserCtxt::parse_att_value_internal(std::uint32_t special_type,
                                                                         bool is_ns_decl) {
    bool normalize = special_type >= 2 && (special_type & ~1048576u) >= 2;
    if (special_type >= 1048576 && (special_type - 1048576) < 2) normalize = false;
    bool substitute = replace_entities || is_ns_decl;
    std::uint32_t required = in_subset != 0 ? REQUIRED_IN_SUBSET : REQUIRED_OUTSIDE;
    SBuf buf(text_limit());
    unsigned char q = cur_byte();
    if (q != '"' && q != '\'') {
        fatal_err_msg(39, std_text(39));
        return std::nullopt;
    }
    skip(1);
    // Most values are printable ASCII up to the closing quote, with nothing to
    // replace, expand or normalise: such a value is taken as it stands.
    if (disable_sax != 2) {
        ParserInput& in = input();
        const std::size_t end = in.end();
        std::size_t j = in.cur;
        bool spaces = false;
        while (j < end) {
            const auto d = static_cast<unsigned char>(in.buffer[j]);
            if (d == q || d < 0x20 || d >= 0x80 || d == '&' || d == '<') break;
            spaces = spaces || d == ' ';
            ++j;
        }
        if (j < end && static_cast<unsigned char>(in.buffer[j]) == q && !(normalize && spaces) &&
            j - in.cur <= text_limit()) {
            AttValue plain{std::string(std::string_view(in.buffer).substr(in.cur, j - in.cur)),
                           false};
            in.col += static_cast<decltype(in.col)>(j - in.cur);
            in.cur = j;
            skip(1);
            return plain;
        }
    }
    bool in_space = true;
    bool normalized = false;
    ParserInput& in = input();
    std::size_t run = in.cur;
    auto flush = [&] {
        ParserInput& i2 = input();
        if (i2.cur > run) buf.add_bytes(std::string_view(i2.buffer).substr(run, i2.cur - run));
        run = i2.cur;
    };
    auto fail = [&]() -> std::optional<AttValue> {
        buf.cleanup(*this, "AttValue length too long");
        return std::nullopt;
    };
    while (true) {
        if (disable_sax == 2) return fail();
        ParserInput& i2 = input();
        if (i2.at_end()) {
            flush();
            fatal_err_msg(40, "AttValue: ' expected\n");
            return fail();
        }
        unsigned char c = i2.cur_byte();
        if (c >= 0x80) {
            std::size_t len = utf8_multibyte_len(*this, "invalid character in attribute value\n");
            if (len == 0) {
                flush();
                buf.add_char(0xFFFD);
                i2.cur += 1;
                i2.col += 1;
                run = i2.cur;
            } else {
                i2.cur += len;
                i2.col += 1;
            }
            in_space = false;
            continue;
        }
        if (c > 0x20 && c != '&') {
            if (c == q) break;
            if (c == '<') fatal_err_msg(38, std_text(38));
            in_space = false;
            // The plain ASCII bytes that follow take this same step: all at once.
            std::size_t j = i2.cur + 1;
            const std::size_t end = i2.end();
            while (j < end) {
                const auto d = static_cast<unsigned char>(i2.buffer[j]);
                if (d <= 0x20 || d >= 0x80 || d == '&' || d == '<' || d == q) break;
                ++j;
            }
            i2.col += static_cast<decltype(i2.col)>(j - i2.cur);
            i2.cur = j;
            continue;
        }
        if (c <= 0x20 && c != '\t' && c != '\n' && c != '\r' && c != ' ') {
            flush();
            fatal_err_msg(9, "invalid character in attribute value\n");
            buf.add_char(0xFFFD);
            in_space = false;
            i2.cur += 1;
            i2.col += 1;
            run = i2.cur;
            continue;
        }
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
            if (c == '\r' && i2.nxt(1) == '\n') {
                flush();
                i2.cur += 1;
                run = i2.cur;
                c = '\n';
            }
            if (normalize && in_space) {
                flush();
                normalized = true;
                if (c == '\n') {
                    ++i2.line;
                    i2.col = 1;
                } else {
                    ++i2.col;
                }
                i2.cur += 1;
                run = i2.cur;
            } else if (c == ' ') {
                ++i2.col;
                i2.cur += 1;
            } else {
                flush();
                buf.add_char(' ');
                if (c == '\n') {
                    ++i2.line;
                    i2.col = 1;
                } else {
                    ++i2.col;
                }
                i2.cur += 1;
                run = i2.cur;
            }
            in_space = true;
            continue;
        }
        // '&'
        flush();
        if (i2.nxt(1) == '#') {
            std::uint32_t v = parse_char_ref();
            run = input().cur;
            if (v == 0) return fail();
            if (v == '&' && !substitute) {
                buf.add_bytes("&#38;");
                in_space = false;
            } else if (v == ' ') {
                if (normalize && in_space)
                    normalized = true;
                else
                    buf.add_char(' ');
                in_space = true;
            } else {
                buf.add_char(v);
                in_space = false;
            }
            continue;
        }
        Name name = parse_entity_ref_internal();
        run = input().cur;
        if (!name) continue;
        std::uint32_t id = lookup_general_entity(name, true);
        run = input().cur;
        if (id == 0) continue;
        if (id & tree::PREDEFINED_ENTITY_BIT) {
            char ch = entities::PREDEFINED_CHARS[id & 0x7FFFFFFF];
            if (!substitute && ch == '&')
                buf.add_bytes("&#38;");
            else
                buf.add_char(static_cast<unsigned char>(ch));
            in_space = false;
            continue;
        }
        tree::Entity* e = entity_record(id);
        if (!e) continue;
        if (substitute) {
            if (e->content) {
                std::string content = *e->content;
                bool r = expand_entity_in_att_value(*this, buf, content, id, normalize, in_space,
                                                    inputs.size(), true);
                normalized = normalized || r;
            }
        } else {
            if ((e->flags & required) != required)
                check_entity_in_att_value(*this, id, inputs.size());
            e = entity_record(id);
            if (parser_entity_check(e->expanded_size)) {
                if (e->content) e->content->clear();
                return fail();
            }
            buf.add_bytes("&");
            buf.add_bytes(e->name.view());
            buf.add_bytes(";");
            in_space = false;
        }
        run = input().cur;
    }
    flush();
    if (normalize && in_space && buf.size() > 0) {
        buf.drop_last();
        normalized = true;
    }
    auto text = buf.finish(*this, "AttValue length too long");
    skip(1);
    if (!text) return std::nullopt;
    return AttValue{std::move(*text), normalized};
}

std::optional<std::string> ParserCtxt::expand_entities_in_att_value(std::string_view value,
                                                                    bool normalize) {
    SBuf buf(text_limit());
    bool in_space = true;
    expand_entity_in_att_value(*this, buf, value, 0, normalize, in_space, inputs.size(), false);
    if (normalize && in_space && buf.size() > 0) buf.drop_last();
    return buf.finish(*this, "AttValue length too long");
}

// ---- entity values ----

std::optional<std::string> ParserCtxt::parse_entity_value(std::string& original) {
    SBuf buf(text_limit());
    unsigned char q = cur_byte();
    if (q != '"' && q != '\'') {
        fatal_err_msg(39, std_text(39));
        return std::nullopt;
    }
    ParserInput& in = input();
    in.cur += 1;
    in.col += 1;
    std::size_t start = in.cur;
    auto abandon = [&]() -> std::optional<std::string> {
        buf.cleanup(*this, "entity length too long");
        return std::nullopt;
    };
    while (true) {
        if (disable_sax == 2) return abandon();
        ParserInput& i2 = input();
        if (i2.at_end()) {
            fatal_err_msg(37, "(null)");
            return abandon();
        }
        unsigned char c = i2.cur_byte();
        if (c == 0) {
            fatal_err_msg(9, "invalid character in entity value\n");
            return abandon();
        }
        if (c == q) break;
        if (c == '\n') {
            ++i2.line;
            i2.col = 1;
        } else {
            ++i2.col;
        }
        ++i2.cur;
    }
    std::string raw =
        std::string(std::string_view(input().buffer).substr(start, input().cur - start));
    original = parser_internals::to_valid_utf8(raw);

    // Expansion of parameter entities and character references; general references stay.
    struct Frame {
        std::string text;
        std::size_t pos;
        std::size_t run;
        std::uint32_t entity;
    };
    std::size_t max_depth = (options & LARGE_LIMITS) ? 40 : 20;
    std::vector<Frame> stack;
    std::size_t depth = inputs.size() + 1;
    bool stop = false;
    if (depth > max_depth) {
        fatal_err_msg(114, "Maximum entity nesting depth exceeded");
        stop = true;
    } else {
        stack.push_back(Frame{raw, 0, 0, 0});
    }
    while (!stack.empty() && !stop) {
        Frame& f = stack.back();
        std::string_view t = f.text;
        auto flush = [&](std::size_t at) {
            if (at > f.run) buf.add_bytes(t.substr(f.run, at - f.run));
        };
        if (f.pos >= t.size() || disable_sax == 2) {
            flush(f.pos);
            if (f.entity) {
                if (tree::Entity* e = entity_record(f.entity)) e->flags &= ~ENTITY_EXPANDING;
            }
            stack.pop_back();
            continue;
        }
        auto b = static_cast<unsigned char>(t[f.pos]);
        if (b >= 0x80) {
            auto ch = parser_internals::get_utf8_char(t.substr(f.pos));
            if (!ch) {
                flush(f.pos);
                buf.add_char(0xFFFD);
                f.pos += 1;
                f.run = f.pos;
            } else {
                if (ch->value == 0xFFFE || ch->value == 0xFFFF)
                    fatal_err_msg(9, "invalid character in entity value\n");
                f.pos += ch->length;
            }
        } else if (b == '&' && f.pos + 1 < t.size() && t[f.pos + 1] == '#') {
            flush(f.pos);
            auto [v, rest] = parse_string_char_ref(t.substr(f.pos));
            if (v == 0) {
                stop = true;
                break;
            }
            buf.add_char(v);
            f.pos = t.size() - rest.size();
            f.run = f.pos;
        } else if (b == '&') {
            auto n = parse_string_name(t.substr(f.pos + 1));
            if (!n || n->second.empty() || n->second[0] != ';') {
                fatal_err_msg(87, "EntityValue: '&' forbidden except for entities references\n");
                stop = true;
                break;
            }
            f.pos = t.size() - n->second.size() + 1;
        } else if (b == '%') {
            flush(f.pos);
            // A parameter-entity reference.
            std::string_view rest = t.substr(f.pos);
            auto n = parse_string_name(rest.substr(1));
            if (!n) {
                fatal_err_msg(68, "parameter entity reference in value: no name\n");
                stop = true;
                break;
            }
            if (n->second.empty() || n->second[0] != ';') {
                fatal_err_msg(23, std_text(23));
                stop = true;
                break;
            }
            f.pos = t.size() - n->second.size() + 1;
            f.run = f.pos;
            has_pe_refs = true;
            Name name = dict->intern(n->first);
            std::uint32_t id = 0;
            if (sax) {
                auto keep = sax;
                id = keep->get_parameter_entity(*this, name);
            }
            if (id == 0) {
                handle_undeclared_entity(name);
                stop = true;
                break;
            }
            tree::Entity* e = entity_record(id);
            if (e->kind != tree::INTERNAL_PARAMETER_ENTITY &&
                e->kind != tree::EXTERNAL_PARAMETER_ENTITY)
                warning(27, name.view(), std::nullopt,
                        fmt::format("%{}; is not a parameter entity\n", name.view()));
            bool in_ext = in_subset == 2;
            if (!in_ext && !inputs.empty() && input().entity != 0) {
                if (tree::Entity* ie = entity_record(input().entity);
                    ie && ie->kind == tree::EXTERNAL_PARAMETER_ENTITY)
                    in_ext = true;
            }
            if (!in_ext) {
                fatal_err_msg(88, std_text(88));
                stop = true;
                break;
            }
            if (!e->content) {
                if ((options & NO_EXTERNAL_CONTENT) || (!replace_entities && !validate))
                    warning(104, name.view(), std::nullopt,
                            fmt::format("not validating will not read content for PE entity {}\n",
                                        name.view()));
                else
                    load_entity_content(id);
            }
            e = entity_record(id);
            if (parser_entity_check(e->content ? e->content->size() : 0)) {
                stop = true;
                break;
            }
            if (e->flags & ENTITY_EXPANDING) {
                fatal_err_msg(89, std_text(89));
                stop = true;
                break;
            }
            if (e->content) {
                if (stack.size() + depth > max_depth) {
                    fatal_err_msg(114, "Maximum entity nesting depth exceeded");
                    stop = true;
                    break;
                }
                e->flags |= ENTITY_EXPANDING;
                stack.push_back(Frame{*e->content, 0, 0, id});
            }
        } else if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
            fatal_err_msg(9, "invalid character in entity value\n");
            flush(f.pos);
            buf.add_char(0xFFFD);
            f.pos += 1;
            f.run = f.pos;
        } else {
            f.pos += 1;
        }
    }
    for (Frame& f : stack)
        if (f.entity)
            if (tree::Entity* e = entity_record(f.entity)) e->flags &= ~ENTITY_EXPANDING;
    // Step over the closing quote.
    next_char();
    if (stop) {
        // The expansion ended early: what was collected so far is kept as the value.
    }
    return buf.finish(*this, "entity length too long");
}

}  // namespace tovik_xml::parser::ctxt
