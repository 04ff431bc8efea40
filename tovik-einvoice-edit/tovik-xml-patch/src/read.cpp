#include "read.hpp"

#include <tovik_formats.hpp>

namespace tovik_xml_patch::read {

std::optional<Model> read_model(std::string_view text) {
    auto read = tovik_formats::read(text);
    if (!read) return std::nullopt;
    Model model{&read->binding, std::move(read->invoice), {}, {}};
    model.known = currencies(model.invoice);
    model.root = tovik_format_en16931::form::FormGroup::build(model.invoice, *model.binding);
    return model;
}

}  // namespace tovik_xml_patch::read
