// Namespace constraints of wildcards: union (cos-aw-union), intersection
// (cos-aw-intersect), subset (cos-ns-subset) and namespace allowed
// (cvc-wildcard-namespace).
#include <algorithm>

#include "schema_processor/fixup.hpp"

namespace tovik_xsd::schema_processor::wildcard {

namespace {

// Names compare as text; a null Name is "no namespace" and equals only itself.
bool same(const Name& a, const Name& b) {
    if (static_cast<bool>(a) != static_cast<bool>(b)) return false;
    return !a || a.view() == b.view();
}

bool holds(const std::vector<Name>& set, const Name& n) {
    return std::any_of(set.begin(), set.end(), [&](const Name& x) { return same(x, n); });
}

bool is_negation(const SchemaWildcard& w) { return w.negated_ns.has_value(); }

void become_any(SchemaWildcard& w) {
    w.any = true;
    w.ns_set.clear();
    w.negated_ns.reset();
}

void become_negation(SchemaWildcard& w, const Name& n) {
    w.any = false;
    w.ns_set.clear();
    w.negated_ns = n;
}

// Rule 1 of union and intersection; `subset_only` compares W's set as a subset of O's.
bool same_value(const SchemaWildcard& w, const SchemaWildcard& o, bool subset_only) {
    if (w.any != o.any) return false;
    if (w.ns_set.empty() != o.ns_set.empty()) return false;
    if (is_negation(w) != is_negation(o)) return false;
    if (is_negation(w) && !same(*w.negated_ns, *o.negated_ns)) return false;
    for (const Name& n : w.ns_set)
        if (!holds(o.ns_set, n)) return false;
    if (!subset_only)
        for (const Name& n : o.ns_set)
            if (!holds(w.ns_set, n)) return false;
    return true;
}

}  // namespace

void clone_ns_constraints(Schema& s, std::uint32_t dest, std::uint32_t src) {
    const SchemaWildcard copy = at_id(s.wildcards, src);
    SchemaWildcard& d = at_id(s.wildcards, dest);
    d.any = copy.any;
    d.ns_set = copy.ns_set;
    d.negated_ns = copy.negated_ns;
}

bool check_cvc_wildcard_namespace(const Schema& s, std::uint32_t id, const Name& ns) {
    const SchemaWildcard& w = at_id(s.wildcards, id);
    if (w.any) return true;
    if (!w.ns_set.empty()) return holds(w.ns_set, ns);
    if (is_negation(w)) {
        if (!ns) return false;
        return !same(*w.negated_ns, ns);
    }
    return false;
}

bool check_cos_ns_subset(const Schema& s, std::uint32_t sub_id, std::uint32_t super_id) {
    const SchemaWildcard& sub = at_id(s.wildcards, sub_id);
    const SchemaWildcard& super = at_id(s.wildcards, super_id);
    if (super.any) return true;
    if (is_negation(sub) && is_negation(super) && same(*sub.negated_ns, *super.negated_ns))
        return true;
    if (!sub.ns_set.empty()) {
        if (!super.ns_set.empty()) {
            for (const Name& n : sub.ns_set)
                if (!holds(super.ns_set, n)) return false;
            return true;
        }
        if (is_negation(super)) return !holds(sub.ns_set, *super.negated_ns);
        return false;
    }
    return false;
}

std::uint32_t union_wildcards(SchemaParserCtxt& ctxt, std::uint32_t wid, std::uint32_t oid) {
    Schema& s = ctxt.schema();
    const SchemaWildcard o = at_id(s.wildcards, oid);
    SchemaWildcard& w = at_id(s.wildcards, wid);
    if (same_value(w, o, false)) return 0;
    if (w.any != o.any) {
        if (!w.any) become_any(w);
        return 0;
    }
    if (!w.ns_set.empty() && !o.ns_set.empty()) {
        std::vector<Name> added;
        for (const Name& n : o.ns_set)
            if (!holds(w.ns_set, n) && !holds(added, n)) added.push_back(n);
        for (const Name& n : added) w.ns_set.insert(w.ns_set.begin(), n);
        return 0;
    }
    if (is_negation(w) && is_negation(o)) {
        if (!same(*w.negated_ns, *o.negated_ns)) become_negation(w, Name());
        return 0;
    }
    // One negation and one set.
    const SchemaWildcard& neg = is_negation(w) ? w : o;
    const SchemaWildcard& set = is_negation(w) ? o : w;
    if (!is_negation(neg) || set.ns_set.empty()) return 0;
    Name n = *neg.negated_ns;
    bool has_absent = holds(set.ns_set, Name());
    if (n) {
        bool has_n = holds(set.ns_set, n);
        if (has_n && has_absent) {
            become_any(w);
        } else if (has_n) {
            become_negation(w, Name());
        } else if (has_absent) {
            ctxt::p_err_full(ctxt, w.node, UNION_NOT_EXPRESSIBLE, 2, std::nullopt, 0, 0,
                             "The union of the wildcard is not expressible.\n");
            return UNION_NOT_EXPRESSIBLE;
        } else if (!is_negation(w)) {
            become_negation(w, n);
        }
        return 0;
    }
    if (has_absent)
        become_any(w);
    else if (!is_negation(w))
        become_negation(w, Name());
    return 0;
}

std::uint32_t intersect_wildcards(SchemaParserCtxt& ctxt, std::uint32_t wid, std::uint32_t oid) {
    Schema& s = ctxt.schema();
    const SchemaWildcard o = at_id(s.wildcards, oid);
    SchemaWildcard& w = at_id(s.wildcards, wid);
    if (same_value(w, o, true)) return 0;
    if (w.any && !o.any) {
        clone_ns_constraints(s, wid, oid);
        return 0;
    }
    if ((is_negation(w) && !o.ns_set.empty()) || (is_negation(o) && !w.ns_set.empty())) {
        Name neg;
        if (is_negation(w)) {
            neg = *w.negated_ns;
            clone_ns_constraints(s, wid, oid);
        } else {
            neg = *o.negated_ns;
        }
        SchemaWildcard& ww = at_id(s.wildcards, wid);
        std::erase_if(ww.ns_set, [&](const Name& x) { return !x || (neg && same(x, neg)); });
        return 0;
    }
    if (!w.ns_set.empty() && !o.ns_set.empty()) {
        std::erase_if(w.ns_set, [&](const Name& x) { return !holds(o.ns_set, x); });
        return 0;
    }
    if (is_negation(w) && is_negation(o)) {
        Name a = *w.negated_ns, b = *o.negated_ns;
        if (a && b && !same(a, b)) {
            ctxt::p_err(ctxt, w.node, INTERSECTION_NOT_EXPRESSIBLE,
                        "The intersection of the wildcard is not expressible.\n");
            return INTERSECTION_NOT_EXPRESSIBLE;
        }
        if (!a && b) w.negated_ns = b;
    }
    return 0;
}

}  // namespace tovik_xsd::schema_processor::wildcard
