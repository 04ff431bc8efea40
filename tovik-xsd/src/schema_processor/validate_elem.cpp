// Element validation: Element Locally Valid (Element), (Type) and (Complex Type)
// (XML Schema Part 1, 3.3.4 and 3.4.4), with the wildcard cases of
// Schema-Validity Assessment (Element).

#include "schema_processor/fixup.hpp"
#include "schema_processor/validate.hpp"
#include "tovik_xsd/datatypes/atomic.hpp"
#include "tovik_xsd/schema_processor/validate_simple.hpp"

namespace tovik_xsd::schema_processor::validate_elem {

using namespace schemas_internals;
using ctxt::SchemaNodeInfo;
using validate_simple::SimpleTypeError;
namespace xr = tovik_xml::regexp;

namespace {

constexpr std::string_view VALIDATE_ELEM = "validate_elem";
constexpr std::string_view CHILD_ELEM = "validate_child_elem";
constexpr std::string_view POP_ELEM = "validator_pop_elem";
constexpr std::string_view COS_VALID_DEFAULT = "check_cos_valid_default";
constexpr std::size_t MAX_EXPECTED = 10;

VResult internal(SchemaValidCtxt& ctxt, std::string_view function, std::string_view text) {
    error::internal_err(ctxt, function, text);
    return VResult::Failure;
}

void report(SchemaValidCtxt& ctxt, std::uint32_t code, std::string_view message) {
    error::custom_err(ctxt, code, {}, {}, message);
}

bool is_anytype_itself(const SchemaType& t) {
    return t.kind == TYPE_BASIC && t.builtin == datatypes::XS_ANYTYPE;
}

bool has_simple_content(const SchemaType& t) {
    return t.content_type == CONTENT_SIMPLE || t.content_type == CONTENT_BASIC;
}

Name elem_ns(const SchemaNodeInfo& e) { return e.namespace_name; }

std::optional<std::string_view> opt_view(const Name& n) {
    if (!n) return std::nullopt;
    return n.view();
}

std::uint32_t global_elem(SchemaValidCtxt& ctxt, const SchemaNodeInfo& e) {
    if (!e.local_name) return 0;
    return ctxt.schema().get_elem(e.local_name.view(), opt_view(elem_ns(e)));
}

// The texts of the expected values, positive first, at most 10, and how many are negated.
std::pair<std::vector<std::string>, std::size_t> expected_values(
    const std::optional<xr::ExecValues>& values) {
    std::vector<std::string> out;
    std::size_t negated = 0;
    if (!values) return {out, 0};
    for (const auto& v : values->values) {
        if (out.size() >= MAX_EXPECTED) break;
        out.push_back(v ? *v : std::string());
    }
    for (const auto& v : values->negated) {
        if (out.size() >= MAX_EXPECTED) break;
        out.push_back(v ? *v : std::string());
        ++negated;
    }
    return {out, negated};
}

// The payload of the last transition taken is left in the push's result cell.
void take_transition(const xr::Payload&, std::string_view, const xr::Payload& transition,
                     const xr::Payload& input) {
    if (!input) return;
    auto* cell = static_cast<SchemaItemRef*>(input.get());
    *cell = transition ? *static_cast<const SchemaItemRef*>(transition.get()) : SchemaItemRef{};
}

// Starts the run of the element's content model, on the record's spare run when it has one.
bool start_exec(SchemaNodeInfo& e, const SchemaType& t) {
    if (!t.content_model) return false;
    if (e.spare_exec && e.spare_exec->restart_keeping_callback(t.content_model)) {
        e.content_exec = std::move(e.spare_exec);
        return true;
    }
    e.content_exec = xr::ExecCtxt::create(t.content_model, take_transition);
    return e.content_exec != nullptr;
}

// Leaves the child record active after a report that concerns the parent.
void parent_err(SchemaValidCtxt& ctxt, std::size_t parent, std::uint32_t code,
                std::string_view message) {
    std::size_t child = ctxt.active.index;
    ctxt.activate_elem(parent);
    report(ctxt, code, message);
    ctxt.activate_elem(child);
}

struct ChildResult {
    VResult result = VResult::Proceed;
    std::uint32_t wildcard = 0;
};

ChildResult unexpected(SchemaValidCtxt& ctxt, std::size_t parent, std::size_t child) {
    ctxt.skip_depth = ctxt.depth;
    ctxt.element_stack[child].flags |= ctxt::ELEM_INFO_NOT_EXPECTED;
    ctxt.element_stack[parent].flags |= ctxt::ELEM_INFO_CONTENT_INVALID;
    return {VResult::Invalid, 0};
}

ChildResult validate_child_elem(SchemaValidCtxt& ctxt) {
    if (ctxt.depth <= 0)
        return {internal(ctxt, CHILD_ELEM, "not intended for the validation root")};
    const std::size_t pi = static_cast<std::size_t>(ctxt.depth) - 1;
    const std::size_t ci = static_cast<std::size_t>(ctxt.depth);
    const Schema& s = ctxt.schema();
    SchemaNodeInfo& p = ctxt.element_stack[pi];
    p.flags &= ~ctxt::ELEM_INFO_EMPTY;
    if (p.flags & ctxt::ELEM_INFO_NILLED) {
        parent_err(ctxt, pi, 1848,
                   "Neither character nor element content is allowed, because the element was "
                   "'nilled'");
        return unexpected(ctxt, pi, ci);
    }
    if (p.type_id == 0)
        return {internal(ctxt, CHILD_ELEM, "the parent element has no type definition")};
    const SchemaType& pt = s.type(p.type_id);
    if (is_anytype_itself(pt)) {
        SchemaNodeInfo& c = ctxt.element_stack[ci];
        c.decl_id = global_elem(ctxt, c);
        if (c.decl_id != 0) return {};
        if (auto xsi = validate_attrs::first_meta(ctxt, ctxt::META_XSI_TYPE)) {
            auto t = validate_attrs::process_xsi_type(ctxt, xsi, 0);
            if (!t) {
                ctxt.element_stack[ci].type_id = 0;
                return {VResult::Invalid, 0};
            }
            ctxt.element_stack[ci].type_id = *t;
        } else {
            ctxt.element_stack[ci].type_id = s.builtin(datatypes::XS_ANYTYPE);
        }
        return {};
    }
    switch (pt.content_type) {
        case CONTENT_EMPTY:
            parent_err(ctxt, pi, 1841,
                       "Element content is not allowed, because the content type is empty");
            return unexpected(ctxt, pi, ci);
        case CONTENT_SIMPLE:
        case CONTENT_BASIC:
            if (queries::is_complex(s, p.type_id))
                parent_err(ctxt, pi, 1842,
                           "Element content is not allowed, because the content type is a simple "
                           "type definition");
            else
                parent_err(ctxt, pi, 1828,
                           "Element content is not allowed, because the type definition is "
                           "simple");
            return unexpected(ctxt, pi, ci);
        case CONTENT_ELEMENTS:
        case CONTENT_MIXED:
            break;
        default:
            return {};
    }
    // The content-model push.
    if (!pt.content_model)
        return {internal(ctxt, CHILD_ELEM, "type has elem content but no content model")};
    if (p.flags & ctxt::ELEM_INFO_CONTENT_INVALID)
        return {internal(ctxt, CHILD_ELEM, "validating elem, but elem content is already invalid")};
    if (!p.content_exec) {
        if (!start_exec(p, pt))
            return {internal(ctxt, CHILD_ELEM, "failed to create a regex context")};
    }
    const auto& cell = ctxt.push_result;
    *cell = SchemaItemRef{};
    SchemaNodeInfo& c = ctxt.element_stack[ci];
    const tovik_xml::dict::Dict& dict = *s.dict;
    auto pushed = p.content_exec->push_keyed(
        c.local_name ? c.local_name.view() : "", opt_view(c.namespace_name), &dict,
        ctxt.name_keys.key(c.local_name, dict), ctxt.name_keys.key(c.namespace_name, dict), cell);
    if (ctxt.last_error_code == static_cast<std::int32_t>(ctxt::ERR_VALIDATION_INTERNAL))
        return {internal(ctxt, CHILD_ELEM, "calling push_string2()")};
    if (!pushed) {
        std::optional<xr::ErrInfo> info = p.content_exec->err_info();
        std::optional<xr::ExecValues> values;
        if (info) values = info->values;
        auto [texts, negated] = expected_values(values);
        error::complex_type_err(ctxt, 1871, {}, "This element is not expected", texts, negated);
        return unexpected(ctxt, pi, ci);
    }
    if (cell->kind == ITEM_ELEMENT) {
        ctxt.element_stack[ci].decl_id = cell->id;
        return {};
    }
    if (cell->kind == ITEM_WILDCARD) return {VResult::Proceed, cell->id};
    return {};
}

VResult validate_elem_wildcard(SchemaValidCtxt& ctxt, std::uint32_t wildcard) {
    SchemaNodeInfo* e = ctxt.active_elem();
    const Schema& s = ctxt.schema();
    if (!e || at_id(s.wildcards, wildcard).kind != TYPE_ANY)
        return internal(ctxt, "validate_elem_wildcard", "bad arguments");
    const SchemaWildcard& w = at_id(s.wildcards, wildcard);
    if (w.process_contents == PC_SKIP) return VResult::Skip;
    if (std::uint32_t decl = global_elem(ctxt, *e); decl != 0) {
        e->decl_id = decl;
        return VResult::Proceed;
    }
    if (w.process_contents == PC_STRICT) {
        report(ctxt, 1845,
               "No matching global element declaration available, but demanded by the strict "
               "wildcard");
        return VResult::Invalid;
    }
    if (auto xsi = validate_attrs::first_meta(ctxt, ctxt::META_XSI_TYPE)) {
        auto t = validate_attrs::process_xsi_type(ctxt, xsi, 0);
        ctxt.active_elem()->type_id = t ? *t : 0;
    } else {
        e->type_id = s.builtin(datatypes::XS_ANYTYPE);
    }
    return VResult::Proceed;
}

VResult invalid_exit(SchemaValidCtxt& ctxt) {
    ctxt.skip_depth = ctxt.depth;
    return VResult::Invalid;
}

// Checks a text against a simple type for the record at `index`.
std::expected<void, SimpleTypeError> vcheck_inode_data_type(SchemaValidCtxt& ctxt,
                                                            std::size_t index, std::uint32_t type,
                                                            std::string_view text) {
    bool needed = (ctxt.element_stack[index].flags & ctxt::ELEM_INFO_VALUE_NEEDED) != 0;
    auto r =
        validate_simple::vcheck_cvc_simple_type(ctxt, {}, type, text, needed, true, needed, false);
    if (!r) return std::unexpected(r.error());
    if (needed) ctxt.element_stack[index].computed_value = *r ? std::move(**r) : ValueList{};
    return {};
}

bool check_text(SchemaValidCtxt& ctxt, std::size_t index, const SchemaType& t, std::uint32_t tid,
                std::string_view text, bool& invalid) {
    const Schema& s = ctxt.schema();
    std::uint32_t check = 0;
    if (queries::is_simple(s, tid))
        check = tid;
    else if (has_simple_content(t))
        check = t.content_type_def;
    if (check == 0) return true;
    if ((ctxt.element_stack[index].flags & ctxt::ELEM_INFO_VALUE_NEEDED) == 0) {
        // A valid text nothing reads needs only its lexical form checked; an invalid one goes
        // through the whole check, which reports it.
        auto& memo = ctxt.lexical_builtins;
        if (memo.size() <= check) memo.resize(check + 1, 0);
        if (memo[check] == 0) memo[check] = validate_simple::lexical_builtin(s, check) + 1;
        if (memo[check] > 1 &&
            datatypes::atomic::check_atomic_type(s, memo[check] - 1, text, nullptr, 0))
            return true;
    }
    auto r = vcheck_inode_data_type(ctxt, index, check, text);
    if (!r) {
        if (r.error().code == validate_simple::INTERNAL) {
            error::internal_err(ctxt, POP_ELEM, "calling vcheck_cvc_simple_type()");
            return false;
        }
        invalid = true;
    }
    return true;
}

// Element Default Valid (Immediate) for a type given by xsi:type.
bool check_cos_valid_default(SchemaValidCtxt& ctxt, std::size_t index, std::uint32_t tid,
                             std::string_view value) {
    const Schema& s = ctxt.schema();
    const SchemaType& t = s.type(tid);
    std::uint32_t check = tid;
    if (queries::is_complex(s, tid)) {
        bool emptiable = false;
        if (t.content_type == CONTENT_MIXED) {
            if (t.content.kind != ITEM_PARTICLE || t.content.id == 0) {
                emptiable = true;
            } else {
                const SchemaParticle& p = at_id(s.particles, t.content.id);
                emptiable = p.min_occurs == 0 || p.term.is_none() ||
                            (p.term.kind == ITEM_MODEL_GROUP &&
                             queries::get_particle_emptiable(s, t.content.id));
            }
        }
        if (!has_simple_content(t) && !emptiable) {
            report(ctxt, 3059,
                   "For a string to be a valid default, the type definition must be a simple type "
                   "or a complex type with simple content or mixed content and a particle "
                   "emptiable");
            return true;
        }
        if (t.content_type == CONTENT_MIXED) return true;
        check = t.content_type_def;
        if (check == 0) {
            error::internal_err(ctxt, COS_VALID_DEFAULT, "the content type is missing");
            error::internal_err(ctxt, POP_ELEM, "calling check_cos_valid_default()");
            return false;
        }
    }
    auto r =
        validate_simple::vcheck_cvc_simple_type(ctxt, {}, check, value, true, true, true, false);
    if (!r) {
        if (r.error().code == validate_simple::INTERNAL) {
            error::internal_err(ctxt, COS_VALID_DEFAULT, "calling vcheck_cvc_simple_type()");
            error::internal_err(ctxt, POP_ELEM, "calling check_cos_valid_default()");
            return false;
        }
        return true;
    }
    ctxt.element_stack[index].computed_value = *r ? std::move(**r) : ValueList{};
    return true;
}

// Finishes the content model at the end tag.
bool pop_finish_content_model(SchemaValidCtxt& ctxt, std::size_t index, const SchemaType& t) {
    SchemaNodeInfo& e = ctxt.element_stack[index];
    if (!e.content_exec) {
        if (!start_exec(e, t)) {
            error::internal_err(ctxt, POP_ELEM, "failed to create a regex context");
            return false;
        }
    }
    if (e.flags & ctxt::ELEM_INFO_NILLED) return true;
    // The end of input consumes nothing: when it is refused, the values expected where the run
    // stopped are those expected before it (computing them for every element would cost more
    // than the whole push).
    auto r = e.content_exec->push_string(std::nullopt);
    if (r && *r) return true;
    e.flags |= ctxt::ELEM_INFO_CONTENT_INVALID;
    std::optional<xr::ExecValues> expected;
    if (auto info = e.content_exec->err_info())
        expected = std::move(info->values);
    else
        expected = e.content_exec->next_values();
    auto [texts, negated] = expected_values(expected);
    error::complex_type_err(ctxt, 1871, {}, "Missing child element(s)", texts, negated);
    return true;
}

}  // namespace

bool validator_push_elem(SchemaValidCtxt& ctxt) {
    if (ctxt.depth < 0 || ctxt.open_records < static_cast<std::size_t>(ctxt.depth)) {
        error::internal_err(ctxt, "get_fresh_elem_info", "inconsistent depth encountered");
        error::internal_err(ctxt, "validator_push_elem", "calling get_fresh_elem_info()");
        return false;
    }
    const std::size_t at = static_cast<std::size_t>(ctxt.depth);
    if (ctxt.element_stack.size() > at) {
        if (ctxt.element_stack[at].in_use) ctxt.element_stack[at].reset(ctxt.depth);
    } else {
        ctxt.element_stack.emplace_back();
        ctxt.element_stack.back().depth = ctxt.depth;
    }
    ctxt.element_stack[at].in_use = true;
    ctxt.open_records = at + 1;
    ctxt.activate_elem(static_cast<std::size_t>(ctxt.depth));
    ctxt.attribute_records.clear();
    return true;
}

VResult validate_elem(SchemaValidCtxt& ctxt) {
    if (ctxt.skip_depth != -1 && ctxt.depth >= ctxt.skip_depth)
        return internal(ctxt, VALIDATE_ELEM, "in skip-state");
    if (ctxt.xsi_assembling) {
        auto r = assemble::assemble_by_xsi(ctxt);
        if (r == assemble::AssembleResult::Error) {
            ctxt.skip_depth = 0;
            return VResult::Invalid;
        }
        if (r == assemble::AssembleResult::Failure) return VResult::Failure;
        validate_idc::augment_idcs(ctxt);
    }
    if (!ctxt.active_elem()) return internal(ctxt, VALIDATE_ELEM, "no element info is active");
    const Schema& s = ctxt.schema();
    const std::size_t index = static_cast<std::size_t>(ctxt.depth);
    std::uint32_t wildcard = 0;
    if (ctxt.depth > 0) {
        ChildResult c = validate_child_elem(ctxt);
        if (c.result == VResult::Failure)
            return internal(ctxt, VALIDATE_ELEM, "calling stream_validate_child_element()");
        if (c.result == VResult::Invalid) return invalid_exit(ctxt);
        if (ctxt.skip_depth == ctxt.depth) return VResult::Proceed;
        wildcard = c.wildcard;
        const SchemaNodeInfo& e = ctxt.element_stack[index];
        if (wildcard == 0 && e.decl_id == 0 && e.type_id == 0)
            return internal(ctxt, VALIDATE_ELEM,
                            "the child element was valid but neither the declaration nor the "
                            "type was set");
    } else {
        SchemaNodeInfo& e = ctxt.element_stack[index];
        e.decl_id = global_elem(ctxt, e);
        if (e.decl_id == 0) {
            report(ctxt, 1845, "No matching global declaration available for the validation root");
            return invalid_exit(ctxt);
        }
    }
    if (wildcard != 0) {
        VResult r = validate_elem_wildcard(ctxt, wildcard);
        if (r == VResult::Failure)
            return internal(ctxt, VALIDATE_ELEM, "calling validate_elem_wildcard()");
        if (r == VResult::Invalid) return invalid_exit(ctxt);
        if (r == VResult::Skip) {
            ctxt.skip_depth = ctxt.depth;
            return VResult::Proceed;
        }
    }
    if (ctxt.element_stack[index].decl_id != 0) {
        VResult r = validate_attrs::validate_elem_decl(ctxt);
        if (r == VResult::Failure)
            return internal(ctxt, VALIDATE_ELEM, "calling validate_elem_decl()");
        if (r == VResult::Invalid) return invalid_exit(ctxt);
    }
    SchemaNodeInfo& e = ctxt.element_stack[index];
    if (e.type_id == 0) {
        e.flags |= ctxt::ELEM_INFO_TYPE_INVALID;
        report(ctxt, 1875, "The type definition is absent");
        return invalid_exit(ctxt);
    }
    if (s.type(e.type_id).flags & TYPE_FLAG_ABSTRACT) {
        e.flags |= ctxt::ELEM_INFO_TYPE_INVALID;
        report(ctxt, 1876, "The type definition is abstract");
        return invalid_exit(ctxt);
    }
    if (!ctxt.xpath_states.empty()) {
        if (!validate_idc::xpath_evaluate(ctxt, false))
            return internal(ctxt, VALIDATE_ELEM, "calling xpath_evaluate()");
        ctxt.element_stack[index].applied_xpath = true;
    }
    const std::uint32_t tid = ctxt.element_stack[index].type_id;
    if (queries::is_complex(s, tid)) {
        if (!ctxt.attribute_records.empty() || !s.type(tid).attribute_uses.empty()) {
            if (!validate_attrs::v_attributes_complex(ctxt))
                return internal(ctxt, VALIDATE_ELEM, "calling attributes validation");
        }
    } else if (!ctxt.attribute_records.empty()) {
        validate_attrs::v_attributes_simple(ctxt);
    }
    ctxt.attribute_records.clear();
    return VResult::Proceed;
}

bool only_blanks_matter(SchemaValidCtxt& ctxt) {
    const SchemaNodeInfo* e = ctxt.active_elem();
    if (!e || (e->flags & ctxt::ELEM_INFO_NILLED) || e->type_id == 0) return false;
    return ctxt.schema().type(e->type_id).content_type == CONTENT_ELEMENTS;
}

void v_push_element_only_text(SchemaValidCtxt& ctxt, bool blank) {
    if (blank) return;
    report(ctxt, 1843,
           "Character content other than whitespace is not allowed because the content type "
           "is 'element-only'");
}

void v_push_text(SchemaValidCtxt& ctxt, std::uint32_t kind, std::string_view text) {
    SchemaNodeInfo* e = ctxt.active_elem();
    if (!e) {
        error::internal_err(ctxt, "v_push_text", "no element info is active");
        return;
    }
    if (e->flags & ctxt::ELEM_INFO_NILLED) {
        report(ctxt, 1848,
               "Neither character nor element content is allowed because the element is "
               "'nilled'");
        return;
    }
    if (e->type_id == 0) {
        error::internal_err(ctxt, "v_push_text", "the element has no type definition");
        return;
    }
    const Schema& s = ctxt.schema();
    const SchemaType& t = s.type(e->type_id);
    if (t.content_type == CONTENT_EMPTY) {
        report(ctxt, 1841, "Character content is not allowed, because the content type is empty");
        return;
    }
    if (t.content_type == CONTENT_ELEMENTS) {
        v_push_element_only_text(ctxt, kind == tovik_xml::tree::TEXT_NODE && is_blank(text));
        return;
    }
    if (text.empty()) return;
    if (t.content_type == CONTENT_MIXED &&
        (e->decl_id == 0 || !at_id(s.elements, e->decl_id).value))
        return;
    e->append_text(text);
}

bool validator_pop_elem(SchemaValidCtxt& ctxt) {
    SchemaNodeInfo* ep = ctxt.active_elem();
    if (!ep) {
        error::internal_err(ctxt, POP_ELEM, "no element info is active");
        return false;
    }
    const std::size_t index = static_cast<std::size_t>(ctxt.depth);
    ctxt.attribute_records.clear();
    const Schema& s = ctxt.schema();
    auto fail = [&] {
        ctxt.last_error_code = -1;
        return false;
    };
    SchemaNodeInfo& e = ctxt.element_stack[index];
    bool checks = true;
    if (e.flags & ctxt::ELEM_INFO_NOT_EXPECTED) {
        ctxt.skip_depth = ctxt.depth - 1;
        checks = false;
    } else if (e.type_id == 0 || (e.flags & ctxt::ELEM_INFO_TYPE_INVALID)) {
        checks = false;
    }
    if (checks) {
        const SchemaType& t = s.type(e.type_id);
        bool text_checks = true;
        if ((t.content_type == CONTENT_ELEMENTS || t.content_type == CONTENT_MIXED) &&
            !is_anytype_itself(t)) {
            if (!(e.flags & ctxt::ELEM_INFO_CONTENT_INVALID) &&
                !pop_finish_content_model(ctxt, index, t))
                return fail();
            if (t.content_type == CONTENT_ELEMENTS) text_checks = false;
        }
        if (text_checks) {
            SchemaNodeInfo& r = ctxt.element_stack[index];
            const SchemaElement* d = r.decl_id != 0 ? &at_id(s.elements, r.decl_id) : nullptr;
            bool invalid = false;
            if (!d) {
                if (!check_text(ctxt, index, t, r.type_id, r.text().value_or(""), invalid))
                    return fail();
            } else if (d->value && (r.flags & ctxt::ELEM_INFO_EMPTY) &&
                       !(r.flags & ctxt::ELEM_INFO_NILLED)) {
                if (r.flags & ctxt::ELEM_INFO_TYPE_FROM_XSI) {
                    if (!check_cos_valid_default(ctxt, index, r.type_id, d->value.view()))
                        return fail();
                } else if (!check_text(ctxt, index, t, r.type_id, d->value.view(), invalid)) {
                    return fail();
                }
            } else if (!(r.flags & ctxt::ELEM_INFO_NILLED)) {
                const std::string_view value = r.text().value_or("");
                if (!check_text(ctxt, index, t, r.type_id, value, invalid)) return fail();
                if (!invalid && (d->flags & ELEM_FIXED) && d->value && value != d->value.view()) {
                    constexpr std::string_view FIXED =
                        "The {} value '{}' does not match the fixed value constraint '{}'";
                    const bool mixed = t.content_type == CONTENT_MIXED;
                    if (mixed || has_simple_content(t)) {
                        std::string_view which = mixed ? "initial" : "actual";
                        error::custom_err_text(ctxt, mixed ? 1857 : 1858, {}, {},
                                               error::fill(FIXED, which, value, d->value.view()),
                                               which, value);
                    }
                }
            }
        }
    }
    // Leaving.
    if (ctxt.depth < 0) return true;
    if (ctxt.depth == ctxt.skip_depth) ctxt.skip_depth = -1;
    SchemaNodeInfo& r = ctxt.element_stack[index];
    if (r.applied_xpath && !validate_idc::xpath_process_history(ctxt, ctxt.depth)) return fail();
    if (!r.matchers.empty() && (ctxt.has_keyrefs || ctxt.create_idc_node_tables) &&
        !validate_idc::idc_fill_node_tables(ctxt, index))
        return fail();
    if (ctxt.element_stack[index].has_keyrefs && !validate_idc::check_cvc_idc_keyref(ctxt))
        return fail();
    if (!ctxt.element_stack[index].bindings.empty() && ctxt.depth > 0 &&
        (ctxt.has_keyrefs || ctxt.create_idc_node_tables) &&
        !validate_idc::bubble_idc_node_tables(ctxt))
        return fail();
    ctxt.element_stack[index].reset(ctxt.depth);
    if (ctxt.depth == 0) {
        ctxt.depth = -1;
        ctxt.active = {};
        return true;
    }
    for (auto& a : ctxt.aidcs)
        if (a.keyref_depth == ctxt.depth) a.keyref_depth = -1;
    --ctxt.depth;
    ctxt.activate_elem(static_cast<std::size_t>(ctxt.depth));
    return true;
}

}  // namespace tovik_xsd::schema_processor::validate_elem
