#pragma once

// A raw value written the way the typed action of its term writes it.

#include <expected>
#include <string>
#include <string_view>

#include <tovik_commands/meta.hpp>

namespace tovik_commands::meta::set_field::guarded {

// Writes the value at the key (trimmed, dates already in the document's
// style). Where a typed action looks after the term and writes more than its
// value (the VAT total that follows the currency, the breakdown entry that
// takes a line's rate), the raw write carries the same writes or is refused
// as the typed action refuses it; every other key is one set-value command.
std::expected<void, MetaError> write(Run& run, std::string_view key, std::string_view term,
                                     std::string value);

}  // namespace tovik_commands::meta::set_field::guarded
