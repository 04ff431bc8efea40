// Identity constraints (XML Schema Part 1, 3.11.4 Identity-constraint
// Satisfied) checked in one streaming pass: selectors and fields are
// streaming patterns pushed with every element and attribute; key sequences
// are collected per target, duplicates found by the hash form of their
// canonical values, and node tables passed up to the keyrefs that need them.

#include "schema_processor/fixup.hpp"
#include "schema_processor/validate.hpp"
#include "tovik_xsd/schema_processor/report.hpp"
#include "tovik_xsd/schema_processor/validate_simple.hpp"

namespace tovik_xsd::schema_processor::validate_idc {

using namespace schemas_internals;
using ctxt::IdcBinding;
using ctxt::IdcKey;
using ctxt::IdcKeyRef;
using ctxt::IdcMatcher;
using ctxt::IdcNode;
using ctxt::IdcNodeRef;
using ctxt::IdcStateObj;
using ctxt::KeySeq;
using ctxt::SchemaNodeInfo;

namespace {

constexpr std::string_view REGISTER = "idc_register_matchers";
constexpr std::string_view HISTORY = "xpath_process_history";
constexpr std::string_view NO_AIDC = "Could not find an augmented IDC item for an IDC definition";
constexpr std::uint32_t ERR_IDC = 1877;

std::optional<std::size_t> find_aidc(const SchemaValidCtxt& ctxt, std::uint32_t idc) {
    for (std::size_t i = 0; i < ctxt.aidcs.size(); ++i)
        if (ctxt.aidcs[i].idc == idc) return i;
    return std::nullopt;
}

std::uint32_t referenced(const Schema& s, const SchemaIdc& k) {
    if (k.kind != TYPE_IDC_KEYREF || k.refer == 0) return 0;
    const SchemaQNameRef& q = at_id(s.qname_refs, k.refer);
    return q.resolved.kind == ITEM_IDC ? q.resolved.id : 0;
}

IdcMatcher& matcher_of(SchemaValidCtxt& ctxt, const IdcStateObj& sto) {
    return ctxt.element_stack[static_cast<std::size_t>(sto.matcher_depth)]
        .matchers[sto.matcher_index];
}

std::string designation(SchemaValidCtxt& ctxt, std::uint32_t idc) {
    return report::get_component_designation(ctxt.schema(), {ITEM_IDC, idc});
}

bool add_state_object(SchemaValidCtxt& ctxt, std::int32_t matcher_depth, std::size_t matcher_index,
                      bool selector, std::size_t field) {
    const IdcMatcher& m =
        ctxt.element_stack[static_cast<std::size_t>(matcher_depth)].matchers[matcher_index];
    const SchemaIdc& k = at_id(ctxt.schema().idcs, m.idc);
    const SchemaIdcSelect* sel = nullptr;
    if (selector) {
        if (k.selector) sel = &*k.selector;
    } else if (field < k.fields.size()) {
        sel = &k.fields[field];
    }
    std::unique_ptr<tovik_xml::pattern::StreamCtxt> stream;
    if (sel && sel->pattern) stream = sel->pattern->stream_ctxt();
    if (!stream) {
        error::internal_err(ctxt, "idc_add_state_object",
                            "failed to create an XPath validation context");
        return false;
    }
    IdcStateObj o;
    o.selector = selector;
    o.field = field;
    o.stream = std::move(stream);
    o.matcher_depth = matcher_depth;
    o.matcher_index = matcher_index;
    o.depth = ctxt.depth;
    ctxt.xpath_states.push_back(std::move(o));
    return true;
}

// The text of a key sequence: ['a', 'b']; in hash form with collapsed canonical values.
std::string format_key_sequence(SchemaValidCtxt& ctxt, const KeySeq& keys, bool hash_form) {
    std::string out = "[";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::optional<std::string> canon;
        if (keys[i]) {
            std::uint32_t ws = hash_form
                                   ? datatypes::WS_COLLAPSE
                                   : validate_simple::type_whitespace(ctxt.schema(), keys[i]->type);
            canon = report::get_canon_value_whtsp_ext_1(keys[i]->values, ws, hash_form);
        }
        if (!canon) {
            error::internal_err(ctxt, "format_idc_key_sequence",
                                "failed to compute a canonical value");
            canon = "???";
        }
        out += "'" + *canon + (i + 1 < keys.size() ? "', " : "'");
    }
    return out + "]";
}

enum class Eq { Equal, NotEqual, Failure };

Eq equal_keys(const Schema& s, const KeySeq& a, const KeySeq& b) {
    if (a.size() != b.size()) return Eq::NotEqual;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i] || !b[i]) return Eq::NotEqual;
        auto r = validate_simple::are_values_equal(s, a[i]->values, b[i]->values);
        if (r == validate_simple::Equality::Failure) return Eq::Failure;
        if (r == validate_simple::Equality::NotEqual) return Eq::NotEqual;
    }
    return Eq::Equal;
}

void idc_err(SchemaValidCtxt& ctxt, std::uint32_t idc, std::string text) {
    error::custom_err_text(ctxt, ERR_IDC, {}, {ITEM_IDC, idc}, text);
}

// The names of the current element or attribute.
std::pair<Name, Name> inode_names(SchemaValidCtxt& ctxt, bool attribute) {
    if (attribute && ctxt.active.kind == ctxt::ActiveRecord::Kind::Attribute) {
        const auto& a = ctxt.attribute_records[ctxt.active.index];
        return {a.local_name, a.namespace_name};
    }
    const auto& e = ctxt.element_stack[static_cast<std::size_t>(ctxt.depth)];
    return {e.local_name, e.namespace_name};
}

// Field: the node that ends is one of its selected nodes.
bool close_field(SchemaValidCtxt& ctxt, std::size_t i, std::uint32_t type, IdcKeyRef& key_made) {
    const Schema& s = ctxt.schema();
    IdcStateObj& sto = ctxt.xpath_states[i];
    IdcMatcher& m = matcher_of(ctxt, sto);
    const SchemaIdc& k = at_id(s.idcs, m.idc);
    const std::size_t field = sto.field;
    std::uint32_t simple = 0;
    if (type != 0) {
        const SchemaType& t = s.type(type);
        if (queries::is_simple(s, type)) {
            simple = type;
        } else if (t.content_type == CONTENT_SIMPLE || t.content_type == CONTENT_BASIC) {
            simple = t.content_type_def;
            if (simple == 0) {
                error::internal_err(ctxt, HISTORY,
                                    "field resolves to a CT with simple content but the CT is "
                                    "missing the ST definition");
                return false;
            }
        }
    }
    ValueList* computed = ctxt.active.kind == ctxt::ActiveRecord::Kind::Attribute
                              ? &ctxt.attribute_records[ctxt.active.index].computed_value
                              : &ctxt.element_stack[ctxt.active.index].computed_value;
    if (simple == 0) {
        idc_err(ctxt, m.idc,
                error::fill("The XPath '{}' of a field of {} does evaluate to a node of "
                            "non-simple type",
                            k.fields[field].xpath.view(), designation(ctxt, m.idc)));
    } else if (!key_made && computed->empty()) {
        idc_err(ctxt, m.idc,
                "Warning: No precomputed value available, the value was either invalid or "
                "something strange happened");
    } else {
        std::size_t pos = static_cast<std::size_t>(sto.depth - m.depth);
        if (m.key_seqs.size() <= pos) m.key_seqs.resize(pos + 1);
        if (!m.key_seqs[pos]) m.key_seqs[pos] = KeySeq(k.fields.size());
        KeySeq& seq = *m.key_seqs[pos];
        if (field < seq.size() && seq[field]) {
            idc_err(ctxt, m.idc,
                    error::fill("The XPath '{}' of a field of {} evaluates to a node-set with "
                                "more than one member",
                                k.fields[field].xpath.view(), designation(ctxt, m.idc)));
        } else if (field < seq.size()) {
            if (!key_made)
                key_made = std::make_shared<IdcKey>(IdcKey{simple, std::move(*computed)});
            seq[field] = key_made;
        }
    }
    ctxt.xpath_states[i].history.pop_back();
    return true;
}

// Selector: the node that ends is a target of the constraint.
bool close_target(SchemaValidCtxt& ctxt, std::size_t i, std::int32_t depth) {
    const Schema& s = ctxt.schema();
    IdcStateObj& sto = ctxt.xpath_states[i];
    IdcMatcher& m = matcher_of(ctxt, sto);
    const SchemaIdc& k = at_id(s.idcs, m.idc);
    std::size_t pos = static_cast<std::size_t>(depth - m.depth);
    bool complete = pos < m.key_seqs.size() && m.key_seqs[pos];
    if (complete)
        for (const auto& key : *m.key_seqs[pos])
            if (!key) complete = false;
    if (!complete) {
        if (m.kind == TYPE_IDC_KEY)
            idc_err(
                ctxt, m.idc,
                error::fill("Not all fields of {} evaluate to a node", designation(ctxt, m.idc)));
        if (pos < m.key_seqs.size()) m.key_seqs[pos].reset();
    } else {
        KeySeq seq = std::move(*m.key_seqs[pos]);
        m.key_seqs[pos].reset();
        std::string hash;
        bool duplicate = false;
        if (m.kind != TYPE_IDC_KEYREF) {
            hash = format_key_sequence(ctxt, seq, true);
            auto range = m.lookup.equal_range(hash);
            for (auto it = range.first; it != range.second; ++it) {
                Eq eq = equal_keys(s, m.targets[it->second]->keys, seq);
                if (eq == Eq::Failure) return false;
                if (eq == Eq::Equal) {
                    duplicate = true;
                    break;
                }
            }
        }
        if (duplicate) {
            idc_err(ctxt, m.idc,
                    error::fill("Duplicate key-sequence {} in {}",
                                format_key_sequence(ctxt, seq, false), designation(ctxt, m.idc)));
        } else {
            auto node = std::make_shared<IdcNode>();
            node->keys = std::move(seq);
            node->line = ctxt.element_stack[static_cast<std::size_t>(ctxt.depth)].line;
            if (m.kind == TYPE_IDC_KEYREF) {
                auto names = inode_names(ctxt, false);
                std::pair<Name, Name> key{names.second, names.first};
                std::size_t q = 0;
                while (q < ctxt.node_qnames.size() && ctxt.node_qnames[q] != key) ++q;
                if (q == ctxt.node_qnames.size()) ctxt.node_qnames.push_back(key);
                node->qname = static_cast<std::int32_t>(q);
            }
            m.targets.push_back(std::move(node));
            if (m.kind != TYPE_IDC_KEYREF) m.lookup.emplace(std::move(hash), m.targets.size() - 1);
        }
    }
    ctxt.xpath_states[i].history.pop_back();
    (void)k;
    return true;
}

IdcBinding& binding_for(SchemaNodeInfo& e, std::uint32_t idc) {
    for (auto& b : e.bindings)
        if (b.idc == idc) return b;
    e.bindings.push_back(IdcBinding{idc, {}, {}});
    return e.bindings.back();
}

void keyref_err(SchemaValidCtxt& ctxt, const IdcNode& target, std::string_view finding,
                std::string keys, std::string keyref) {
    std::string name;
    if (target.qname >= 0 && static_cast<std::size_t>(target.qname) < ctxt.node_qnames.size()) {
        const auto& q = ctxt.node_qnames[static_cast<std::size_t>(target.qname)];
        name = report::format_qname(q.first, q.second);
    }
    std::string message =
        error::fill("{} for key-sequence {} of keyref '{}'", finding, keys, keyref);
    ctxt.err4line(2, ERR_IDC, {}, target.line, error::fill("Element '{}': {}.\n", name, message),
                  {.a1 = name, .a2 = std::string(finding), .a3 = keys});
}

}  // namespace

void augment_idcs(SchemaValidCtxt& ctxt) {
    const Schema& s = ctxt.schema();
    for (std::uint32_t id = 1; id <= s.idcs.size(); ++id) {
        ctxt.aidcs.push_back({id, -1});
        if (s.idcs[id - 1].kind == TYPE_IDC_KEYREF) ctxt.has_keyrefs = true;
    }
}

bool idc_register_matchers(SchemaValidCtxt& ctxt, std::uint32_t elem_decl) {
    const Schema& s = ctxt.schema();
    const std::size_t index = static_cast<std::size_t>(ctxt.depth);
    if (!ctxt.element_stack[index].matchers.empty()) {
        error::internal_err(ctxt, REGISTER, "The chain of IDC matchers is expected to be empty");
        return false;
    }
    const std::vector<std::uint32_t> idcs = at_id(s.elements, elem_decl).idcs;
    for (std::uint32_t idc : idcs) {
        const SchemaIdc& k = at_id(s.idcs, idc);
        if (std::uint32_t ref = referenced(s, k); ref != 0) {
            ctxt.element_stack[index].has_keyrefs = true;
            auto a = find_aidc(ctxt, ref);
            if (!a) {
                error::internal_err(ctxt, REGISTER, NO_AIDC);
                return false;
            }
            auto& kd = ctxt.aidcs[*a].keyref_depth;
            if (kd == -1 || kd > ctxt.depth) kd = ctxt.depth;
        }
        auto a = find_aidc(ctxt, idc);
        if (!a) {
            error::internal_err(ctxt, REGISTER, NO_AIDC);
            return false;
        }
        IdcMatcher m;
        m.depth = ctxt.depth;
        m.aidc = *a;
        m.idc = idc;
        m.kind = k.kind;
        ctxt.element_stack[index].matchers.push_back(std::move(m));
        if (!add_state_object(ctxt, ctxt.depth, ctxt.element_stack[index].matchers.size() - 1, true,
                              0))
            return false;
    }
    return true;
}

std::optional<int> xpath_evaluate(SchemaValidCtxt& ctxt, bool attribute) {
    if (ctxt.xpath_states.empty()) return 0;
    const std::int32_t depth = ctxt.depth + (attribute ? 1 : 0);
    auto [local, ns] = inode_names(ctxt, attribute);
    std::optional<std::string_view> l, n;
    if (local) l = local.view();
    if (ns) n = ns.view();
    int count = 0;
    auto visit = [&](std::size_t i) -> bool {
        IdcStateObj& sto = ctxt.xpath_states[i];
        auto r = attribute ? sto.stream->push_attr(l, n) : sto.stream->push(l, n);
        if (!r) {
            error::internal_err(ctxt, "xpath_evaluate", "calling stream_push()");
            return false;
        }
        if (!*r) return true;
        sto.history.push_back(depth);
        if (sto.selector) {
            const std::int32_t md = sto.matcher_depth;
            const std::size_t mi = sto.matcher_index;
            const std::size_t fields =
                at_id(ctxt.schema().idcs, matcher_of(ctxt, sto).idc).fields.size();
            for (std::size_t f = 0; f < fields; ++f)
                if (!add_state_object(ctxt, md, mi, false, f)) return false;
        } else {
            if (++count == 1) {
                if (attribute)
                    ctxt.attribute_records[ctxt.active.index].value_needed = true;
                else
                    ctxt.element_stack[static_cast<std::size_t>(ctxt.depth)].flags |=
                        ctxt::ELEM_INFO_VALUE_NEEDED;
            }
        }
        return true;
    };
    const std::size_t start = ctxt.xpath_states.size();
    for (std::size_t i = start; i-- > 0;)
        if (!visit(i)) return std::nullopt;
    for (std::size_t i = ctxt.xpath_states.size(); i-- > start;)
        if (!visit(i)) return std::nullopt;
    return count;
}

void pop_streams(SchemaValidCtxt& ctxt) {
    for (auto& sto : ctxt.xpath_states) sto.stream->pop();
}

bool xpath_process_history(SchemaValidCtxt& ctxt, std::int32_t depth) {
    if (ctxt.xpath_states.empty()) return true;
    std::uint32_t type = 0;
    if (ctxt.active.kind == ctxt::ActiveRecord::Kind::Attribute)
        type = ctxt.attribute_records[ctxt.active.index].type_id;
    else if (ctxt.active.kind == ctxt::ActiveRecord::Kind::Element)
        type = ctxt.element_stack[ctxt.active.index].type_id;
    IdcKeyRef key_made;
    for (std::size_t i = ctxt.xpath_states.size(); i-- > 0;) {
        ctxt.xpath_states[i].stream->pop();
        const IdcStateObj& sto = ctxt.xpath_states[i];
        if (!sto.history.empty()) {
            if (sto.history.back() != depth) continue;
            bool ok =
                sto.selector ? close_target(ctxt, i, depth) : close_field(ctxt, i, type, key_made);
            if (!ok) return false;
        }
        if (ctxt.xpath_states[i].history.empty() && ctxt.xpath_states[i].depth == depth) {
            if (i + 1 != ctxt.xpath_states.size())
                error::internal_err(ctxt, HISTORY,
                                    "The state object to be removed is not the first in the list");
            ctxt.xpath_states.erase(ctxt.xpath_states.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return true;
}

bool idc_fill_node_tables(SchemaValidCtxt& ctxt, std::size_t elem) {
    const Schema& s = ctxt.schema();
    SchemaNodeInfo& e = ctxt.element_stack[elem];
    for (IdcMatcher& m : e.matchers) {
        if (m.kind == TYPE_IDC_KEYREF || m.targets.empty()) continue;
        if (!ctxt.create_idc_node_tables) {
            std::int32_t kd = ctxt.aidcs[m.aidc].keyref_depth;
            if (kd == -1 || kd > ctxt.depth) continue;
        }
        IdcBinding& b = binding_for(ctxt.element_stack[static_cast<std::size_t>(m.depth)], m.idc);
        if (b.table.empty() && b.dupls.empty()) {
            b.table = std::move(m.targets);
            m.targets.clear();
            m.lookup.clear();
            continue;
        }
        for (IdcNodeRef& t : m.targets) {
            bool dropped = false;
            for (const auto& d : b.dupls) {
                Eq eq = equal_keys(s, d->keys, t->keys);
                if (eq == Eq::Failure) return false;
                if (eq == Eq::Equal) {
                    dropped = true;
                    break;
                }
            }
            if (dropped) continue;
            for (std::size_t j = 0; j < b.table.size(); ++j) {
                Eq eq = equal_keys(s, b.table[j]->keys, t->keys);
                if (eq == Eq::Failure) return false;
                if (eq == Eq::Equal) {
                    b.dupls.push_back(b.table[j]);
                    b.table[j] = b.table.back();
                    b.table.pop_back();
                    dropped = true;
                    break;
                }
            }
            if (!dropped) b.table.push_back(t);
        }
        m.targets.clear();
        m.lookup.clear();
    }
    return true;
}

bool check_cvc_idc_keyref(SchemaValidCtxt& ctxt) {
    if (ctxt.active.kind != ctxt::ActiveRecord::Kind::Element) return true;
    const Schema& s = ctxt.schema();
    SchemaNodeInfo& e = ctxt.element_stack[ctxt.active.index];
    for (IdcMatcher& m : e.matchers) {
        if (m.kind != TYPE_IDC_KEYREF || m.targets.empty()) continue;
        const SchemaIdc& k = at_id(s.idcs, m.idc);
        std::uint32_t ref = referenced(s, k);
        const IdcBinding* b = nullptr;
        for (const auto& x : e.bindings)
            if (x.idc == ref) b = &x;
        std::unordered_multimap<std::string, std::size_t> index;
        if (b)
            for (std::size_t j = 0; j < b->table.size(); ++j)
                index.emplace(format_key_sequence(ctxt, b->table[j]->keys, true), j);
        std::string keyref = report::format_qname(k.target_ns, k.name);
        for (const IdcNodeRef& t : m.targets) {
            bool resolved = false, duplicate = false;
            if (b) {
                auto range = index.equal_range(format_key_sequence(ctxt, t->keys, true));
                for (auto it = range.first; it != range.second && !resolved; ++it) {
                    Eq eq = equal_keys(s, b->table[it->second]->keys, t->keys);
                    if (eq == Eq::Failure) return false;
                    resolved = eq == Eq::Equal;
                }
                for (std::size_t j = 0; !resolved && !duplicate && j < b->dupls.size(); ++j) {
                    Eq eq = equal_keys(s, b->dupls[j]->keys, t->keys);
                    if (eq == Eq::Failure) return false;
                    duplicate = eq == Eq::Equal;
                }
            }
            if (resolved) continue;
            keyref_err(ctxt, *t, duplicate ? "More than one match found" : "No match found",
                       format_key_sequence(ctxt, t->keys, false), keyref);
        }
    }
    return true;
}

bool bubble_idc_node_tables(SchemaValidCtxt& ctxt) {
    const Schema& s = ctxt.schema();
    const std::int32_t d = ctxt.depth;
    SchemaNodeInfo& e = ctxt.element_stack[static_cast<std::size_t>(d)];
    SchemaNodeInfo& parent = ctxt.element_stack[static_cast<std::size_t>(d) - 1];
    for (IdcBinding& b : e.bindings) {
        if (b.table.empty() && b.dupls.empty()) continue;
        if (!ctxt.create_idc_node_tables && !ctxt.aidcs.empty()) {
            auto a = find_aidc(ctxt, b.idc);
            std::int32_t kd = a ? ctxt.aidcs[*a].keyref_depth : -1;
            if (kd == -1 || kd >= d) continue;
        }
        IdcBinding* pb = nullptr;
        for (auto& x : parent.bindings)
            if (x.idc == b.idc) pb = &x;
        if (!pb) {
            parent.bindings.push_back(IdcBinding{b.idc, std::move(b.table), std::move(b.dupls)});
            b.table.clear();
            b.dupls.clear();
            continue;
        }
        std::size_t old_entries = pb->table.size();
        const std::size_t old_dupls = pb->dupls.size();
        for (IdcNodeRef& c : b.table) {
            bool dropped = false;
            for (std::size_t j = 0; j < old_dupls; ++j) {
                Eq eq = equal_keys(s, pb->dupls[j]->keys, c->keys);
                if (eq == Eq::Failure) return false;
                if (eq == Eq::Equal) {
                    dropped = true;
                    break;
                }
            }
            if (dropped) continue;
            for (std::size_t j = 0; j < old_entries; ++j) {
                Eq eq = equal_keys(s, pb->table[j]->keys, c->keys);
                if (eq == Eq::Failure) return false;
                if (eq != Eq::Equal) continue;
                IdcNodeRef former = pb->table[j];
                --old_entries;
                pb->table[j] = pb->table[old_entries];
                if (pb->table.size() > old_entries + 1) pb->table[old_entries] = pb->table.back();
                pb->table.pop_back();
                pb->dupls.push_back(std::move(former));
                dropped = true;
                break;
            }
            if (!dropped) pb->table.push_back(c);
        }
        for (IdcNodeRef& x : b.dupls) pb->dupls.push_back(x);
        b.table.clear();
        b.dupls.clear();
    }
    return true;
}

}  // namespace tovik_xsd::schema_processor::validate_idc
