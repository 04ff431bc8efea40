#include <tovik_formats.hpp>

#include <algorithm>

#include <tovik_format_cii.hpp>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_ubl.hpp>

namespace tovik_formats {

using tovik_format_en16931::ExtractError;

namespace {

const tovik_format_en16931::binding::SyntaxBinding* detect_in(const tovik_xmltree::Document& doc) {
    const tovik_xmltree::Node root = doc.root_element();
    if (auto b = tovik_format_ubl::detect(root)) return b;
    return tovik_format_cii::detect(root);
}

}  // namespace

std::expected<Parsed, ExtractError> read_parsed(std::string_view xml) {
    auto doc = tovik_xmltree::Document::parse(xml, tovik_format_en16931::reader_options());
    if (!doc) return std::unexpected(ExtractError::xml(doc.error().message()));
    const auto* binding = detect_in(*doc);
    if (!binding) return std::unexpected(ExtractError::unknown_format());
    // The tree of the detection step serves the extraction as well.
    tovik_format_en16931::extract::ExtractCx cx(*doc, *binding);
    auto invoice = tovik_format_en16931::terms::invoice::Invoice::extract(cx, doc->root_element());
    return Parsed{std::move(*doc), *binding, std::move(invoice)};
}

std::expected<Parsed, ExtractError> read_parsed_after(
    std::string_view xml, const tovik_format_en16931::extract::Earlier& earlier,
    const tovik_format_en16931::binding::SyntaxBinding& before_binding,
    tovik_format_en16931::terms::invoice::Invoice before_invoice) {
    auto doc = tovik_xmltree::Document::parse(xml, tovik_format_en16931::reader_options());
    if (!doc) return std::unexpected(ExtractError::xml(doc.error().message()));
    const auto* binding = detect_in(*doc);
    if (!binding) return std::unexpected(ExtractError::unknown_format());
    if (binding != &before_binding) {
        before_invoice = {};
        tovik_format_en16931::extract::ExtractCx cx(*doc, *binding);
        auto invoice =
            tovik_format_en16931::terms::invoice::Invoice::extract(cx, doc->root_element());
        return Parsed{std::move(*doc), *binding, std::move(invoice)};
    }
    // The bytes both texts share at their start and at their end.
    const std::string_view old_text = earlier.text;
    const std::size_t shorter = std::min(old_text.size(), xml.size());
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(old_text.begin(), old_text.begin() + static_cast<std::ptrdiff_t>(shorter),
                      xml.begin())
            .first -
        old_text.begin());
    const std::size_t tail = static_cast<std::size_t>(
        std::mismatch(old_text.rbegin(),
                      old_text.rbegin() + static_cast<std::ptrdiff_t>(shorter - at), xml.rbegin())
            .first -
        old_text.rbegin());
    const tovik_format_en16931::extract::TextChange change{at, old_text.size() - tail,
                                                           xml.size() - tail};
    auto invoice = tovik_format_en16931::extract::extract_changed(
        *doc, *binding, earlier, std::move(before_invoice), change);
    return Parsed{std::move(*doc), *binding, std::move(invoice)};
}

std::expected<Read, ExtractError> read(std::string_view xml) {
    auto parsed = read_parsed(xml);
    if (!parsed) return std::unexpected(std::move(parsed).error());
    return Read{parsed->binding, std::move(parsed->invoice)};
}

}  // namespace tovik_formats
