#pragma once

// Image model objects behind the Do and EI operators.

#include "operators.hpp"

namespace zandor_validation::bridge::op {

// "PDXImage" over an image XObject painted with the fill colour space `fill`.
ModelHandle image_xobject(const Doc& document, StreamPtr stream, const ResourcesHandler& handler,
                          const std::optional<CsNode>& fill);
// "PDInlineImage" over an inline image's dictionary.
ModelHandle inline_image(const Doc& document, DictPtr dict, const ResourcesHandler& handler,
                         const std::optional<CsNode>& fill);

}  // namespace zandor_validation::bridge::op
