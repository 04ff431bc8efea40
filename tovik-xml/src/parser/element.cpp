// Start tags with attributes and namespaces, end tags, and the iterative content loop.
#include <fmt/format.h>

#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/parser/element.hpp>
#include <tovik_xml/parser/error_messages.hpp>
#include <tovik_xml/uri.hpp>

#include <array>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tovik_xml::parser::element {

namespace {
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool all_alpha(std::string_view s) {
    for (char c : s)
        if (!is_alpha(c)) return false;
    return true;
}
}  // namespace

bool check_language_id(std::string_view value) {
    if (value.size() >= 2 &&
        (value[0] == 'i' || value[0] == 'I' || value[0] == 'x' || value[0] == 'X') &&
        value[1] == '-')
        return all_alpha(value.substr(2));
    std::vector<std::string_view> tags;
    std::size_t start = 0;
    while (true) {
        std::size_t dash = value.find('-', start);
        tags.push_back(value.substr(
            start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    std::string_view first = tags[0];
    if (!all_alpha(first)) return false;
    if (first.size() >= 4 && first.size() <= 8) return tags.size() == 1;
    if (first.size() != 2 && first.size() != 3) return false;
    int p = 0;
    for (std::size_t i = 1; i < tags.size(); ++i) {
        std::string_view t = tags[i];
        int rank;
        if (!t.empty() && t[0] >= '0' && t[0] <= '9') {
            if (t.size() != 3) return false;
            for (char c : t)
                if (c < '0' || c > '9') return false;
            rank = 2;
        } else {
            if (t.empty() || !all_alpha(t)) return false;
            if (t.size() == 3)
                rank = 0;
            else if (t.size() == 4)
                rank = 1;
            else if (t.size() == 2)
                rank = 2;
            else if (t.size() >= 5 && t.size() <= 8)
                rank = 3;
            else
                return false;
        }
        if (rank < p) return false;
        if (rank == 3) return true;
        p = rank + 1;
    }
    return true;
}

}  // namespace tovik_xml::parser::element

namespace tovik_xml::parser::ctxt {

using error_messages::err_string;

namespace {
constexpr std::string_view XMLNS_NAMESPACE = "http://www.w3.org/2000/xmlns/";

struct Attr {
    enum class NsKind { None, Xml, Binding } ns = NsKind::None;
    std::size_t binding = 0;
    std::string value;
    Name local;
    Name prefix;
};

struct AttrKey {
    std::string_view local;
    std::string_view other;
    bool has_other;
    bool operator==(const AttrKey&) const = default;
};
struct AttrKeyHash {
    std::size_t operator()(const AttrKey& k) const noexcept {
        return std::hash<std::string_view>{}(k.local) * 131u +
               std::hash<std::string_view>{}(k.other) + (k.has_other ? 7u : 0u);
    }
};

// A list kept by the thread between start tags, so that reading one does not
// allocate it again. A start tag read while another one holds the list (a
// handler that parses from its callback) gets a fresh one.
template <typename T>
class ScratchList {
  public:
    ScratchList() : list_(std::move(spare())) { list_.clear(); }
    ~ScratchList() {
        list_.clear();
        spare() = std::move(list_);
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    std::vector<T>& operator*() { return list_; }

  private:
    static std::vector<T>& spare() {
        thread_local std::vector<T> kept;
        return kept;
    }
    std::vector<T> list_;
};

// The attribute keys of one start tag met so far, each with the index of its
// first attribute. A start tag holds a handful: they are compared in turn,
// and only a long list moves into a hash map.
class SeenAttrs {
  public:
    // The index of the key already held, or none after adding it with `index`.
    std::optional<std::size_t> emplace(const AttrKey& key, std::size_t index) {
        if (auto found = find(key)) return found;
        if (map_.empty() && count_ < FEW) {
            few_[count_++] = {key, index};
        } else {
            if (map_.empty()) {
                for (std::size_t n = 0; n < count_; ++n)
                    map_.emplace(few_[n].first, few_[n].second);
                count_ = 0;
            }
            map_.emplace(key, index);
        }
        return std::nullopt;
    }
    std::optional<std::size_t> find(const AttrKey& key) const {
        if (!map_.empty()) {
            auto it = map_.find(key);
            if (it == map_.end()) return std::nullopt;
            return it->second;
        }
        for (std::size_t n = 0; n < count_; ++n) {
            if (few_[n].first == key) return few_[n].second;
        }
        return std::nullopt;
    }

  private:
    static constexpr std::size_t FEW = 16;
    // Held in place: most start tags never allocate for their keys.
    std::array<std::pair<AttrKey, std::size_t>, FEW> few_{};
    std::size_t count_ = 0;
    std::unordered_map<AttrKey, std::size_t, AttrKeyHash> map_;
};
}  // namespace

void ParserCtxt::parse_element() {
    if (parse_element_start() != 0) return;
    parse_content_internal();
    if (!input().at_end()) {
        parse_element_end();
    } else if (well_formed && !name_stack.empty()) {
        fatal_err_str(77, name_stack.back().view(),
                      fmt::format("Premature end of data in tag {} line {}\n",
                                  name_stack.back().view(), start_tags.back().line));
    }
}

void ParserCtxt::parse_content_internal() {
    std::size_t name_len = name_stack.size();
    std::size_t space_len = space_stack.size();
    std::size_t node_len = node_stack.size();
    while (!input().at_end() && disable_sax != 2) {
        ParserInput& in = input();
        unsigned char c = in.cur_byte();
        if (c == '<') {
            unsigned char n = in.nxt(1);
            if (n == '?') {
                parse_pi();
            } else if (n == '!' && in.available() >= 9 && in.starts_with("<![CDATA[")) {
                parse_cdsect();
            } else if (n == '!' && in.nxt(2) == '-' && in.nxt(3) == '-') {
                parse_comment();
            } else if (n == '/') {
                if (name_stack.size() <= name_len) break;
                parse_element_end();
            } else {
                parse_element_start();
            }
        } else if (c == '&') {
            parse_reference();
        } else {
            parse_char_data_internal();
        }
    }
    if (name_stack.size() > name_len && input().at_end() && well_formed) {
        fatal_err_int(77, start_tags.back().line,
                      fmt::format("Premature end of data in tag {} line {}\n",
                                  name_stack.back().view(), start_tags.back().line));
    }
    if (node_stack.size() > node_len) node_stack.resize(node_len);
    while (name_stack.size() > name_len) {
        if (start_tags.back().ns_count != 0) ns_pop(start_tags.back().ns_count);
        name_pop();
    }
    if (space_stack.size() > space_len) space_stack.resize(space_len);
}

int ParserCtxt::parse_element_start() {
    std::size_t limit = (options & LARGE_LIMITS) ? 2048 : 256;
    std::size_t n = name_stack.size();
    if (n > limit) {
        ctxt_err(DOMAIN_PARSER, 114, LEVEL_FATAL, std::nullopt, std::nullopt, std::nullopt,
                 static_cast<std::int32_t>(n), fmt::format("Excessive depth in document: {}\n", n));
        return 2;
    }
    space_stack.push_back(space_stack.empty() || space_stack.back() == -2 ? -1
                                                                          : space_stack.back());
    auto line = static_cast<std::int32_t>(input().line);
    std::optional<std::tuple<Name, Name, Name, std::size_t>> tag;
    if (sax2) {
        tag = parse_start_tag2();
    } else if (auto name = parse_start_tag()) {
        tag = std::tuple{*name, Name{}, Name{}, std::size_t{0}};
    }
    if (!tag) {
        space_stack.pop_back();
        return 2;
    }
    auto& [local, prefix, uri, ns_count] = *tag;
    name_ns_push(local, prefix, uri, line, ns_count);
    if (cur_byte() == '>') {
        skip(1);
        return 0;
    }
    if (cur_byte() == '/' && nxt(1) == '>') {
        skip(2);
        if (sax2)
            with_sax([&](sax::SaxHandler& h) { h.end_element_ns(*this, local, prefix, uri); });
        name_pop();
        if (!space_stack.empty()) space_stack.pop_back();
        if (ns_count != 0) ns_pop(ns_count);
        return 1;
    }
    ctxt_err(DOMAIN_PARSER, 73, LEVEL_FATAL, local.view(), std::nullopt, std::nullopt, line,
             fmt::format("Couldn't find end of Start Tag {} line {}\n", local.view(), line));
    if (!node_stack.empty()) node_stack.pop_back();
    name_pop();
    if (!space_stack.empty()) space_stack.pop_back();
    if (ns_count != 0) ns_pop(ns_count);
    return 2;
}

void ParserCtxt::check_xml_space(std::string_view value) {
    if (value == "default") {
        if (space_stack.empty())
            space_stack.push_back(0);
        else
            space_stack.back() = 0;
    } else if (value == "preserve") {
        if (space_stack.empty())
            space_stack.push_back(1);
        else
            space_stack.back() = 1;
    } else {
        warning(102, value, std::nullopt,
                fmt::format("Invalid value \"{}\" for xml:space : \"default\" or \"preserve\" "
                            "expected\n",
                            value));
    }
}

std::optional<std::tuple<Name, Name, Name, std::size_t>> ParserCtxt::parse_start_tag2() {
    if (cur_byte() != '<') return std::nullopt;
    skip(1);
    ++ns_db.element_id;
    auto [prefix, local] = parse_qname();
    if (!local) {
        fatal_err_msg(68, "StartTag: invalid element name\n");
        return std::nullopt;
    }
    skip_blanks();
    ScratchList<Attr> atts_list;
    std::vector<Attr>& atts = *atts_list;
    std::size_t ns_count = 0;
    std::size_t attributes_read = 0;
    Name elem_qname;
    while (true) {
        unsigned char c = cur_byte();
        if (c == '>' || (c == '/' && nxt(1) == '>')) break;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        if (disable_sax == 2) break;
        if (++attributes_read > MAX_ATTRIBUTES) {
            fatal_err(114, "Maximum number of attributes exceeded");
            break;
        }
        auto [aprefix, alocal] = parse_qname();
        if (!alocal) {
            fatal_err_msg(68, "error parsing attribute name\n");
            break;
        }
        std::uint32_t special = 0;
        if (!atts_special.empty()) {
            if (!elem_qname) elem_qname = dict->intern_qname(prefix, local.view());
            auto it = atts_special.find(AttsSpecialKey{elem_qname, aprefix, alocal});
            if (it != atts_special.end())
                special = it->second.type + (it->second.external ? 1048576u : 0u);
        }
        skip_blanks();
        bool have_value = false;
        std::optional<AttValue> value;
        if (cur_byte() != '=') {
            ctxt_err(DOMAIN_PARSER, 41, LEVEL_FATAL, alocal.view(), std::nullopt, std::nullopt, 0,
                     fmt::format("Specification mandates value for attribute {}\n", alocal.view()));
        } else {
            next_char();
            skip_blanks();
            bool is_ns = (aprefix && aprefix == str_xmlns) || (!aprefix && alocal == str_xmlns);
            value = parse_att_value_internal(special, is_ns);
            have_value = value.has_value();
        }
        if (have_value) {
            if (validate && standalone == 1 && special >= 1048576 && value->normalized)
                valid_err(530, alocal.view(), local.view(),
                          fmt::format("standalone: normalization of attribute {} on {} by external "
                                      "subset declaration\n",
                                      alocal.view(), local.view()));
            if (aprefix == str_xml && aprefix) {
                if (alocal.is("lang") && pedantic && !element::check_language_id(value->value))
                    warning(98, value->value, std::nullopt,
                            fmt::format("Malformed value for xml:lang : {}\n", value->value));
                if (alocal.is("space")) check_xml_space(value->value);
            }
            if (!aprefix && alocal == str_xmlns) {
                Name uri = dict->intern(value->value);
                std::string_view u = uri.view();
                if (u.empty()) {
                    ns_count += static_cast<std::size_t>(ns_push(Name{}, uri, false));
                } else {
                    auto parsed = uri::XmlUri::parse(u);
                    if (!parsed)
                        ns_err(99, u, std::nullopt, std::nullopt,
                               fmt::format("xmlns: '{}' is not a valid URI\n", u));
                    else if (!parsed->scheme)
                        ns_warn(100, u, std::nullopt,
                                fmt::format("xmlns: URI {} is not absolute\n", u));
                    if (uri == str_xml_ns) {
                        ns_err(200, std::nullopt, std::nullopt, std::nullopt,
                               "xml namespace URI cannot be the default namespace\n");
                    } else if (u == XMLNS_NAMESPACE) {
                        ns_err(200, std::nullopt, std::nullopt, std::nullopt,
                               "reuse of the xmlns namespace name is forbidden\n");
                    } else {
                        ns_count += static_cast<std::size_t>(ns_push(Name{}, uri, false));
                    }
                }
            } else if (aprefix && aprefix == str_xmlns) {
                Name uri = dict->intern(value->value);
                std::string_view u = uri.view();
                if (alocal == str_xml) {
                    if (uri != str_xml_ns)
                        ns_err(200, std::nullopt, std::nullopt, std::nullopt,
                               "xml namespace prefix mapped to wrong URI\n");
                } else if (uri == str_xml_ns) {
                    ns_err(200, std::nullopt, std::nullopt, std::nullopt,
                           "xml namespace URI mapped to wrong prefix\n");
                } else if (alocal == str_xmlns) {
                    ns_err(200, std::nullopt, std::nullopt, std::nullopt,
                           "redefinition of the xmlns prefix is forbidden\n");
                } else if (u.empty()) {
                    ns_err(200, alocal.view(), std::nullopt, std::nullopt,
                           fmt::format("xmlns:{}: Empty XML namespace is not allowed\n",
                                       alocal.view()));
                } else if (u == XMLNS_NAMESPACE) {
                    ns_err(200, std::nullopt, std::nullopt, std::nullopt,
                           "reuse of the xmlns namespace name is forbidden\n");
                } else {
                    auto parsed = uri::XmlUri::parse(u);
                    if (!parsed)
                        ns_err(
                            99, alocal.view(), u, std::nullopt,
                            fmt::format("xmlns:{}: '{}' is not a valid URI\n", alocal.view(), u));
                    else if (!parsed->scheme && pedantic)
                        ns_warn(
                            100, alocal.view(), u,
                            fmt::format("xmlns:{}: URI {} is not absolute\n", alocal.view(), u));
                    ns_count += static_cast<std::size_t>(ns_push(alocal, uri, false));
                }
            } else {
                if (atts.size() >= MAX_ATTRIBUTES) {
                    fatal_err(114, "Maximum number of attributes exceeded");
                } else {
                    atts.push_back(
                        Attr{Attr::NsKind::None, 0, std::move(value->value), alocal, aprefix});
                }
            }
        }
        c = cur_byte();
        if (c == '>' || (c == '/' && nxt(1) == '>')) break;
        if (skip_blanks() == 0) {
            fatal_err_msg(65, "attributes construct error\n");
            break;
        }
    }

    // Defaults declared in the DTD.
    std::vector<const DefaultAttr*> defaults;
    std::size_t nb_defaults_counted = 0;
    if (!atts_default.empty()) {
        auto it = atts_default.find(ElementKey{local, prefix});
        if (it != atts_default.end()) {
            for (const DefaultAttr& d : it->second) {
                bool decl_default = !d.prefix && d.name == str_xmlns;
                bool decl_prefixed = d.prefix && d.prefix == str_xmlns;
                if (decl_default || decl_prefixed) {
                    if (parser_entity_check(d.expanded_size)) break;
                    Name uri = dict->intern(d.value);
                    ns_count += static_cast<std::size_t>(
                        ns_push(decl_default ? Name{} : d.name, uri, true));
                } else {
                    defaults.push_back(&d);
                }
            }
        }
    }

    auto resolve = [&](Attr& a, std::string_view elem_local) {
        if (!a.prefix) return;
        if (a.prefix == str_xml) {
            a.ns = Attr::NsKind::Xml;
            return;
        }
        auto [found, idx] = ns_lookup_in_entity(a.prefix);
        if (found) {
            a.ns = Attr::NsKind::Binding;
            a.binding = idx;
        } else {
            ns_err(201, a.prefix.view(), a.local.view(), elem_local,
                   fmt::format("Namespace prefix {} for {} on {} is not defined\n", a.prefix.view(),
                               a.local.view(), elem_local));
        }
    };
    auto ns_name = [&](const Attr& a) -> std::string_view {
        if (a.ns == Attr::NsKind::Xml) return str_xml_ns.view();
        if (a.ns == Attr::NsKind::Binding) return ns_table.at(a.binding).uri.view();
        return {};
    };
    for (Attr& a : atts) resolve(a, local.view());

    std::size_t nb_explicit = atts.size();
    bool second_pass = false;
    std::size_t nb_defaulted = 0;
    // `seen` is made only where two attributes can meet: most start tags have one or none (and
    // making it costs as much as reading a short tag).
    auto check_and_default = [&](SeenAttrs* seen) {
        if (seen != nullptr && nb_explicit > 0) {
            std::size_t plain_dups = 0, ns_dups = 0;
            for (std::size_t j = 0; j < atts.size(); ++j) {
                Attr& a = atts[j];
                AttrKey key{a.local.view(), ns_name(a), a.ns != Attr::NsKind::None};
                if (auto earlier = seen->emplace(key, j)) {
                    const Attr& i = atts[*earlier];
                    if (i.prefix == a.prefix) {
                        err_attribute_dup(a.prefix, a.local);
                        ++plain_dups;
                    } else {
                        ns_err(203, a.local.view(), ns_name(a), std::nullopt,
                               fmt::format("Namespaced Attribute {} in '{}' redefined\n",
                                           a.local.view(), ns_name(a)));
                        ++ns_dups;
                    }
                }
            }
            second_pass = plain_dups == 0 && ns_dups >= 2;
        }
        for (const DefaultAttr* d : defaults) {
            Attr a{Attr::NsKind::None, 0, {}, d->name, d->prefix};
            resolve(a, local.view());
            if (seen != nullptr) {
                AttrKey key{a.local.view(), ns_name(a), a.ns != Attr::NsKind::None};
                if (auto earlier = seen->find(key)) {
                    if (atts[*earlier].prefix == a.prefix) continue;
                    ns_err(203, a.local.view(), ns_name(a), std::nullopt,
                           fmt::format("Namespaced Attribute {} in '{}' redefined\n",
                                       a.local.view(), ns_name(a)));
                } else {
                    seen->emplace(key, atts.size());
                }
            }
            if (parser_entity_check(d->expanded_size)) break;
            if (atts.size() >= MAX_ATTRIBUTES) {
                fatal_err(114, "Maximum number of attributes exceeded");
                break;
            }
            a.value = d->value;
            atts.push_back(std::move(a));
            if (validate && standalone == 1 && d->external)
                valid_err(
                    538, d->name.view(), local.view(),
                    fmt::format("standalone: attribute {} on {} defaulted from external subset\n",
                                d->name.view(), local.view()));
            ++nb_defaulted;
            ++nb_defaults_counted;
        }
    };
    if (nb_explicit + defaults.size() >= 2) {
        SeenAttrs seen;
        check_and_default(&seen);
    } else {
        check_and_default(nullptr);
    }
    if (second_pass) {
        SeenAttrs qseen;
        for (std::size_t j = 0; j < nb_explicit; ++j) {
            const Attr& a = atts[j];
            if (!a.prefix) continue;
            if (qseen.emplace(AttrKey{a.local.view(), a.prefix.view(), true}, j))
                err_attribute_dup(a.prefix, a.local);
        }
    }

    Name uri;
    if (prefix && prefix == str_xml) {
        uri = str_xml_ns;
    } else {
        auto [found, idx] = ns_lookup_in_entity(prefix);
        if (found && !ns_table[idx].uri.view().empty()) {
            uri = ns_table[idx].uri;
        } else if (prefix) {
            ns_err(201, prefix.view(), local.view(), std::nullopt,
                   fmt::format("Namespace prefix {} on {} is not defined\n", prefix.view(),
                               local.view()));
        }
    }
    if (events_on()) {
        // The list is taken only for a tag with attributes.
        std::optional<ScratchList<sax::SaxAttribute>> sax_list;
        std::span<const sax::SaxAttribute> sax_atts;
        if (!atts.empty()) {
            std::vector<sax::SaxAttribute>& list = *sax_list.emplace();
            list.reserve(atts.size());
            for (Attr& a : atts) {
                Name auri;
                if (a.ns == Attr::NsKind::Xml)
                    auri = str_xml_ns;
                else if (a.ns == Attr::NsKind::Binding)
                    auri = ns_table.at(a.binding).uri;
                list.push_back(sax::SaxAttribute{std::move(a.value), a.local, a.prefix, auri});
            }
            sax_atts = list;
        }
        std::vector<sax::SaxNamespace> nss;
        nss.reserve(ns_count);
        for (std::size_t i = ns_table.size() - ns_count; i < ns_table.size(); ++i)
            nss.push_back(sax::SaxNamespace{ns_table[i].prefix, ns_table[i].uri});
        with_sax([&](sax::SaxHandler& h) {
            h.start_element_ns(*this, local, prefix, uri, nss, sax_atts, nb_defaulted);
        });
    }
    return std::tuple{local, prefix, uri, ns_count};
}

std::optional<Name> ParserCtxt::parse_start_tag() {
    if (cur_byte() != '<') return std::nullopt;
    skip(1);
    Name name = parse_name();
    if (!name) {
        fatal_err_msg(68, "start tag: invalid element name\n");
        return std::nullopt;
    }
    skip_blanks();
    std::unordered_set<Name> seen;
    std::size_t attributes_read = 0;
    while (true) {
        unsigned char c = cur_byte();
        if (c == '>' || (c == '/' && nxt(1) == '>')) break;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        if (disable_sax == 2) break;
        if (++attributes_read > MAX_ATTRIBUTES) {
            fatal_err(114, "Maximum number of attributes exceeded");
            break;
        }
        auto attribute = parse_attribute();
        if (!attribute) break;
        // Values are not kept in this mode; only the names are checked.
        if (attribute->second && !seen.insert(attribute->first).second)
            err_attribute_dup(Name{}, attribute->first);
        c = cur_byte();
        if (c == '>' || (c == '/' && nxt(1) == '>')) continue;
        if (skip_blanks() == 0) fatal_err_msg(65, "attributes construct error\n");
    }
    return name;
}

std::optional<std::pair<Name, std::optional<std::string>>> ParserCtxt::parse_attribute() {
    Name name = parse_name();
    if (!name) {
        fatal_err_msg(68, "error parsing attribute name\n");
        return std::nullopt;
    }
    skip_blanks();
    if (cur_byte() != '=') {
        fatal_err_str(41, name.view(),
                      fmt::format("Specification mandates value for attribute {}\n", name.view()));
        return std::pair{name, std::optional<std::string>{}};
    }
    next_char();
    skip_blanks();
    auto value = parse_att_value_internal(0, false);
    if (!value) return std::pair{name, std::optional<std::string>{}};
    if (name.is("xml:lang") && pedantic && !element::check_language_id(value->value))
        warning(98, value->value, std::nullopt,
                fmt::format("Malformed value for xml:lang : {}\n", value->value));
    if (name.is("xml:space")) check_xml_space(value->value);
    return std::pair{name, std::optional<std::string>{std::move(value->value)}};
}

void ParserCtxt::parse_end_tag1() {
    if (name_stack.empty()) return;
    if (!cmp("</")) {
        fatal_err_msg(74, "end tag: '</' not found\n");
        return;
    }
    skip(2);
    Name name = name_stack.back();
    NameMatch m = parse_name_and_compare(name);
    skip_blanks();
    if (cur_byte() == '>')
        skip(1);
    else
        fatal_err_msg(73, fmt::format("{}\n", err_string(73)));
    report_tag_mismatch(name, 0, m);
    name_pop();
    if (!space_stack.empty()) space_stack.pop_back();
}

void ParserCtxt::parse_element_end() {
    if (!sax2) {
        parse_end_tag1();
        return;
    }
    if (name_stack.empty()) {
        if (cmp("</")) skip(2);
        return;
    }
    StartTag tag = start_tags.back();
    Name name = name_stack.back();
    if (!cmp("</")) {
        fatal_err_msg(74, fmt::format("{}\n", err_string(74)));
        name_pop();
        return;
    }
    skip(2);
    NameMatch m = parse_qname_and_compare(name, tag.prefix);
    skip_blanks();
    if (cur_byte() == '>')
        skip(1);
    else
        fatal_err_msg(73, fmt::format("{}\n", err_string(73)));
    report_tag_mismatch(name, tag.line, m);
    with_sax([&](sax::SaxHandler& h) { h.end_element_ns(*this, name, tag.prefix, tag.uri); });
    if (!space_stack.empty()) space_stack.pop_back();
    if (tag.ns_count != 0) ns_pop(tag.ns_count);
    name_pop();
}

void ParserCtxt::report_tag_mismatch(Name expected, std::int32_t line, const NameMatch& m) {
    if (m.kind == NameMatch::Kind::Same) return;
    std::string found = m.kind == NameMatch::Kind::Different ? m.name.str() : "unparsable";
    ctxt_err(DOMAIN_PARSER, 76, LEVEL_FATAL, expected.view(), found, std::nullopt, line,
             fmt::format("Opening and ending tag mismatch: {} line {} and {}\n", expected.view(),
                         line, found));
}

}  // namespace tovik_xml::parser::ctxt
