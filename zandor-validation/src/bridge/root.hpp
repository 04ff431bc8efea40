#pragma once

// The root model object of a document's graph.

#include <memory>

#include <zandor_parser/document.hpp>
#include <zandor_validation/model_object.hpp>

namespace zandor_validation::bridge {

ModelHandle document_root(std::shared_ptr<const zandor_parser::document::PdfDocument> document);

}  // namespace zandor_validation::bridge
