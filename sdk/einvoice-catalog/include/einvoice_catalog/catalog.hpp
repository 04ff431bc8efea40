#pragma once

#include <span>
#include <string_view>
#include <vector>

#include <einvoice_core/format.hpp>

// The compiled-in table of the invoice formats the system recognises and
// validates, and the lookups over it.
namespace einvoice_catalog {

// The 18 formats, in table order.
std::span<const einvoice_core::Format> FORMATS();

extern const einvoice_core::Grammar UBL;
extern const einvoice_core::Grammar CII;

// The first fitting format in detection order (more specific rows first).
// `claimed` and `process` are lower-cased (ASCII A-Z only) here.
const einvoice_core::Format* find(std::string_view root, std::string_view claimed,
                                  std::string_view process, bool in_pdf);

// All formats sorted by family rank, then id.
std::vector<const einvoice_core::Format*> formats();

// UBL when UBL accepts the root, else CII when CII does, else none.
const einvoice_core::Grammar* grammar(std::string_view root);

// Every XSD target: the UBL targets, the CII target, then each row's
// override in table order (so an override can be listed more than once).
std::vector<const schemas_core::Target*> targets();

// The format with this id.
const einvoice_core::Format* by_id(std::string_view id);

}  // namespace einvoice_catalog
