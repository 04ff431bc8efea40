#pragma once

// The one error type of the object-level PDF reader.

#include <cstddef>
#include <string>

namespace zandor_parser {

struct ParseError {
    enum class Kind {
        Io,      // "IO-Fehler: {}"
        NotPdf,  // "kein PDF: {}"
        Syntax,  // "Syntaxfehler bei Offset {}: {}"
        Xref,    // "XRef-Fehler: {}"
        Filter,  // "Filter-Fehler: {}"
    };

    Kind kind = Kind::Syntax;
    std::string text;        // the fixed message (the system's text for Io)
    std::size_t offset = 0;  // Syntax only: position in the bytes being parsed

    static ParseError io(std::string text) { return {Kind::Io, std::move(text), 0}; }
    static ParseError not_pdf(std::string text) { return {Kind::NotPdf, std::move(text), 0}; }
    static ParseError syntax(std::size_t offset, std::string text) {
        return {Kind::Syntax, std::move(text), offset};
    }
    static ParseError xref(std::string text) { return {Kind::Xref, std::move(text), 0}; }
    static ParseError filter(std::string text) { return {Kind::Filter, std::move(text), 0}; }

    // The display text users see in reports.
    std::string message() const;

    bool operator==(const ParseError&) const = default;
};

}  // namespace zandor_parser
