#pragma once

// The variables of a validation run. A scope is copied cheaply (two shared
// handles) into a pattern scope and a rule scope; a write copies a map only
// when another handle still sees it, so a scope never changes what the scope
// it was copied from sees.

#include <memory>

#include <schematron_xpath/context.hpp>

namespace schematron_engine {

class VarEnv {
  public:
    // Two new empty maps.
    VarEnv();

    // Binds a value, or a failure that is raised where the variable is used
    // ("in let ${local}: {message}", the code kept).
    void bind(const schematron_xpath::VarName& name,
              schematron_xpath::value::Result<schematron_xpath::Sequence> result);

    const std::shared_ptr<const schematron_xpath::VarMap>& variables() const { return variables_; }
    const std::shared_ptr<const schematron_xpath::VarErrorMap>& variable_errors() const {
        return variable_errors_;
    }

  private:
    std::shared_ptr<const schematron_xpath::VarMap> variables_;
    std::shared_ptr<const schematron_xpath::VarErrorMap> variable_errors_;
};

}  // namespace schematron_engine
