#pragma once

#include <string>
#include <string_view>

namespace schematron_xml {

// A text as UTF-8: a text whose XML declaration names another
// encoding (ISO-8859-1 in published rule sets) is converted, and the
// declaration then names UTF-8. A text in UTF-8, without a declaration, or in
// an encoding that cannot be converted comes back unchanged.
std::string decode_declared(std::string text);

// Whether the text opens with a declaration naming an encoding other than UTF-8.
bool declares_other_encoding(std::string_view text);

}  // namespace schematron_xml
