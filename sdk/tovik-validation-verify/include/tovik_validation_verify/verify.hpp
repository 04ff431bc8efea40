#pragma once

#include <string_view>

#include <tovik_commands/meta/verify.hpp>
#include <tovik_validation/pipeline.hpp>

// The editing actions' after-change check on the validation front: the
// pipeline without its PDF/A step, its steps as the check reads them, and
// findings explained in English.
namespace tovik_validation_verify {

namespace verify = tovik_commands::meta::verify;

// A pipeline report as the check reads it. A step that could not run or
// could not finish adds one error without rule, worded by its cause, so an
// edit cannot switch a check off unnoticed.
verify::Report convert(const tovik_validation_core::Report& report);

class Adapter final : public verify::SchemaValidator {
  public:
    Adapter();
    verify::Report validate_bytes(std::string_view bytes) override;
    verify::Explanation explain(const verify::ValidatorReport& report,
                                const verify::Finding& finding) const override;

  private:
    tovik_validation::SchemaValidator pipeline_;
};

// Installs the factory that gives every thread an Adapter of its own; at
// start-up, before any thread checks an edit.
void install();

}  // namespace tovik_validation_verify
