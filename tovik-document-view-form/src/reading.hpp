#pragma once

// What a load of the form takes from a text before any control is made: the
// invoice's form model, or why there is none. It touches no entity, so that a
// large text can be read on a background thread while the window goes on.

#include "state.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace tovik_document_view_form::reading {

struct Model {
    const tovik_format_en16931::binding::SyntaxBinding* binding = nullptr;
    const einvoice_core::Format* format = nullptr;
    std::unordered_map<std::string, std::string> currencies;
    std::shared_ptr<tovik_format_en16931::form::FormGroup> root;
};

struct Reading {
    std::variant<form_state::Failed, form_state::TooLarge, Model> result;
};

// A lower bound of the inputs the form of `text` makes, found without reading
// the invoice: its invoice lines (counted by their element's name in the
// text's syntax) times the inputs an empty line makes. 0 when the syntax is
// not known from the root element.
std::size_t least_inputs(std::string_view text);

// Reads the text into the form model. Above the input limit, and unless the
// user asked for the form anyway, the count is all: a text whose lines alone
// pass the limit is not even read.
Reading read(std::string_view text, bool from_pdf, bool anyway);

}  // namespace tovik_document_view_form::reading
