#pragma once

// Paths of the in-memory file set of a rule set.

#include <expected>
#include <string>
#include <string_view>

#include <schematron_engine/validator.hpp>

namespace schematron_engine::detail {

// Components joined with "/": ".", root and empty components dropped, ".."
// removing the last kept one.
std::string normalize_path(std::string_view path);

// The text of a subordinate document named by a documents attribute, from
// the file set only: remote, absolute, file: and unknown names are refused
// with the message of the run's Error event.
std::expected<std::string, std::string> read_subordinate(std::string_view name,
                                                         const DocumentSource* source);

}  // namespace schematron_engine::detail
