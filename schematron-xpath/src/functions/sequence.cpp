#include "dispatch.hpp"

namespace schematron_xpath::functions {

std::span<const Entry> sequence_entries() { return {}; }

}  // namespace schematron_xpath::functions
