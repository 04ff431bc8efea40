#include "dispatch.hpp"

namespace schematron_xpath::functions {

std::span<const Entry> datetime_entries() { return {}; }

}  // namespace schematron_xpath::functions
