#pragma once

// Canonical lexical forms of computed values, as messages write them.

#include <optional>
#include <string>

#include "tovik_xsd/datatypes.hpp"

namespace tovik_xsd::datatypes::canon {

// The canonical text of a value ("???" for a type without one).
std::optional<std::string> get_canon_value(const SchemaVal& value);
// At most 14 significant digits, zero-padded after any minus sign to `width`.
std::string format_general(double value, std::size_t width);

}  // namespace tovik_xsd::datatypes::canon
