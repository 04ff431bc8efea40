#pragma once

#include <string>

namespace schematron_engine::detail {

// A file of a rule set as UTF-8: a text whose XML declaration names another
// encoding (ISO-8859-1 in published rule sets) is converted, and the
// declaration then names UTF-8. A text in UTF-8, without a declaration, or in
// an encoding that cannot be converted comes back unchanged.
std::string decode_declared(std::string text);

}  // namespace schematron_engine::detail
