#pragma once

// Model objects of the resources a content applies besides colour: extended
// graphics states (with their halftones) and shadings.

#include "operators.hpp"

namespace zandor_validation::bridge::op {

// "PDExtGState" over an ExtGState dictionary; one object per dictionary.
ModelHandle ext_gstate(const Doc& document, DictPtr dict);
// Zero or one "PDShading" object for a shading value.
Links shading_model(const Doc& document, const CosValue& value, const ResourcesHandler& handler);

}  // namespace zandor_validation::bridge::op
