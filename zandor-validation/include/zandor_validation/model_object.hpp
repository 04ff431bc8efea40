#pragma once

// The one interface of every node of the model-object graph that the rule
// engine walks: a typed node that answers named properties with rule-test
// values and leads to further nodes through named links.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <zandor_expr/value.hpp>

namespace zandor_validation::model_object {

class ModelObject;

// Handles are held on the validating thread only.
using ModelHandle = std::shared_ptr<ModelObject>;

class ModelObject {
  public:
    virtual ~ModelObject() = default;

    // The model type name, as the object-model definitions spell it.
    virtual std::string_view type_name() const = 0;
    // The named property; no value for a name the object does not define
    // (distinct from Null, which is a defined but empty property).
    virtual std::optional<zandor_expr::Value> property(std::string_view name) const = 0;
    // The children reached through a link, in order; empty for an unknown name.
    virtual std::vector<ModelHandle> linked(std::string_view name) const = 0;
    // The links offered, in a fixed order; constant texts that outlive the object.
    virtual std::span<const std::string_view> link_names() const = 0;
    // With the type name, the object's identity for one run.
    virtual std::uint64_t id() const = 0;
    // This object's segment of a context path; by default the type name.
    virtual std::string context_fragment() const { return std::string(type_name()); }
};

}  // namespace zandor_validation::model_object

namespace zandor_validation {
using model_object::ModelHandle;
using model_object::ModelObject;
}  // namespace zandor_validation
