#pragma once

#include <span>
#include <string_view>

#include <tovik_common/embed.hpp>

// The published XML schema sets the catalogue validates against, compiled
// into the program unchanged. Records are immutable statics referenced by
// address.
namespace schemas_core {

struct SchemaSet {
    std::string_view label;
    std::string_view entry;  // relative path of the entry document
    std::span<const tovik_common::EmbeddedFile> (*embedded)();

    // Every file of the set as (relative path, bytes), entry first.
    std::span<const tovik_common::EmbeddedFile> files() const { return embedded(); }
};

struct Target {
    std::string_view id;
    std::string_view label;
    std::string_view version;
    std::string_view namespace_uri;  // namespace of the root element
    std::string_view root;           // local name of the root element
    const SchemaSet* set;
};

// The four schema sets.
extern const SchemaSet UBL_INVOICE_SET;
extern const SchemaSet UBL_CREDITNOTE_SET;
extern const SchemaSet CII_D16B_SET;
extern const SchemaSet FACTURX_EXTENDED_SET;

// The XSD targets. The Factur-X EXTENDED target exists twice, identical: one
// for the French CTC EXTENDED formats, one for facturx-extended.
extern const Target UBL_INVOICE;
extern const Target UBL_CREDITNOTE;
extern const Target CII_D16B;
extern const Target FACTURX_EXTENDED_CTC;
extern const Target FACTURX_EXTENDED;

}  // namespace schemas_core
