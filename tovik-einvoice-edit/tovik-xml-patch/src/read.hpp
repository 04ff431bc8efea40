#pragma once

// Reading an invoice text for a command: the semantic invoice, its binding,
// the known values and the form model, built afresh for every command.

#include <optional>
#include <string_view>

#include <tovik_format_en16931/form.hpp>
#include <tovik_xml_patch.hpp>

namespace tovik_xml_patch::read {

struct Model {
    const tovik_format_en16931::binding::SyntaxBinding* binding;
    tovik_format_en16931::terms::invoice::Invoice invoice;
    KnownValues known;
    tovik_format_en16931::form::FormGroup root;
};

// Nothing when the text is no XML or no binding recognises it.
std::optional<Model> read_model(std::string_view text);

}  // namespace tovik_xml_patch::read
