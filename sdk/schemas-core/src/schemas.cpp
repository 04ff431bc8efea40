#include <schemas_core/schemas.hpp>

#include <embedded/schema_cii_d16b.hpp>
#include <embedded/schema_facturx_extended.hpp>
#include <embedded/schema_ubl_creditnote.hpp>
#include <embedded/schema_ubl_invoice.hpp>

namespace schemas_core {

const SchemaSet UBL_INVOICE_SET{"UBL 2.1 Invoice", "maindoc/UBL-Invoice-2.1.xsd",
                                &embedded::schema_ubl_invoice};
const SchemaSet UBL_CREDITNOTE_SET{"UBL 2.1 CreditNote", "maindoc/UBL-CreditNote-2.1.xsd",
                                   &embedded::schema_ubl_creditnote};
const SchemaSet CII_D16B_SET{"UN/CEFACT CII D16B CrossIndustryInvoice",
                             "data/standard/CrossIndustryInvoice_100pD16B.xsd",
                             &embedded::schema_cii_d16b};
const SchemaSet FACTURX_EXTENDED_SET{"Factur-X / ZUGFeRD 2.5.2 EXTENDED", "FACTUR-X_EXTENDED.xsd",
                                     &embedded::schema_facturx_extended};

const Target UBL_INVOICE{"ubl-2.1-invoice",
                         "UBL 2.1 Invoice",
                         "2.1",
                         "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2",
                         "Invoice",
                         &UBL_INVOICE_SET};
const Target UBL_CREDITNOTE{"ubl-2.1-creditnote",
                            "UBL 2.1 CreditNote",
                            "2.1",
                            "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2",
                            "CreditNote",
                            &UBL_CREDITNOTE_SET};
const Target CII_D16B{"cii-d16b",
                      "UN/CEFACT CII D16B CrossIndustryInvoice",
                      "D16B",
                      "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100",
                      "CrossIndustryInvoice",
                      &CII_D16B_SET};
const Target FACTURX_EXTENDED_CTC{"facturx-2.5.2-extended",
                                  "Factur-X / ZUGFeRD 2.5.2 EXTENDED",
                                  "2.5.2",
                                  "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100",
                                  "CrossIndustryInvoice",
                                  &FACTURX_EXTENDED_SET};
const Target FACTURX_EXTENDED{"facturx-2.5.2-extended",
                              "Factur-X / ZUGFeRD 2.5.2 EXTENDED",
                              "2.5.2",
                              "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100",
                              "CrossIndustryInvoice",
                              &FACTURX_EXTENDED_SET};

}  // namespace schemas_core
