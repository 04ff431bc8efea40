#pragma once

// The lines of a large invoice in form shape without a form of them all: a
// form of every line holds many times the document's text, so lines are
// built a batch at a time, handed on and let go.

#include <cstddef>
#include <functional>
#include <vector>

#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

namespace tovik_mcp::line_forms {

using tovik_format_en16931::terms::lines::InvoiceLine;

// How many lines one batch builds, and how many a whole form keeps.
constexpr std::size_t LINES_AT_ONCE = 1'000;

// The lines past the first `LINES_AT_ONCE`, taken out of the invoice.
std::vector<InvoiceLine> take_later(tovik_format_en16931::terms::invoice::Invoice& invoice);

// Hands each of `lines` — the invoice's lines from the one with index
// `first` on — to `each` as the line group the whole form has for it: the
// same key, bound path and content. Only one batch is built at a time.
void each_line(std::vector<InvoiceLine> lines, std::size_t first,
               const tovik_format_en16931::binding::SyntaxBinding& binding,
               const std::function<void(const tovik_format_en16931::form::FormGroup&)>& each);

}  // namespace tovik_mcp::line_forms
