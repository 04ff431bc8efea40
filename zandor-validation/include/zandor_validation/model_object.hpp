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

// The children of one link, made one at a time while the walk goes on, for
// links that can lead to very many objects (a content stream's operators).
// Every child it makes is new and held by nothing else.
class ChildCursor {
  public:
    virtual ~ChildCursor() = default;
    // The next child (it may be null, taking its place in the order), or
    // false at the end.
    virtual bool next(ModelHandle& child) = 0;
};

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
    // The children of a link one at a time, for a link that offers them so;
    // null for the others (their children come from `linked`). A walk asks
    // this first; `linked` still gives the same children at once.
    virtual std::unique_ptr<ChildCursor> linked_one_by_one(std::string_view) const {
        return nullptr;
    }
    // The links offered, in a fixed order; constant texts that outlive the object.
    virtual std::span<const std::string_view> link_names() const = 0;
    // With the type name, the object's identity for one run.
    virtual std::uint64_t id() const = 0;
    // The shared record an id is derived from, when the object holds one: a
    // walk that keeps it, rather than the object, keeps the id the record's
    // own and lets the object go. Null by default (the object is kept).
    virtual std::shared_ptr<const void> identity_record() const { return nullptr; }
    // This object's segment of a context path; by default the type name.
    virtual std::string context_fragment() const { return std::string(type_name()); }
};

}  // namespace zandor_validation::model_object

namespace zandor_validation {
using model_object::ChildCursor;
using model_object::ModelHandle;
using model_object::ModelObject;
}  // namespace zandor_validation
