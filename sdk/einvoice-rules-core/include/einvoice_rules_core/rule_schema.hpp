#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <tovik_common/embed.hpp>

// The published Schematron rule sets, compiled into the program unchanged.
namespace einvoice_rules_core {

struct RuleSchema {
    std::string_view label;  // unique; also the cache key of compiled rule sets
    std::string_view entry;  // relative path of the entry file
    std::span<const tovik_common::EmbeddedFile> (*embedded)();

    std::span<const tovik_common::EmbeddedFile> files() const { return embedded(); }
    // The embedded file whose path equals `path` exactly; the file reader
    // handed to the Schematron loader.
    std::optional<std::string_view> file(std::string_view path) const;
};

extern const RuleSchema CEN_UBL;
extern const RuleSchema CEN_CII;
extern const RuleSchema XRECHNUNG_UBL;
extern const RuleSchema XRECHNUNG_CII;
extern const RuleSchema PEPPOL_UBL;
extern const RuleSchema PEPPOL_CII;
extern const RuleSchema CEN_UBL_PEPPOL;
extern const RuleSchema CEN_CII_PEPPOL;
extern const RuleSchema FACTURX_MINIMUM;
extern const RuleSchema FACTURX_BASIC_WL;
extern const RuleSchema FACTURX_BASIC;
extern const RuleSchema FACTURX_EN16931;
extern const RuleSchema FACTURX_EXTENDED;
extern const RuleSchema CTC_FR_EXTENDED_UBL;
extern const RuleSchema CTC_FR_EXTENDED_CII;
extern const RuleSchema BR_FR_FLUX2_UBL;
extern const RuleSchema BR_FR_FLUX2_CII;
extern const RuleSchema BR_FR_FLUX2_FACTURX;
extern const RuleSchema CEN_UBL_FNFE;
extern const RuleSchema CEN_CII_FNFE;

// All twenty rule sets, in the order above.
std::span<const RuleSchema* const> all();

}  // namespace einvoice_rules_core
