#pragma once

// Hand-made model objects for engine tests.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <zandor_validation/model_object.hpp>

namespace zandor_validation::testing {

using zandor_expr::Value;

class TestObject final : public ModelObject {
  public:
    TestObject(std::string type, std::uint64_t id) : type_(std::move(type)), id_(id) {}

    TestObject& prop(std::string name, Value v) {
        props_.emplace(std::move(name), std::move(v));
        return *this;
    }
    TestObject& link(std::string_view name, std::vector<ModelHandle> children) {
        names_.push_back(name);
        links_.emplace_back(name, std::move(children));
        return *this;
    }
    TestObject& fragment(std::string f) {
        fragment_ = std::move(f);
        return *this;
    }

    std::string_view type_name() const override { return type_; }
    std::optional<Value> property(std::string_view name) const override {
        auto it = props_.find(std::string(name));
        if (it == props_.end()) return std::nullopt;
        return it->second;
    }
    std::vector<ModelHandle> linked(std::string_view name) const override {
        for (const auto& [n, children] : links_)
            if (n == name) return children;
        return {};
    }
    std::span<const std::string_view> link_names() const override { return names_; }
    std::uint64_t id() const override { return id_; }
    std::string context_fragment() const override { return fragment_.empty() ? type_ : fragment_; }

  private:
    std::string type_;
    std::uint64_t id_;
    std::map<std::string, Value> props_;
    std::vector<std::string_view> names_;
    std::vector<std::pair<std::string_view, std::vector<ModelHandle>>> links_;
    std::string fragment_;
};

inline std::shared_ptr<TestObject> object(std::string type, std::uint64_t id) {
    return std::make_shared<TestObject>(std::move(type), id);
}

}  // namespace zandor_validation::testing
