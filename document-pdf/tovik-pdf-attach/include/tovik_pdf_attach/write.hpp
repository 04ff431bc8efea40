#pragma once

// Replaces the invoice XML embedded in a PDF by an incremental update: the
// input bytes stay as they are; a new version of the embedded-file stream, a
// one-entry cross-reference section (in the form of the file's newest one) and
// a trailer are appended.

#include <expected>
#include <string>

#include <tovik_pdf_attach/error.hpp>
#include <zandor_parser/document.hpp>
#include <zandor_parser/object.hpp>

namespace tovik_pdf_attach::write {

// The updated PDF, or why the invoice cannot be replaced (nothing is written
// then). Signed PDFs are refused: any change would break their signature.
std::expected<zandor_parser::Bytes, AttachError> replace(zandor_parser::ByteView pdf,
                                                         zandor_parser::ByteView xml);

// Appends " /Root ", " /Info " and " /ID " with the value of the newest trailer
// that has the key, for each key some trailer has.
void carry_over(std::string& out, const zandor_parser::document::PdfDocument& doc);

// Appends a value or a name in PDF syntax (strings in hexadecimal, names with
// delimiters, blanks and bytes outside printable ASCII as #xx).
void write_value(std::string& out, const zandor_parser::object::CosValue& value);
void write_name(std::string& out, const zandor_parser::object::CosName& name);

}  // namespace tovik_pdf_attach::write
