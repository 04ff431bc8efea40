#include <tovik_invoice_wizard/skeleton.hpp>

#include <embedded/wizard_skeletons.hpp>
#include <tovik_common/fatal.hpp>

namespace tovik_invoice_wizard::skeleton {

namespace {

std::string_view named(std::string_view path) {
    auto bytes = tovik_common::find_embedded(embedded::wizard_skeletons(), path);
    if (!bytes) tovik_common::fatal("the wizard's skeletons are compiled in");
    return *bytes;
}

}  // namespace

std::string_view ubl() { return named("en16931-ubl.xml"); }
std::string_view cii() { return named("en16931-cii.xml"); }

}  // namespace tovik_invoice_wizard::skeleton
