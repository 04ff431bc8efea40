#pragma once

// Reading an invoice text: parse, detect the syntax (UBL first, then CII) and
// extract the semantic invoice. The entry the rest of the system calls.

#include <expected>
#include <string_view>
#include <utility>

#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/error.hpp>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>
#include <tovik_xmltree/tree.hpp>

namespace tovik_formats {

struct Read {
    const tovik_format_en16931::binding::SyntaxBinding& binding;
    tovik_format_en16931::terms::invoice::Invoice invoice;
};

std::expected<Read, tovik_format_en16931::ExtractError> read(std::string_view xml);

// A reading that keeps the tree it was made from; the tree views `xml`, which
// must outlive it.
struct Parsed {
    tovik_xmltree::Document tree;
    const tovik_format_en16931::binding::SyntaxBinding& binding;
    tovik_format_en16931::terms::invoice::Invoice invoice;
};

std::expected<Parsed, tovik_format_en16931::ExtractError> read_parsed(std::string_view xml);

// The reading of `xml`, a changed copy of the text `earlier` was taken from
// (read with `before_binding` into `before_invoice`): the same reading as
// `read_parsed` gives, made by reading again only what the change can have
// touched.
std::expected<Parsed, tovik_format_en16931::ExtractError> read_parsed_after(
    std::string_view xml, const tovik_format_en16931::extract::Earlier& earlier,
    const tovik_format_en16931::binding::SyntaxBinding& before_binding,
    tovik_format_en16931::terms::invoice::Invoice before_invoice);

}  // namespace tovik_formats
