#pragma once

// The 117 actions in catalogue order: X(case, tool, Record).

#include <tovik_commands/meta/payment/add_credit_transfer.hpp>
#include <tovik_commands/meta/allowances_charges/add_document_allowance.hpp>
#include <tovik_commands/meta/allowances_charges/add_document_charge.hpp>
#include <tovik_commands/meta/raw/add_instance.hpp>
#include <tovik_commands/meta/lines/add_line.hpp>
#include <tovik_commands/meta/lines/add_line_allowance.hpp>
#include <tovik_commands/meta/lines/add_line_attribute.hpp>
#include <tovik_commands/meta/lines/add_line_charge.hpp>
#include <tovik_commands/meta/lines/add_line_classification.hpp>
#include <tovik_commands/meta/header/add_note.hpp>
#include <tovik_commands/meta/header/add_preceding_invoice.hpp>
#include <tovik_commands/meta/parties/add_seller_identifier.hpp>
#include <tovik_commands/meta/attachments/add_supporting_document.hpp>
#include <tovik_commands/meta/lines/clear_line_period.hpp>
#include <tovik_commands/meta/header/convert_currency.hpp>
#include <tovik_commands/meta/lines/duplicate_line.hpp>
#include <tovik_commands/meta/header/make_credit_note.hpp>
#include <tovik_commands/meta/raw/move_instance.hpp>
#include <tovik_commands/meta/lines/move_line.hpp>
#include <tovik_commands/meta/vat/rebuild_vat_breakdown.hpp>
#include <tovik_commands/meta/lines/recalculate_line_amounts.hpp>
#include <tovik_commands/meta/totals/recalculate_totals.hpp>
#include <tovik_commands/meta/payment/remove_credit_transfer.hpp>
#include <tovik_commands/meta/delivery/remove_delivery.hpp>
#include <tovik_commands/meta/payment/remove_direct_debit.hpp>
#include <tovik_commands/meta/allowances_charges/remove_document_allowance.hpp>
#include <tovik_commands/meta/allowances_charges/remove_document_charge.hpp>
#include <tovik_commands/meta/lines/remove_empty_instances.hpp>
#include <tovik_commands/meta/raw/remove_instance.hpp>
#include <tovik_commands/meta/lines/remove_line.hpp>
#include <tovik_commands/meta/lines/remove_line_allowance.hpp>
#include <tovik_commands/meta/lines/remove_line_attribute.hpp>
#include <tovik_commands/meta/lines/remove_line_charge.hpp>
#include <tovik_commands/meta/lines/remove_line_classification.hpp>
#include <tovik_commands/meta/header/remove_note.hpp>
#include <tovik_commands/meta/parties/remove_payee.hpp>
#include <tovik_commands/meta/payment/remove_payment_card.hpp>
#include <tovik_commands/meta/header/remove_preceding_invoice.hpp>
#include <tovik_commands/meta/parties/remove_seller_identifier.hpp>
#include <tovik_commands/meta/attachments/remove_supporting_document.hpp>
#include <tovik_commands/meta/parties/remove_tax_representative.hpp>
#include <tovik_commands/meta/lines/renumber_lines.hpp>
#include <tovik_commands/meta/header/set_accounting_reference.hpp>
#include <tovik_commands/meta/header/set_business_process.hpp>
#include <tovik_commands/meta/parties/set_buyer_address.hpp>
#include <tovik_commands/meta/parties/set_buyer_contact.hpp>
#include <tovik_commands/meta/parties/set_buyer_electronic_address.hpp>
#include <tovik_commands/meta/parties/set_buyer_identifier.hpp>
#include <tovik_commands/meta/parties/set_buyer_legal_registration.hpp>
#include <tovik_commands/meta/parties/set_buyer_name.hpp>
#include <tovik_commands/meta/header/set_buyer_reference.hpp>
#include <tovik_commands/meta/parties/set_buyer_vat_id.hpp>
#include <tovik_commands/meta/header/set_contract_reference.hpp>
#include <tovik_commands/meta/payment/set_credit_transfer.hpp>
#include <tovik_commands/meta/header/set_currency.hpp>
#include <tovik_commands/meta/delivery/set_delivery.hpp>
#include <tovik_commands/meta/header/set_despatch_advice_reference.hpp>
#include <tovik_commands/meta/payment/set_direct_debit.hpp>
#include <tovik_commands/meta/allowances_charges/set_document_allowance.hpp>
#include <tovik_commands/meta/allowances_charges/set_document_charge.hpp>
#include <tovik_commands/meta/header/set_due_date.hpp>
#include <tovik_commands/meta/vat/set_exempt_from_vat.hpp>
#include <tovik_commands/meta/vat/set_export.hpp>
#include <tovik_commands/meta/raw/set_field.hpp>
#include <tovik_commands/meta/vat/set_intra_community_supply.hpp>
#include <tovik_commands/meta/header/set_invoice_number.hpp>
#include <tovik_commands/meta/header/set_invoice_type.hpp>
#include <tovik_commands/meta/header/set_invoiced_object.hpp>
#include <tovik_commands/meta/header/set_issue_date.hpp>
#include <tovik_commands/meta/lines/set_line_accounting_reference.hpp>
#include <tovik_commands/meta/lines/set_line_allowance.hpp>
#include <tovik_commands/meta/lines/set_line_attribute.hpp>
#include <tovik_commands/meta/lines/set_line_buyer_item_id.hpp>
#include <tovik_commands/meta/lines/set_line_charge.hpp>
#include <tovik_commands/meta/lines/set_line_item_description.hpp>
#include <tovik_commands/meta/lines/set_line_item_name.hpp>
#include <tovik_commands/meta/lines/set_line_note.hpp>
#include <tovik_commands/meta/lines/set_line_object.hpp>
#include <tovik_commands/meta/lines/set_line_order_reference.hpp>
#include <tovik_commands/meta/lines/set_line_origin_country.hpp>
#include <tovik_commands/meta/lines/set_line_period.hpp>
#include <tovik_commands/meta/lines/set_line_price.hpp>
#include <tovik_commands/meta/lines/set_line_quantity.hpp>
#include <tovik_commands/meta/lines/set_line_seller_item_id.hpp>
#include <tovik_commands/meta/lines/set_line_standard_item_id.hpp>
#include <tovik_commands/meta/lines/set_line_unit.hpp>
#include <tovik_commands/meta/lines/set_line_vat.hpp>
#include <tovik_commands/meta/vat/set_not_subject_to_vat.hpp>
#include <tovik_commands/meta/header/set_note.hpp>
#include <tovik_commands/meta/totals/set_paid_amount.hpp>
#include <tovik_commands/meta/parties/set_payee.hpp>
#include <tovik_commands/meta/payment/set_payment_card.hpp>
#include <tovik_commands/meta/payment/set_payment_means.hpp>
#include <tovik_commands/meta/header/set_payment_terms.hpp>
#include <tovik_commands/meta/header/set_project_reference.hpp>
#include <tovik_commands/meta/header/set_purchase_order_reference.hpp>
#include <tovik_commands/meta/header/set_receiving_advice_reference.hpp>
#include <tovik_commands/meta/payment/set_remittance_information.hpp>
#include <tovik_commands/meta/vat/set_reverse_charge.hpp>
#include <tovik_commands/meta/totals/set_rounding_amount.hpp>
#include <tovik_commands/meta/header/set_sales_order_reference.hpp>
#include <tovik_commands/meta/parties/set_seller_address.hpp>
#include <tovik_commands/meta/parties/set_seller_contact.hpp>
#include <tovik_commands/meta/parties/set_seller_electronic_address.hpp>
#include <tovik_commands/meta/parties/set_seller_name.hpp>
#include <tovik_commands/meta/parties/set_seller_registration.hpp>
#include <tovik_commands/meta/parties/set_seller_vat_id.hpp>
#include <tovik_commands/meta/header/set_specification.hpp>
#include <tovik_commands/meta/vat/set_standard_vat.hpp>
#include <tovik_commands/meta/attachments/set_supporting_document.hpp>
#include <tovik_commands/meta/header/set_tax_point_date.hpp>
#include <tovik_commands/meta/parties/set_tax_representative.hpp>
#include <tovik_commands/meta/header/set_tender_reference.hpp>
#include <tovik_commands/meta/totals/set_vat_accounting_amount.hpp>
#include <tovik_commands/meta/header/set_vat_accounting_currency.hpp>
#include <tovik_commands/meta/totals/set_vat_exemption_reason.hpp>
#include <tovik_commands/meta/vat/set_vat_rate.hpp>

#define TOVIK_COMMANDS_CASES(X)                                        \
    X(0, add_credit_transfer, AddCreditTransfer)                       \
    X(1, add_instance, AddInstance)                                    \
    X(2, add_document_allowance, AddDocumentAllowance)                 \
    X(3, add_document_charge, AddDocumentCharge)                       \
    X(4, add_line, AddLine)                                            \
    X(5, add_line_allowance, AddLineAllowance)                         \
    X(6, add_line_attribute, AddLineAttribute)                         \
    X(7, add_line_charge, AddLineCharge)                               \
    X(8, add_line_classification, AddLineClassification)               \
    X(9, add_note, AddNote)                                            \
    X(10, add_preceding_invoice, AddPrecedingInvoice)                  \
    X(11, add_seller_identifier, AddSellerIdentifier)                  \
    X(12, add_supporting_document, AddSupportingDocument)              \
    X(13, clear_line_period, ClearLinePeriod)                          \
    X(14, convert_currency, ConvertCurrency)                           \
    X(15, duplicate_line, DuplicateLine)                               \
    X(16, make_credit_note, MakeCreditNote)                            \
    X(17, move_instance, MoveInstance)                                 \
    X(18, move_line, MoveLine)                                         \
    X(19, rebuild_vat_breakdown, RebuildVatBreakdown)                  \
    X(20, recalculate_line_amounts, RecalculateLineAmounts)            \
    X(21, recalculate_totals, RecalculateTotals)                       \
    X(22, remove_credit_transfer, RemoveCreditTransfer)                \
    X(23, remove_delivery, RemoveDelivery)                             \
    X(24, remove_direct_debit, RemoveDirectDebit)                      \
    X(25, remove_document_allowance, RemoveDocumentAllowance)          \
    X(26, remove_document_charge, RemoveDocumentCharge)                \
    X(27, remove_empty_instances, RemoveEmptyInstances)                \
    X(28, remove_instance, RemoveInstance)                             \
    X(29, remove_line, RemoveLine)                                     \
    X(30, remove_line_allowance, RemoveLineAllowance)                  \
    X(31, remove_line_attribute, RemoveLineAttribute)                  \
    X(32, remove_line_charge, RemoveLineCharge)                        \
    X(33, remove_line_classification, RemoveLineClassification)        \
    X(34, remove_note, RemoveNote)                                     \
    X(35, remove_payee, RemovePayee)                                   \
    X(36, remove_payment_card, RemovePaymentCard)                      \
    X(37, remove_preceding_invoice, RemovePrecedingInvoice)            \
    X(38, remove_seller_identifier, RemoveSellerIdentifier)            \
    X(39, remove_supporting_document, RemoveSupportingDocument)        \
    X(40, remove_tax_representative, RemoveTaxRepresentative)          \
    X(41, renumber_lines, RenumberLines)                               \
    X(42, set_accounting_reference, SetAccountingReference)            \
    X(43, set_business_process, SetBusinessProcess)                    \
    X(44, set_buyer_address, SetBuyerAddress)                          \
    X(45, set_buyer_contact, SetBuyerContact)                          \
    X(46, set_buyer_electronic_address, SetBuyerElectronicAddress)     \
    X(47, set_buyer_identifier, SetBuyerIdentifier)                    \
    X(48, set_buyer_legal_registration, SetBuyerLegalRegistration)     \
    X(49, set_buyer_name, SetBuyerName)                                \
    X(50, set_buyer_reference, SetBuyerReference)                      \
    X(51, set_buyer_vat_id, SetBuyerVatId)                             \
    X(52, set_contract_reference, SetContractReference)                \
    X(53, set_currency, SetCurrency)                                   \
    X(54, set_delivery, SetDelivery)                                   \
    X(55, set_despatch_advice_reference, SetDespatchAdviceReference)   \
    X(56, set_document_allowance, SetDocumentAllowance)                \
    X(57, set_document_charge, SetDocumentCharge)                      \
    X(58, set_due_date, SetDueDate)                                    \
    X(59, set_credit_transfer, SetCreditTransfer)                      \
    X(60, set_direct_debit, SetDirectDebit)                            \
    X(61, set_exempt_from_vat, SetExemptFromVat)                       \
    X(62, set_export, SetExport)                                       \
    X(63, set_field, SetField)                                         \
    X(64, set_intra_community_supply, SetIntraCommunitySupply)         \
    X(65, set_invoice_number, SetInvoiceNumber)                        \
    X(66, set_invoice_type, SetInvoiceType)                            \
    X(67, set_invoiced_object, SetInvoicedObject)                      \
    X(68, set_issue_date, SetIssueDate)                                \
    X(69, set_line_accounting_reference, SetLineAccountingReference)   \
    X(70, set_line_allowance, SetLineAllowance)                        \
    X(71, set_line_attribute, SetLineAttribute)                        \
    X(72, set_line_buyer_item_id, SetLineBuyerItemId)                  \
    X(73, set_line_charge, SetLineCharge)                              \
    X(74, set_line_item_description, SetLineItemDescription)           \
    X(75, set_line_item_name, SetLineItemName)                         \
    X(76, set_line_note, SetLineNote)                                  \
    X(77, set_line_object, SetLineObject)                              \
    X(78, set_line_order_reference, SetLineOrderReference)             \
    X(79, set_line_origin_country, SetLineOriginCountry)               \
    X(80, set_line_period, SetLinePeriod)                              \
    X(81, set_line_price, SetLinePrice)                                \
    X(82, set_line_quantity, SetLineQuantity)                          \
    X(83, set_line_seller_item_id, SetLineSellerItemId)                \
    X(84, set_line_standard_item_id, SetLineStandardItemId)            \
    X(85, set_line_unit, SetLineUnit)                                  \
    X(86, set_line_vat, SetLineVat)                                    \
    X(87, set_not_subject_to_vat, SetNotSubjectToVat)                  \
    X(88, set_note, SetNote)                                           \
    X(89, set_paid_amount, SetPaidAmount)                              \
    X(90, set_payee, SetPayee)                                         \
    X(91, set_payment_card, SetPaymentCard)                            \
    X(92, set_payment_means, SetPaymentMeans)                          \
    X(93, set_payment_terms, SetPaymentTerms)                          \
    X(94, set_project_reference, SetProjectReference)                  \
    X(95, set_purchase_order_reference, SetPurchaseOrderReference)     \
    X(96, set_receiving_advice_reference, SetReceivingAdviceReference) \
    X(97, set_remittance_information, SetRemittanceInformation)        \
    X(98, set_reverse_charge, SetReverseCharge)                        \
    X(99, set_rounding_amount, SetRoundingAmount)                      \
    X(100, set_sales_order_reference, SetSalesOrderReference)          \
    X(101, set_seller_address, SetSellerAddress)                       \
    X(102, set_seller_contact, SetSellerContact)                       \
    X(103, set_seller_electronic_address, SetSellerElectronicAddress)  \
    X(104, set_seller_name, SetSellerName)                             \
    X(105, set_seller_registration, SetSellerRegistration)             \
    X(106, set_seller_vat_id, SetSellerVatId)                          \
    X(107, set_specification, SetSpecification)                        \
    X(108, set_standard_vat, SetStandardVat)                           \
    X(109, set_supporting_document, SetSupportingDocument)             \
    X(110, set_tax_point_date, SetTaxPointDate)                        \
    X(111, set_tax_representative, SetTaxRepresentative)               \
    X(112, set_tender_reference, SetTenderReference)                   \
    X(113, set_vat_accounting_amount, SetVatAccountingAmount)          \
    X(114, set_vat_accounting_currency, SetVatAccountingCurrency)      \
    X(115, set_vat_exemption_reason, SetVatExemptionReason)            \
    X(116, set_vat_rate, SetVatRate)
