#pragma once

// Failures of reading or replacing the invoice embedded in a PDF.

#include <string>

namespace tovik_pdf_attach {

struct AttachError {
    enum class Kind {
        Missing,    // "the PDF holds no invoice"
        Encrypted,  // "the PDF is encrypted"
        Signed,     // "the PDF is signed; replacing its invoice would break the signature"
        Broken,     // "the PDF cannot be read: {}"
        TooLarge,   // "the attached invoice is larger than 64 MiB"
    };

    Kind kind = Kind::Missing;
    std::string detail;  // Broken only: the reader's message

    static AttachError missing() { return {Kind::Missing, {}}; }
    static AttachError encrypted() { return {Kind::Encrypted, {}}; }
    static AttachError is_signed() { return {Kind::Signed, {}}; }
    static AttachError broken(std::string detail) { return {Kind::Broken, std::move(detail)}; }
    static AttachError too_large() { return {Kind::TooLarge, {}}; }

    // The text callers show.
    std::string message() const;

    bool operator==(const AttachError&) const = default;
};

}  // namespace tovik_pdf_attach
