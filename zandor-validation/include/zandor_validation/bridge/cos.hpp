#pragma once

// The COS layer of the model-object graph: the root object of a validation
// and the model objects of single COS values.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <zandor_parser/document.hpp>
#include <zandor_validation/model_object.hpp>

namespace zandor_validation::bridge::cos {

// The root object "CosDocument" over a loaded document.
ModelHandle cos_document(
    const std::shared_ptr<const zandor_parser::document::PdfDocument>& document);

// Any COS value as its COS-level model object, references followed.
ModelHandle wrap(const std::shared_ptr<const zandor_parser::document::PdfDocument>& document,
                 const zandor_parser::object::CosValue& value);

// A string operand of content, made afresh each time its content is read,
// as its model object with the id that stands for the operand whatever
// record holds it.
ModelHandle string_operand(std::shared_ptr<const zandor_parser::object::CosString> string,
                           std::uint64_t id);
// An array operand of content, made afresh likewise, with the id that stands
// for it; its element i is offered with the id two counter ids on per
// element (id + 2 * (i + 1)) where it is a string, as a string operand is.
ModelHandle array_operand(
    const std::shared_ptr<const zandor_parser::document::PdfDocument>& document,
    std::shared_ptr<const zandor_parser::object::CosArray> array, std::uint64_t id);

// A PDF text string as UTF-8 text: UTF-16BE after FE FF, UTF-8 after EF BB BF,
// else PDFDocEncoding (ISO 32000-1 Annex D).
std::string text_string(std::span<const std::uint8_t> bytes);

}  // namespace zandor_validation::bridge::cos
