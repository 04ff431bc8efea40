#pragma once

// Whether a text is a valid value of a simple type definition (String Valid,
// Datatype Valid), with its computed value on request; the facet checks and
// the equality of computed values. Used while schemas are built (facet and
// default values) and while instances are validated.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/schema_processor/error.hpp"

namespace tovik_xsd::schema_processor::validate_simple {

using datatypes::ValueList;
using error::AbstractCtxt;
using schemas_internals::NodeRef;

inline constexpr int INTERNAL = 7001;
inline constexpr int FACETS_OK = 7002;
inline constexpr int NOT_ATOMIC = 1824;
inline constexpr int NOT_LIST = 1825;
inline constexpr int NOT_UNION = 1826;

struct SimpleTypeError {
    int code = INTERNAL;
};

// The computed values (when asked for and there are some) or the error.
std::expected<std::optional<ValueList>, SimpleTypeError> vcheck_cvc_simple_type(
    AbstractCtxt& ctxt, NodeRef node, std::uint32_t type, std::optional<std::string_view> value,
    bool want_value, bool fire_errors, bool normalize, bool is_normalized);

// 7002, 7001 or the code of the first violated facet.
int validate_facets(AbstractCtxt& ctxt, NodeRef node, std::uint32_t type, std::uint32_t value_type,
                    std::string_view value, const ValueList& values, std::uint64_t length,
                    bool fire_errors);

enum class Equality { Equal, NotEqual, Failure };
Equality are_values_equal(const schemas_internals::Schema& schema, const ValueList& x,
                          const ValueList& y);

// The namespace bound to the prefix (the default namespace without one) at the node being
// validated: none when unbound, an error after an internal failure (reported).
struct LookupError {};
std::expected<std::optional<std::string>, LookupError> lookup_namespace(
    AbstractCtxt& vctxt, std::optional<std::string_view> prefix);
// The namespace (optional) and local name of a QName written in the instance; none when the value
// is not a QName or its prefix is unbound (both reported).
std::optional<std::pair<std::optional<std::string>, std::string>> v_expand_qname(
    AbstractCtxt& vctxt, std::string_view value);

// The built-in type whose lexical space alone decides whether a text is valid for `type` when
// nothing reads its value (an atomic type without facets, QNames and NOTATIONs aside, that
// needs no normalised copy), or 0 when the whole check must run.
std::uint32_t lexical_builtin(const schemas_internals::Schema& schema, std::uint32_t type);

// The whitespace mode applied to values of the type (0 for a union).
std::uint32_t type_whitespace(const schemas_internals::Schema& schema, std::uint32_t type);

}  // namespace tovik_xsd::schema_processor::validate_simple
