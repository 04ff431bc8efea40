#pragma once

// Finds the invoice XML embedded in a hybrid PDF: an embedded file under one
// of the invoice file names, or else any embedded file whose data is XML.

#include <optional>
#include <string>

#include <zandor_parser/document.hpp>
#include <zandor_parser/object.hpp>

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

}  // namespace tovik_pdf_attach::read
