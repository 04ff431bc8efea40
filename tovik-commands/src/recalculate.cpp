// The recalculation step of the apply pipeline. Until the totals and the VAT
// breakdown are worked out here, nothing is derived and nothing written back.

#include <tovik_commands/recalculate.hpp>

namespace tovik_commands::recalculate {

std::expected<Recalculation, CommandError>
run(const tovik_format_en16931::terms::invoice::Invoice &) {
  return Recalculation{};
}

} // namespace tovik_commands::recalculate
