#include <einvoice_rules_core/rule_schema.hpp>

#include <embedded/rules_br_fr_flux2_cii.hpp>
#include <embedded/rules_br_fr_flux2_facturx.hpp>
#include <embedded/rules_br_fr_flux2_ubl.hpp>
#include <embedded/rules_cen_cii.hpp>
#include <embedded/rules_cen_cii_fnfe.hpp>
#include <embedded/rules_cen_cii_peppol.hpp>
#include <embedded/rules_cen_ubl.hpp>
#include <embedded/rules_cen_ubl_fnfe.hpp>
#include <embedded/rules_cen_ubl_peppol.hpp>
#include <embedded/rules_ctc_fr_extended_cii.hpp>
#include <embedded/rules_ctc_fr_extended_ubl.hpp>
#include <embedded/rules_facturx_basic.hpp>
#include <embedded/rules_facturx_basic_wl.hpp>
#include <embedded/rules_facturx_en16931.hpp>
#include <embedded/rules_facturx_extended.hpp>
#include <embedded/rules_facturx_minimum.hpp>
#include <embedded/rules_peppol_cii.hpp>
#include <embedded/rules_peppol_ubl.hpp>
#include <embedded/rules_xrechnung_cii.hpp>
#include <embedded/rules_xrechnung_ubl.hpp>

namespace einvoice_rules_core {

const RuleSchema CEN_UBL{"CEN EN 16931 (UBL)", "EN16931-UBL-validation.sch",
                         &embedded::rules_cen_ubl};
const RuleSchema CEN_CII{"CEN EN 16931 (CII)", "EN16931-CII-validation.sch",
                         &embedded::rules_cen_cii};
const RuleSchema XRECHNUNG_UBL{"XRechnung BR-DE (UBL)", "ubl/XRechnung-UBL-validation.sch",
                               &embedded::rules_xrechnung_ubl};
const RuleSchema XRECHNUNG_CII{"XRechnung BR-DE (CII)", "cii/XRechnung-CII-validation.sch",
                               &embedded::rules_xrechnung_cii};
const RuleSchema PEPPOL_UBL{"Peppol BIS 3.0 + national rules", "PEPPOL-EN16931-UBL.sch",
                            &embedded::rules_peppol_ubl};
const RuleSchema PEPPOL_CII{"Peppol BIS 3.0 + national rules (CII)", "PEPPOL-EN16931-CII.sch",
                            &embedded::rules_peppol_cii};
const RuleSchema CEN_UBL_PEPPOL{"CEN EN 16931 (UBL, Peppol packaging)", "CEN-EN16931-UBL.sch",
                                &embedded::rules_cen_ubl_peppol};
const RuleSchema CEN_CII_PEPPOL{"CEN EN 16931 (CII, Peppol packaging)", "CEN-EN16931-CII.sch",
                                &embedded::rules_cen_cii_peppol};
const RuleSchema FACTURX_MINIMUM{"Factur-X MINIMUM", "FACTUR-X_MINIMUM.sch",
                                 &embedded::rules_facturx_minimum};
const RuleSchema FACTURX_BASIC_WL{"Factur-X BASIC WL", "FACTUR-X_BASIC-WL.sch",
                                  &embedded::rules_facturx_basic_wl};
const RuleSchema FACTURX_BASIC{"Factur-X BASIC", "FACTUR-X_BASIC.sch",
                               &embedded::rules_facturx_basic};
const RuleSchema FACTURX_EN16931{"Factur-X EN16931", "FACTUR-X_EN16931.sch",
                                 &embedded::rules_facturx_en16931};
const RuleSchema FACTURX_EXTENDED{"Factur-X EXTENDED", "FACTUR-X_EXTENDED.sch",
                                  &embedded::rules_facturx_extended};
const RuleSchema CTC_FR_EXTENDED_UBL{"EXTENDED-CTC-FR (UBL)", "EXTENDED-CTC-FR-UBL.sch",
                                     &embedded::rules_ctc_fr_extended_ubl};
const RuleSchema CTC_FR_EXTENDED_CII{"EXTENDED-CTC-FR (CII)", "EXTENDED-CTC-FR-CII.sch",
                                     &embedded::rules_ctc_fr_extended_cii};
const RuleSchema BR_FR_FLUX2_UBL{"BR-FR Flux 2 (UBL)", "BR-FR-Flux2-Schematron-UBL.sch",
                                 &embedded::rules_br_fr_flux2_ubl};
const RuleSchema BR_FR_FLUX2_CII{"BR-FR Flux 2 (CII)", "BR-FR-Flux2-Schematron-CII.sch",
                                 &embedded::rules_br_fr_flux2_cii};
const RuleSchema BR_FR_FLUX2_FACTURX{"BR-FR Flux 2 (Factur-X packaging)",
                                     "BR-FR-Flux2-Schematron-CII.sch",
                                     &embedded::rules_br_fr_flux2_facturx};
const RuleSchema CEN_UBL_FNFE{"CEN EN 16931 (UBL, FNFE preprocessed)",
                              "EN16931-UBL-validation-preprocessed.sch",
                              &embedded::rules_cen_ubl_fnfe};
const RuleSchema CEN_CII_FNFE{"CEN EN 16931 (CII, FNFE preprocessed)",
                              "EN16931-CII-validation-preprocessed.sch",
                              &embedded::rules_cen_cii_fnfe};

namespace {
const RuleSchema* const ALL[] = {
    &CEN_UBL,
    &CEN_CII,
    &XRECHNUNG_UBL,
    &XRECHNUNG_CII,
    &PEPPOL_UBL,
    &PEPPOL_CII,
    &CEN_UBL_PEPPOL,
    &CEN_CII_PEPPOL,
    &FACTURX_MINIMUM,
    &FACTURX_BASIC_WL,
    &FACTURX_BASIC,
    &FACTURX_EN16931,
    &FACTURX_EXTENDED,
    &CTC_FR_EXTENDED_UBL,
    &CTC_FR_EXTENDED_CII,
    &BR_FR_FLUX2_UBL,
    &BR_FR_FLUX2_CII,
    &BR_FR_FLUX2_FACTURX,
    &CEN_UBL_FNFE,
    &CEN_CII_FNFE,
};
}  // namespace

std::span<const RuleSchema* const> all() { return ALL; }

std::optional<std::string_view> RuleSchema::file(std::string_view path) const {
    return tovik_common::find_embedded(files(), path);
}

}  // namespace einvoice_rules_core
