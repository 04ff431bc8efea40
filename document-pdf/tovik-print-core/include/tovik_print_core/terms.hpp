#pragma once

// The filled business terms of a document, with their form keys, English
// labels, printable values and groups, for the layouts.

#include <string>
#include <vector>

#include <morvelpdf_pdf/terms.hpp>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

namespace tovik_print_core::terms {

using morvelpdf_pdf::terms::Term;

std::vector<Term> collect(const tovik_format_en16931::terms::invoice::Invoice& invoice,
                          const tovik_format_en16931::binding::SyntaxBinding& binding);
// The terms as `collect` lists them, those of invoice lines from the
// `lines`-th on left out: a first page's terms, without making those of
// thousands of lines it does not show.
std::vector<Term> collect(const tovik_format_en16931::terms::invoice::Invoice& invoice,
                          const tovik_format_en16931::binding::SyntaxBinding& binding,
                          std::size_t lines);

// Appends the terms of a group and its subgroups, depth first.
void walk(const tovik_format_en16931::form::FormGroup& group, const std::string& path,
          const std::string& root_name, std::vector<Term>& out);

// "embedded file, 3 KB": the estimated decoded size of Base64 text.
std::string binary_value(std::size_t base64_length);

}  // namespace tovik_print_core::terms
