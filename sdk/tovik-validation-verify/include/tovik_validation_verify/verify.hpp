#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/verify.hpp>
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
    // A text judged lately, with its report and when it was last asked for.
    struct Judged {
        std::string text;
        verify::Report report;
        std::uint64_t used = 0;
    };

    tovik_validation::SchemaValidator pipeline_;
    // The texts judged lately; the one asked for longest ago goes first. The
    // check of an edit judges the text after it, then, when that has errors,
    // the text before it: the text after the edit before, or the same text
    // again when an edit was refused or taken back. Three keep both cases.
    std::vector<Judged> recent_;
    std::uint64_t clock_ = 0;
};

// Installs the factory that gives every thread an Adapter of its own; at
// start-up, before any thread checks an edit.
void install();

}  // namespace tovik_validation_verify
