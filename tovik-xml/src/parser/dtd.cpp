// Document type declaration, internal and external subsets, markup declarations.
#include <fmt/format.h>

#include <tovik_common/fatal.hpp>
#include <tovik_xml/chvalid.hpp>
#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/parser/dtd.hpp>
#include <tovik_xml/parser/error_messages.hpp>
#include <tovik_xml/parser/names.hpp>
#include <tovik_xml/sax2.hpp>

namespace tovik_xml::parser::dtd {

std::unique_ptr<tree::ElementContent> fold_right(
    std::vector<std::unique_ptr<tree::ElementContent>> items, std::uint32_t kind) {
    if (items.empty()) tovik_common::fatal("a group has at least one operand");
    std::unique_ptr<tree::ElementContent> acc = std::move(items.back());
    for (std::size_t i = items.size() - 1; i-- > 0;) {
        auto node = std::make_unique<tree::ElementContent>(kind, tree::OCCUR_ONCE);
        node->first = std::move(items[i]);
        node->second = std::move(acc);
        acc = std::move(node);
    }
    return acc;
}

std::string attr_normalize_space(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) {
            if (!out.empty()) out.push_back(' ');
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

}  // namespace tovik_xml::parser::dtd

namespace tovik_xml::parser::ctxt {

using error_messages::err_string;

namespace {
std::string std_text(std::uint32_t code) { return fmt::format("{}\n", err_string(code)); }

constexpr std::string_view SAX_COMPAT_VERSION = "SAX compatibility mode document";

// Keeps general entities declared even when no document is being built (a handler that keeps
// none, or events suppressed before the document started): they go into a private document,
// which the document reader drops at the end.
void entity_decl_sax_compat(ParserCtxt& c, Name name, std::uint32_t kind,
                            std::optional<std::string_view> pub,
                            std::optional<std::string_view> sys,
                            std::optional<std::string_view> content) {
    if (!c.document) {
        c.document = std::make_unique<tree::Document>(c.dict);
        c.document->version = std::string(SAX_COMPAT_VERSION);
    } else if (!c.document->version || *c.document->version != SAX_COMPAT_VERSION) {
        return;
    }
    if (!c.document->int_subset)
        c.document->int_subset =
            std::make_unique<tree::Dtd>(c.dict->intern("fake"), std::nullopt, std::nullopt);
    sax2::Sax2Handler{}.entity_decl(c, std::move(name), kind, pub, sys, content);
}
}  // namespace

bool ParserCtxt::in_external_markup() const {
    if (in_subset == 2) return true;
    if (inputs.empty() || !document) return false;
    std::uint32_t e = inputs.back().entity;
    return e != 0 && document->entity(e).kind == tree::EXTERNAL_PARAMETER_ENTITY;
}

void ParserCtxt::check_decl_boundary(std::size_t start_depth, std::string_view message) {
    if (validate && inputs.size() > start_depth)
        valid_err(90, std::nullopt, std::nullopt, std::string(message));
}

void ParserCtxt::parse_doc_type_decl() {
    skip(9);
    if (skip_blanks() == 0) fatal_err_msg(65, "Space required after 'DOCTYPE'\n");
    Name name = parse_name();
    if (!name) fatal_err_msg(68, "document type declaration: no DOCTYPE name !\n");
    int_sub_name = name;
    skip_blanks();
    auto [pub, sys] = parse_external_id(true);
    if (pub || sys) has_external_subset = true;
    ext_sub_system = pub;
    ext_sub_uri = sys;
    skip_blanks();
    with_sax([&](sax::SaxHandler& h) {
        std::optional<std::string_view> p, s;
        if (pub) p = *pub;
        if (sys) s = *sys;
        h.internal_subset(*this, name, p, s);
    });
    if (cur_byte() != '[' && cur_byte() != '>') fatal_err_msg(61, std_text(61));
}

void ParserCtxt::parse_internal_subset() {
    if (cur_byte() == '[') {
        std::size_t base = inputs.size();
        next_char();
        skip_blanks();
        while (true) {
            if (disable_sax == 2) return;
            if (input().at_end()) {
                if (inputs.size() <= base) {
                    fatal_err_msg(118, std_text(118));
                    return;
                }
                pop_pe();
                skip_blanks();
                continue;
            }
            if (cur_byte() == ']' && inputs.size() <= base) {
                next_char();
                skip_blanks();
                break;
            }
            if (in_external_markup() && cmp("<![")) {
                parse_conditional_sections();
            } else if (cmp("<!") || cmp("<?")) {
                parse_markup_decl();
            } else if (cur_byte() == '%') {
                parse_pe_ref_internal(true);
            } else {
                fatal_err_msg(118, std_text(118));
                while (inputs.size() > base && disable_sax != 2) pop_pe();
                return;
            }
            skip_blanks();
        }
    }
    if (cur_byte() == '>') {
        next_char();
    } else {
        fatal_err_msg(61, std_text(61));
    }
}

void ParserCtxt::parse_external_subset(std::optional<std::string_view> public_id,
                                       std::optional<std::string_view> system_id) {
    sax2 = true;
    detect_encoding();
    if (input().available() >= 5 && cmp("<?xml")) parse_text_decl();
    if (!document) {
        document = std::make_unique<tree::Document>(dict);
        document->version = "1.0";
    }
    if (!document->int_subset)
        document->int_subset = std::make_unique<tree::Dtd>(Name{}, public_id, system_id);
    in_subset = 2;
    std::size_t base = inputs.size();
    skip_blanks();
    while (true) {
        if (disable_sax == 2) return;
        if (input().at_end()) {
            if (inputs.size() <= base) {
                check_eof(60);
                return;
            }
            pop_pe();
        } else if (cur_byte() == '%') {
            parse_pe_ref_internal(true);
        } else if (cmp("<![")) {
            parse_conditional_sections();
        } else if (cmp("<!") || cmp("<?")) {
            parse_markup_decl();
        } else {
            fatal_err_msg(60, std_text(60));
            while (inputs.size() > base && disable_sax != 2) pop_pe();
            return;
        }
        skip_blanks();
    }
}

void ParserCtxt::parse_markup_decl() {
    if (cmp("<!")) {
        unsigned char c = nxt(2);
        if (c == 'E') {
            if (nxt(3) == 'L')
                parse_element_decl();
            else if (nxt(3) == 'N')
                parse_entity_decl();
            else
                skip(2);
        } else if (c == 'A') {
            parse_attribute_list_decl();
        } else if (c == 'N') {
            parse_notation_decl();
        } else if (c == '-') {
            parse_comment();
        } else {
            std::uint32_t code = in_subset == 2 ? 60 : 118;
            fatal_err_msg(code, std_text(code));
            skip(2);
        }
    } else if (cmp("<?")) {
        parse_pi();
    }
}

void ParserCtxt::parse_conditional_sections() {
    if (disable_sax == 2) return;
    std::size_t base = inputs.size();
    std::size_t include_depth = 0;
    std::size_t ref_depth = base;
    bool entered = false;
    auto boundary = [&] {
        if (validate && inputs.size() > ref_depth)
            valid_err(90, std::nullopt, std::nullopt,
                      "All markup of the conditional section is not in the same entity\n");
    };
    while (true) {
        if (input().at_end()) {
            if (inputs.size() <= base) {
                fatal_err_msg(60, std_text(60));
                return;
            }
            pop_pe();
            ref_depth = inputs.size();
        } else if (cmp("<![")) {
            skip(3);
            skip_blank_chars_pe();
            std::size_t avail = input().available();
            if (avail >= 7 && cmp("INCLUDE")) {
                skip(7);
                skip_blank_chars_pe();
                if (cur_byte() != '[') {
                    fatal_err_msg(83, std_text(83));
                    return;
                }
                boundary();
                next_char();
                ++include_depth;
            } else if (avail >= 6 && cmp("IGNORE")) {
                skip(6);
                skip_blank_chars_pe();
                if (cur_byte() != '[') {
                    fatal_err_msg(83, std_text(83));
                    return;
                }
                boundary();
                next_char();
                std::size_t ignore_depth = 0;
                while (disable_sax != 2) {
                    if (cmp("<![")) {
                        skip(3);
                        ++ignore_depth;
                    } else if (cmp("]]>")) {
                        skip(3);
                        if (ignore_depth == 0) break;
                        --ignore_depth;
                    } else if (input().at_end()) {
                        fatal_err_msg(59, std_text(59));
                        return;
                    } else {
                        next_char();
                    }
                }
                boundary();
            } else {
                fatal_err_msg(95, std_text(95));
                return;
            }
            entered = false;
        } else if (cmp("<?") || (cmp("<!") && nxt(2) != '[')) {
            parse_markup_decl();
            entered = false;
        } else if (include_depth > 0 && cmp("]]>")) {
            if (entered) {
                fatal_err_msg(83, "Parameter entity must match extSubsetDecl\n");
                return;
            }
            boundary();
            skip(3);
            --include_depth;
            entered = false;
        } else if (cur_byte() == '%') {
            parse_pe_ref_internal(true);
            if (inputs.size() > ref_depth) {
                ref_depth = inputs.size();
                entered = true;
            }
        } else {
            fatal_err_msg(60, std_text(60));
            return;
        }
        if (include_depth == 0) return;
        skip_blanks();
        if (disable_sax == 2) return;
    }
}

// ---- element declarations ----

namespace {
struct Balanced {
    ParserCtxt& c;
    std::size_t open_depth;
    void operator()() {
        c.skip_blanks();
        auto in_pe = [&] {
            std::uint32_t e = c.input().entity;
            if (e == 0 || !c.document) return false;
            auto k = c.document->entity(e).kind;
            return k == tree::INTERNAL_PARAMETER_ENTITY || k == tree::EXTERNAL_PARAMETER_ENTITY;
        };
        if (!c.in_external_markup() && !in_pe()) return;
        while (c.disable_sax != 2) {
            if (c.input().at_end()) {
                if (c.validate && c.inputs.size() <= open_depth)
                    c.valid_err(90, std::nullopt, std::nullopt,
                                "Element content declaration doesn't start and stop in the same "
                                "entity\n");
                if (in_pe())
                    c.pop_pe();
                else
                    return;
            } else if (c.cur_byte() == '%') {
                c.parse_pe_ref_internal(false);
            } else {
                return;
            }
            c.skip_blanks();
        }
    }
};
}  // namespace

std::unique_ptr<tree::ElementContent> ParserCtxt::parse_element_mixed_content_decl(
    std::size_t open_depth) {
    Balanced balanced{*this, open_depth};
    auto boundary = [&] {
        if (validate && inputs.size() > open_depth)
            valid_err(90, std::nullopt, std::nullopt,
                      "Element content declaration doesn't start and stop in the same entity\n");
    };
    if (!(input().available() >= 7 && cmp("#PCDATA"))) {
        fatal_err_msg(69, std_text(69));
        return nullptr;
    }
    skip(7);
    balanced();
    if (cur_byte() == ')') {
        boundary();
        next_char();
        auto node = std::make_unique<tree::ElementContent>(tree::CONTENT_PCDATA, tree::OCCUR_ONCE);
        if (cur_byte() == '*') {
            node->occurs = tree::OCCUR_MULT;
            next_char();
        }
        return node;
    }
    std::vector<Name> names;
    while (cur_byte() == '|' && disable_sax != 2) {
        next_char();
        balanced();
        Name n = parse_name();
        if (!n) {
            fatal_err_msg(68, "mixed content declaration: Name expected\n");
            return nullptr;
        }
        names.push_back(n);
        balanced();
    }
    if (cur_byte() == ')' && nxt(1) == '*') {
        boundary();
        skip(2);
        std::vector<std::unique_ptr<tree::ElementContent>> items;
        items.push_back(
            std::make_unique<tree::ElementContent>(tree::CONTENT_PCDATA, tree::OCCUR_ONCE));
        for (Name& n : names)
            items.push_back(
                std::make_unique<tree::ElementContent>(tree::CONTENT_ELEMENT, tree::OCCUR_ONCE, n));
        auto tree_root = dtd::fold_right(std::move(items), tree::CONTENT_OR);
        tree_root->occurs = tree::OCCUR_MULT;
        return tree_root;
    }
    fatal_err_msg(52, std_text(52));
    return nullptr;
}

std::unique_ptr<tree::ElementContent> ParserCtxt::parse_element_children_content_decl(
    std::size_t open_depth0) {
    // Iterative reading of nested groups: one frame per open '('.
    struct Frame {
        std::size_t open_depth;
        std::vector<std::unique_ptr<tree::ElementContent>> items;
        char sep = 0;
    };
    std::size_t max_depth = (options & LARGE_LIMITS) ? 2048 : 256;
    std::vector<Frame> frames;
    frames.push_back(Frame{open_depth0, {}, 0});
    bool need_particle = true;
    bool first = true;
    while (true) {
        Frame& f = frames.back();
        Balanced balanced{*this, f.open_depth};
        if (need_particle) {
            if (first) balanced();
            if (cur_byte() == '(') {
                std::size_t depth = frames.size() + 1;
                if (depth > max_depth) {
                    ctxt_err(
                        DOMAIN_PARSER, 114, LEVEL_FATAL, std::nullopt, std::nullopt, std::nullopt,
                        static_cast<std::int32_t>(depth),
                        fmt::format("element content declaration: depth {} too deep\n", depth));
                    return nullptr;
                }
                std::size_t od = inputs.size();
                next_char();
                frames.push_back(Frame{od, {}, 0});
                first = true;
                continue;
            }
            Name n = parse_name();
            if (!n) {
                fatal_err_msg(54, std_text(54));
                return nullptr;
            }
            auto node =
                std::make_unique<tree::ElementContent>(tree::CONTENT_ELEMENT, tree::OCCUR_ONCE, n);
            unsigned char c = cur_byte();
            if (c == '?' || c == '+' || c == '*') {
                node->occurs = c == '?'   ? tree::OCCUR_OPT
                               : c == '+' ? tree::OCCUR_PLUS
                                          : tree::OCCUR_MULT;
                next_char();
            }
            f.items.push_back(std::move(node));
            need_particle = false;
            first = false;
            if (disable_sax == 2) {
                // finish below as the known separator's kind
            }
        }
        balanced();
        unsigned char c = cur_byte();
        if (c == ')' || disable_sax == 2) {
            if (validate && inputs.size() > f.open_depth)
                valid_err(
                    90, std::nullopt, std::nullopt,
                    "Element content declaration doesn't start and stop in the same entity\n");
            next_char();
            std::uint32_t kind = f.sep == '|' ? tree::CONTENT_OR : tree::CONTENT_SEQ;
            std::size_t n_ops = f.items.size();
            auto group = dtd::fold_right(std::move(f.items), kind);
            unsigned char s = cur_byte();
            auto normalise = [](tree::ElementContent* node) {
                bool changed = false;
                while (node && node->kind == tree::CONTENT_OR) {
                    if (node->first && (node->first->occurs == tree::OCCUR_OPT ||
                                        node->first->occurs == tree::OCCUR_MULT)) {
                        node->first->occurs = tree::OCCUR_ONCE;
                        changed = true;
                    }
                    tree::ElementContent* second = node->second.get();
                    if (second &&
                        (second->occurs == tree::OCCUR_OPT || second->occurs == tree::OCCUR_MULT)) {
                        second->occurs = tree::OCCUR_ONCE;
                        changed = true;
                    }
                    node = second;
                }
                return changed;
            };
            if (s == '?') {
                group->occurs =
                    (group->occurs == tree::OCCUR_MULT || group->occurs == tree::OCCUR_PLUS)
                        ? tree::OCCUR_MULT
                        : tree::OCCUR_OPT;
                next_char();
            } else if (s == '*') {
                group->occurs = tree::OCCUR_MULT;
                normalise(group.get());
                next_char();
            } else if (s == '+') {
                group->occurs =
                    (group->occurs == tree::OCCUR_OPT || group->occurs == tree::OCCUR_MULT)
                        ? tree::OCCUR_MULT
                        : tree::OCCUR_PLUS;
                tree::ElementContent* inner = group.get();
                for (std::size_t i = 0; n_ops >= 2 && i + 2 < n_ops && inner; ++i)
                    inner = inner->second.get();
                if (normalise(inner)) group->occurs = tree::OCCUR_MULT;
                next_char();
            }
            frames.pop_back();
            if (frames.empty()) return group;
            frames.back().items.push_back(std::move(group));
            need_particle = false;
            first = false;
            continue;
        }
        if (c == ',' || c == '|') {
            if (f.sep != 0 && f.sep != static_cast<char>(c)) {
                ctxt_err(DOMAIN_PARSER, 66, LEVEL_FATAL, std::nullopt, std::nullopt, std::nullopt,
                         f.sep, fmt::format("element content declaration: '{}' expected\n", f.sep));
                return nullptr;
            }
            f.sep = static_cast<char>(c);
            next_char();
            balanced();
            need_particle = true;
            first = false;
            continue;
        }
        fatal_err_msg(55, std_text(55));
        return nullptr;
    }
}

void ParserCtxt::parse_element_decl() {
    if (!cmp("<!")) return;
    skip(2);
    std::size_t start_depth = inputs.size();
    if (!(input().available() >= 7 && cmp("ELEMENT"))) return;
    skip(7);
    if (skip_blank_chars_pe() == 0) {
        fatal_err_msg(65, "Space required after 'ELEMENT'\n");
        return;
    }
    Name name = parse_name();
    if (!name) {
        fatal_err_msg(68, "element declaration: no name for Element\n");
        return;
    }
    if (skip_blank_chars_pe() == 0) fatal_err_msg(65, "Space required after the element name\n");
    std::uint32_t type;
    std::unique_ptr<tree::ElementContent> content;
    if (input().available() >= 5 && cmp("EMPTY")) {
        skip(5);
        type = tree::ELEMENT_TYPE_EMPTY;
    } else if (cmp("ANY")) {
        skip(3);
        type = tree::ELEMENT_TYPE_ANY;
    } else if (cur_byte() == '(') {
        std::size_t open_depth = inputs.size();
        next_char();
        Balanced{*this, open_depth}();
        if (input().available() >= 7 && cmp("#PCDATA")) {
            content = parse_element_mixed_content_decl(open_depth);
            type = tree::ELEMENT_TYPE_MIXED;
        } else {
            content = parse_element_children_content_decl(open_depth);
            type = tree::ELEMENT_TYPE_ELEMENT;
        }
        if (!content) return;
        skip_blank_chars_pe();
    } else {
        fatal_err_msg(54, "element declaration: 'EMPTY', 'ANY' or '(' expected\n");
        return;
    }
    skip_blank_chars_pe();
    if (cur_byte() != '>') {
        fatal_err_msg(73, std_text(73));
        return;
    }
    check_decl_boundary(start_depth,
                        "Element declaration doesn't start and stop in the same entity\n");
    next_char();
    with_sax([&](sax::SaxHandler& h) { h.element_decl(*this, name, type, content.get()); });
}

// ---- attribute-list declarations ----

std::optional<std::vector<Name>> ParserCtxt::parse_enumeration_type() {
    if (cur_byte() != '(') {
        fatal_err_msg(50, std_text(50));
        return std::nullopt;
    }
    std::vector<Name> out;
    do {
        next_char();
        skip_blank_chars_pe();
        auto tok = parse_nmtoken();
        if (!tok) {
            fatal_err_msg(67, std_text(67));
            if (out.empty()) return std::nullopt;
            return out;
        }
        Name n = dict->intern(*tok);
        bool dup = false;
        if (validate)
            for (const Name& o : out)
                if (o == n) dup = true;
        if (dup)
            valid_err(541, n.view(), std::nullopt,
                      fmt::format("standalone: attribute enumeration value token {} duplicated\n",
                                  n.view()));
        else
            out.push_back(n);
        skip_blank_chars_pe();
    } while (cur_byte() == '|');
    if (cur_byte() == ')') {
        next_char();
    } else {
        fatal_err_msg(51, std_text(51));
        if (out.empty()) return std::nullopt;
    }
    return out;
}

std::optional<std::vector<Name>> ParserCtxt::parse_notation_type() {
    if (cur_byte() != '(') {
        fatal_err_msg(48, std_text(48));
        return std::nullopt;
    }
    std::vector<Name> out;
    do {
        next_char();
        skip_blank_chars_pe();
        Name n = parse_name();
        if (!n) {
            fatal_err_msg(68, "Name expected in NOTATION declaration\n");
            return std::nullopt;
        }
        bool dup = false;
        if (validate)
            for (const Name& o : out)
                if (o == n) dup = true;
        if (dup)
            valid_err(541, n.view(), std::nullopt,
                      fmt::format("standalone: attribute notation value token {} duplicated\n",
                                  n.view()));
        else
            out.push_back(n);
        skip_blank_chars_pe();
    } while (cur_byte() == '|');
    if (cur_byte() == ')') {
        next_char();
        return out;
    }
    fatal_err_msg(49, std_text(49));
    return std::nullopt;
}

std::optional<std::pair<std::uint32_t, std::vector<Name>>> ParserCtxt::parse_attribute_type() {
    std::size_t avail = input().available();
    auto kw = [&](std::string_view k) { return avail >= k.size() && cmp(k); };
    if (kw("CDATA")) {
        skip(5);
        return std::pair{1u, std::vector<Name>{}};
    }
    if (kw("IDREFS")) {
        skip(6);
        return std::pair{4u, std::vector<Name>{}};
    }
    if (kw("IDREF")) {
        skip(5);
        return std::pair{3u, std::vector<Name>{}};
    }
    if (kw("ID")) {
        skip(2);
        return std::pair{2u, std::vector<Name>{}};
    }
    if (kw("ENTITY")) {
        skip(6);
        return std::pair{5u, std::vector<Name>{}};
    }
    if (kw("ENTITIES")) {
        skip(8);
        return std::pair{6u, std::vector<Name>{}};
    }
    if (kw("NMTOKENS")) {
        skip(8);
        return std::pair{8u, std::vector<Name>{}};
    }
    if (kw("NMTOKEN")) {
        skip(7);
        return std::pair{7u, std::vector<Name>{}};
    }
    if (kw("NOTATION")) {
        skip(8);
        if (skip_blank_chars_pe() == 0) {
            fatal_err_msg(65, "Space required after 'NOTATION'\n");
            return std::nullopt;
        }
        auto l = parse_notation_type();
        if (!l) return std::nullopt;
        return std::pair{10u, std::move(*l)};
    }
    auto l = parse_enumeration_type();
    if (!l) return std::nullopt;
    return std::pair{9u, std::move(*l)};
}

std::pair<std::uint32_t, std::optional<std::string>> ParserCtxt::parse_default_decl() {
    std::size_t avail = input().available();
    if (avail >= 9 && cmp("#REQUIRED")) {
        skip(9);
        return {2, std::nullopt};
    }
    if (avail >= 8 && cmp("#IMPLIED")) {
        skip(8);
        return {3, std::nullopt};
    }
    std::uint32_t kind = 1;
    if (avail >= 6 && cmp("#FIXED")) {
        skip(6);
        kind = 4;
        if (skip_blank_chars_pe() == 0) fatal_err_msg(65, "Space required after '#FIXED'\n");
    }
    auto v = parse_att_value_internal(0, false);
    if (!v) {
        fatal_err_msg(err_no, "Attribute default value declaration error\n");
        return {kind, std::nullopt};
    }
    return {kind, std::move(v->value)};
}

void ParserCtxt::parse_attribute_list_decl() {
    if (!cmp("<!")) return;
    skip(2);
    std::size_t start_depth = inputs.size();
    if (!(input().available() >= 7 && cmp("ATTLIST"))) return;
    skip(7);
    if (skip_blank_chars_pe() == 0) fatal_err_msg(65, "Space required after '<!ATTLIST'\n");
    Name elem = parse_name();
    if (!elem) {
        fatal_err_msg(68, "ATTLIST: no name for Element\n");
        return;
    }
    skip_blank_chars_pe();
    auto split = [&](Name n) -> std::pair<Name, Name> {
        if (auto s = names::split_qname3(n.view()))
            return {dict->intern(s->first), dict->intern(s->second)};
        return {Name{}, n};
    };
    while (cur_byte() != '>' && disable_sax != 2) {
        Name attr = parse_name();
        if (!attr) {
            fatal_err_msg(68, "ATTLIST: no name for Attribute\n");
            break;
        }
        if (skip_blank_chars_pe() == 0) {
            fatal_err_msg(65, "Space required after the attribute name\n");
            break;
        }
        auto type = parse_attribute_type();
        if (!type) break;
        if (skip_blank_chars_pe() == 0) {
            fatal_err_msg(65, "Space required after the attribute type\n");
            break;
        }
        auto [def, value] = parse_default_decl();
        if (type->first != 1 && value) value = dtd::attr_normalize_space(*value);
        if (cur_byte() != '>') {
            if (skip_blank_chars_pe() == 0) {
                fatal_err_msg(65, "Space required after the attribute default value\n");
                break;
            }
        }
        with_sax([&](sax::SaxHandler& h) {
            std::optional<std::string_view> dv;
            if (value) dv = *value;
            h.attribute_decl(*this, elem, attr, type->first, def, dv, type->second);
        });
        bool external = in_external_markup();
        if (sax2 && value && def != 2 && def != 3) {
            auto [apfx, aloc] = split(attr);
            if (!atts_special.contains(AttsSpecialKey{elem, apfx, aloc})) {
                auto [epfx, eloc] = split(elem);
                DefaultAttr d;
                d.value = *value;
                d.name = aloc;
                d.prefix = apfx;
                d.expanded_size = apfx.size() + aloc.size() + value->size();
                d.default_kind = def;
                d.external = external;
                atts_default[ElementKey{eloc, epfx}].push_back(std::move(d));
            }
        }
        if (sax2) {
            auto [apfx, aloc] = split(attr);
            atts_special.try_emplace(AttsSpecialKey{elem, apfx, aloc},
                                     AttsSpecial{type->first, external});
        }
    }
    if (cur_byte() == '>') {
        check_decl_boundary(
            start_depth, "Attribute list declaration doesn't start and stop in the same entity\n");
        next_char();
    }
}

// ---- entity and notation declarations ----

std::pair<std::optional<std::string>, std::optional<std::string>> ParserCtxt::parse_external_id(
    bool strict) {
    if (input().available() < 6) return {std::nullopt, std::nullopt};
    if (cmp("SYSTEM")) {
        skip(6);
        if (skip_blanks() == 0) fatal_err_msg(65, "Space required after 'SYSTEM'\n");
        auto sys = parse_system_literal();
        if (!sys) fatal_err_msg(70, std_text(70));
        return {std::nullopt, sys};
    }
    if (cmp("PUBLIC")) {
        skip(6);
        if (skip_blanks() == 0) fatal_err_msg(65, "Space required after 'PUBLIC'\n");
        auto pub = parse_pubid_literal();
        if (!pub) fatal_err_msg(71, std_text(71));
        std::optional<std::string> sys;
        if (strict) {
            if (skip_blanks() == 0)
                fatal_err_msg(65, "Space required after the Public Identifier\n");
            sys = parse_system_literal();
            if (!sys) fatal_err_msg(70, std_text(70));
        } else {
            if (skip_blanks() == 0 || (cur_byte() != '\'' && cur_byte() != '"'))
                return {pub, std::nullopt};
            sys = parse_system_literal();
            if (!sys) fatal_err_msg(70, std_text(70));
        }
        return {pub, sys};
    }
    return {std::nullopt, std::nullopt};
}

std::optional<std::string> ParserCtxt::parse_system_literal() {
    std::size_t limit = name_limit();
    unsigned char q = cur_byte();
    if (q != '"' && q != '\'') {
        fatal_err_msg(43, std_text(43));
        return std::nullopt;
    }
    next_char();
    std::string out;
    while (true) {
        Char c = current_char();
        std::uint32_t v = c.value == INVALID_CHAR ? 0xFFFD : c.value;
        if (c.length == 0 || !chvalid::is_char_val(v) || v == q) break;
        if (out.size() >= limit) {
            fatal_err_str(110, "SystemLiteral",
                          fmt::format("{}: {}\n", err_string(110), "SystemLiteral"));
            return std::nullopt;
        }
        parser_internals::append_utf8(out, v);
        next_char();
    }
    if (cur_byte() == q) {
        next_char();
    } else {
        fatal_err_msg(44, std_text(44));
    }
    return out;
}

std::optional<std::string> ParserCtxt::parse_pubid_literal() {
    std::size_t limit = name_limit();
    unsigned char q = cur_byte();
    if (q != '"' && q != '\'') {
        fatal_err_msg(43, std_text(43));
        return std::nullopt;
    }
    next_char();
    auto pubid = [](unsigned char c) {
        return c == 0x20 || c == 0x0D || c == 0x0A || (c >= 'a' && c <= 'z') ||
               (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-'()+,./:=?;!*#@$_%").find(static_cast<char>(c)) !=
                   std::string_view::npos;
    };
    std::string out;
    while (disable_sax != 2) {
        unsigned char c = cur_byte();
        if (c == q || c == 0 || !pubid(c)) break;
        if (out.size() >= limit) {
            fatal_err_str(110, "Public ID", fmt::format("{}: {}\n", err_string(110), "Public ID"));
            return std::nullopt;
        }
        out.push_back(static_cast<char>(c));
        next_char();
    }
    if (cur_byte() == q) {
        next_char();
    } else {
        fatal_err_msg(44, std_text(44));
    }
    return out;
}

void ParserCtxt::parse_entity_decl() {
    if (!cmp("<!")) return;
    skip(2);
    std::size_t start_depth = inputs.size();
    if (!(input().available() >= 6 && cmp("ENTITY"))) return;
    skip(6);
    if (skip_blank_chars_pe() == 0) fatal_err_msg(65, "Space required after '<!ENTITY'\n");
    bool is_pe = false;
    if (cur_byte() == '%') {
        next_char();
        if (skip_blank_chars_pe() == 0) fatal_err_msg(65, "Space required after '%%'\n");
        is_pe = true;
    }
    Name name = parse_name();
    if (!name) {
        fatal_err_msg(68, "entity declaration: no name\n");
        return;
    }
    if (name.view().find(':') != std::string_view::npos)
        ns_err(205, name.view(), std::nullopt, std::nullopt,
               fmt::format("colons are forbidden from entities names '{}'\n", name.view()));
    if (skip_blank_chars_pe() == 0) fatal_err_msg(65, "Space required after the entity name\n");
    std::optional<std::string> literal;
    unsigned char q = cur_byte();
    if (q == '"' || q == '\'') {
        std::string lit;
        auto value = parse_entity_value(lit);
        if (value) literal = std::move(lit);
        if (is_pe) {
            if (value)
                with_sax([&](sax::SaxHandler& h) {
                    h.entity_decl(*this, name, tree::INTERNAL_PARAMETER_ENTITY, std::nullopt,
                                  std::nullopt, std::string_view(*value));
                });
        } else {
            with_sax([&](sax::SaxHandler& h) {
                std::optional<std::string_view> v;
                if (value) v = *value;
                h.entity_decl(*this, name, tree::INTERNAL_GENERAL_ENTITY, std::nullopt,
                              std::nullopt, v);
            });
            std::optional<std::string_view> v;
            if (value) v = *value;
            entity_decl_sax_compat(*this, name, tree::INTERNAL_GENERAL_ENTITY, std::nullopt,
                                   std::nullopt, v);
        }
    } else {
        auto [pub, sys] = parse_external_id(true);
        bool fragment = false;
        if (!pub && !sys) {
            fatal_err_msg(84, std_text(84));
        } else if (sys && sys->find('#') != std::string::npos) {
            fatal_err_msg(92, std_text(92));
            fragment = true;
        }
        std::optional<std::string_view> p, s;
        if (pub) p = *pub;
        if (sys) s = *sys;
        if (is_pe) {
            if (sys && !fragment)
                with_sax([&](sax::SaxHandler& h) {
                    h.entity_decl(*this, name, tree::EXTERNAL_PARAMETER_ENTITY, p, s, std::nullopt);
                });
        } else {
            if (cur_byte() != '>' && skip_blank_chars_pe() == 0)
                fatal_err_msg(65, "Space required before 'NDATA'\n");
            if (input().available() >= 5 && cmp("NDATA")) {
                skip(5);
                if (skip_blank_chars_pe() == 0) fatal_err_msg(65, "Space required after 'NDATA'\n");
                Name notation = parse_name();
                with_sax([&](sax::SaxHandler& h) {
                    h.unparsed_entity_decl(*this, name, p, s, notation);
                });
            } else {
                with_sax([&](sax::SaxHandler& h) {
                    h.entity_decl(*this, name, tree::EXTERNAL_GENERAL_PARSED_ENTITY, p, s,
                                  std::nullopt);
                });
                if (replace_entities)
                    entity_decl_sax_compat(*this, name, tree::EXTERNAL_GENERAL_PARSED_ENTITY, p, s,
                                           std::nullopt);
            }
        }
    }
    skip_blank_chars_pe();
    if (cur_byte() == '>') {
        check_decl_boundary(start_depth,
                            "Entity declaration doesn't start and stop in the same entity\n");
        next_char();
    } else {
        fatal_err_str(37, name.view(),
                      fmt::format("entity declaration: entity {} not terminated\n", name.view()));
    }
    if (literal && document && sax) {
        auto keep = sax;
        std::uint32_t id =
            is_pe ? keep->get_parameter_entity(*this, name) : keep->get_entity(*this, name);
        if (id != 0 && !(id & tree::PREDEFINED_ENTITY_BIT)) {
            tree::Entity& e = document->entity(id);
            if (!e.literal) e.literal = std::move(literal);
        }
    }
}

void ParserCtxt::parse_notation_decl() {
    if (!cmp("<!")) return;
    skip(2);
    std::size_t start_depth = inputs.size();
    if (!(input().available() >= 8 && cmp("NOTATION"))) return;
    skip(8);
    if (skip_blank_chars_pe() == 0) {
        fatal_err_msg(65, "Space required after '<!NOTATION'\n");
        return;
    }
    Name name = parse_name();
    if (!name) {
        fatal_err_msg(48, std_text(48));
        return;
    }
    if (name.view().find(':') != std::string_view::npos)
        ns_err(205, name.view(), std::nullopt, std::nullopt,
               fmt::format("colons are forbidden from notation names '{}'\n", name.view()));
    if (skip_blank_chars_pe() == 0) {
        fatal_err_msg(65, "Space required after the NOTATION name'\n");
        return;
    }
    auto [pub, sys] = parse_external_id(false);
    skip_blank_chars_pe();
    if (cur_byte() == '>') {
        check_decl_boundary(start_depth,
                            "Notation declaration doesn't start and stop in the same entity\n");
        next_char();
        with_sax([&](sax::SaxHandler& h) {
            std::optional<std::string_view> p, s;
            if (pub) p = *pub;
            if (sys) s = *sys;
            h.notation_decl(*this, name, p, s);
        });
    } else {
        fatal_err_msg(49, std_text(49));
    }
}

}  // namespace tovik_xml::parser::ctxt
