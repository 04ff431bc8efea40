#pragma once

// Finds the invoice XML embedded in a hybrid PDF: an embedded file under one
// of the invoice file names, or else any embedded file whose data is XML.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include <zandor_parser/document.hpp>
#include <zandor_parser/object.hpp>

#include <tovik_pdf_attach/error.hpp>

namespace tovik_pdf_attach::read {

struct Attachment {
    zandor_parser::Bytes bytes;               // the embedded file's decoded data, unchanged
    std::optional<std::string> name;          // the file specification's name, ASCII in lower case
    zandor_parser::object::ObjRef reference;  // the embedded-file stream
};

// The invoice file names, all equal in rank (compared with the lower-cased
// name of a file specification).
inline constexpr const char* INVOICE_FILE_NAMES[] = {"factur-x.xml", "zugferd-invoice.xml",
                                                     "xrechnung.xml", "order-x.xml", "cii.xml"};

// The embedded invoice of a PDF's bytes; none when the bytes do not parse or
// hold none.
std::optional<Attachment> find(zandor_parser::ByteView pdf);
// The data of find's result.
std::optional<zandor_parser::Bytes> extract(zandor_parser::ByteView pdf);
// The embedded invoice of a parsed document.
std::optional<Attachment> locate(const zandor_parser::document::PdfDocument& doc);

// An attached invoice is decoded up to this size: the largest invoice read.
inline constexpr std::size_t MAX_INVOICE_BYTES = std::size_t{64} << 20;
// The same, saying why there is none: Missing, or TooLarge when the only
// attached XML decodes past MAX_INVOICE_BYTES.
std::expected<Attachment, AttachError> locate_invoice(
    const zandor_parser::document::PdfDocument& doc);

// The invoice the pages were made with, when the file's later revisions
// changed nothing but the attached invoice (as write::replace does): the
// invoice attached in the earliest revision that the updates after it left
// as it was apart from that. None when no such update is found, or when the
// earlier revisions cannot be read; the caller then knows no more than the
// invoice attached now. At most MAX_REVISIONS revisions are looked at, each
// by the first bytes of its invoice; only the invoice answered is decoded
// whole, and none is answered when that one does not decode as XML.
inline constexpr std::size_t MAX_REVISIONS = 64;
std::optional<zandor_parser::Bytes> printed_with(const zandor_parser::document::PdfDocument& doc);
// The same, given the invoice `locate_invoice` found in `doc`, which is not
// decoded again.
std::optional<zandor_parser::Bytes> printed_with(const zandor_parser::document::PdfDocument& doc,
                                                 const Attachment& now);

}  // namespace tovik_pdf_attach::read
