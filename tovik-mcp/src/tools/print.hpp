#pragma once

// The print tools: the built-in layouts and their fields, an open invoice
// written as a PDF/A-3b with its XML attached, and one typeset page as a
// picture in the answer.

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <morvelpdf_pdf/render.hpp>
#include <morvelpdf_pdf/theme.hpp>
#include <pdf_render/render.hpp>

#include "kit.hpp"

namespace tovik_mcp::tools::print {

using Layout = morvelpdf_pdf::theme::Theme;
using Values = std::map<std::string, std::string>;

// The module's tool definitions, in list order.
std::vector<Tool> tools();
// The handler of one of the module's tools, or null.
Handler handler(std::string_view name);

Answer list_print_templates(session::Session& session, const Json& arguments);
Answer render_pdf(session::Session& session, const Json& arguments);
Answer render_page(session::Session& session, const Json& arguments);

// The answer of `list_print_templates` over these layouts.
Reply templates(std::span<const Layout> layouts);
// The layout a call asks for: `template` by exact id, else "klassisch",
// else the first one.
std::expected<const Layout*, std::string> template_of(const Json& arguments,
                                                      std::span<const Layout> layouts);
// The layout's own field values of a call, checked and normalised.
std::expected<Values, std::string> values_of(const Json& arguments, const Layout& layout);

struct Typeset {
    const session::Open* document = nullptr;  // the open document that was set
    morvelpdf_pdf::Marked marked;
};
std::expected<Typeset, std::string> typeset(const session::Session& session, std::string_view name,
                                            const Layout& layout, const Values& values);

// 0 without marks and lines, else one more than the highest page index.
std::size_t page_count(const morvelpdf_pdf::Marked& marked);
// "1 page", "{} pages".
std::string pages(const morvelpdf_pdf::Marked& marked);
// "1 mark", "{} marks".
std::string marks(std::size_t count);
// Nothing when the PDF is a Factur-X invoice, else the sentence why not.
std::optional<std::string> short_of_factur_x(std::string_view pdf, std::string_view xml);

// The refusal for a PDF too large to go back through the protocol.
std::optional<std::string> too_large_to_answer(std::string_view name, std::string_view layout,
                                               std::size_t size);

// An 8-bit RGBA PNG of a rendered page, or the encoder's error.
std::expected<std::string, std::string> png(const pdf_render::RenderedPage& page);

// A PDF larger than this is not handed back through the protocol.
inline constexpr std::size_t MAX_BYTES_ANSWER = std::size_t{32} << 20;

}  // namespace tovik_mcp::tools::print
