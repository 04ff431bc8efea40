#include "dispatch.hpp"

namespace schematron_xpath::functions {

std::span<const Entry> regex_entries() { return {}; }

}  // namespace schematron_xpath::functions
