#include <tovik_validation_core/document.hpp>

namespace tovik_validation_core {

DocumentKind detect_kind(std::string_view bytes) {
    if (bytes.size() >= 5 && bytes.starts_with("%PDF-")) return DocumentKind::Pdf;
    if (bytes.size() >= 3 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    const std::size_t first = bytes.find_first_not_of("\t\n\f\r ");
    if (first != std::string_view::npos && bytes[first] == '<') return DocumentKind::Xml;
    return DocumentKind::Other;
}

Document Document::detect(std::string bytes) {
    Document doc;
    doc.kind = detect_kind(bytes);
    if (doc.kind == DocumentKind::Xml) doc.xml = bytes;
    doc.bytes = std::move(bytes);
    return doc;
}

}  // namespace tovik_validation_core
