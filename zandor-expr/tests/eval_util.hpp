#pragma once

#include <map>
#include <string>

#include <zandor_expr/eval.hpp>
#include <zandor_expr/parser.hpp>

namespace zandor_expr::testing {

class MapScope final : public Scope {
  public:
    std::map<std::string, Value, std::less<>> names;
    std::optional<Value> lookup(std::string_view name) const override {
        auto it = names.find(name);
        if (it == names.end()) return std::nullopt;
        return it->second;
    }
};

// The value's debug form, "ERR: <message>" for an evaluation error, or
// "SYNTAX: <message>".
inline std::string run(std::string_view text, const Scope& scope) {
    auto tree = parse(text);
    if (!tree) return "SYNTAX: " + tree.error().message;
    auto v = eval::eval(*tree, scope);
    if (!v) return "ERR: " + v.error().message;
    return v->debug();
}

inline std::string run(std::string_view text) { return run(text, eval::EmptyScope()); }

}  // namespace zandor_expr::testing
