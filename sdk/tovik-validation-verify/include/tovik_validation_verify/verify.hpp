#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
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
// The errors of `after` that `before` does not answer for, as `convert` gives
// them: per rule, those beyond as many as `before` has, in order. Only these
// are explained, so that a report of many errors is not read whole again.
verify::Report convert_added(const tovik_validation_core::Report& before,
                             const tovik_validation_core::Report& after);

class Adapter final : public verify::SchemaValidator {
  public:
    Adapter();
    ~Adapter() override;
    Adapter(const Adapter&) = delete;
    Adapter& operator=(const Adapter&) = delete;
    verify::Report validate_bytes(std::string_view bytes) override;
    // From the front's own reports of both texts: only the errors of `after`
    // beyond those `before` answers for are converted and explained.
    std::optional<verify::Report> added_errors(std::string_view before,
                                               std::string_view after) override;
    verify::Explanation explain(const verify::ValidatorReport& report,
                                const verify::Finding& finding) const override;
    // The front's own report of a text (no PDF/A step, no rule lists), from
    // the same remembered runs as the check's; valid until the next call.
    const tovik_validation_core::Report& judge(std::string_view bytes);
    // How many texts the pipeline has run on (remembered ones not counted).
    std::uint64_t runs() const { return runs_; }
    // Lets go of this text in every thread's front: no document holds it
    // any more. The copy of the text goes; a report handed out stays valid as
    // long as it would have (the entry keeps its place until pushed out).
    static void forget(std::string_view bytes);

  private:
    // A text judged lately, with its report, the report as the check reads
    // it once asked for, and when it was last asked for.
    struct Judged {
        std::string text;
        // Let go of: never matches, goes first.
        bool forgotten = false;
        tovik_validation_core::Report full;
        std::optional<verify::Report> report;
        std::uint64_t used = 0;
    };
    Judged& judged(std::string_view bytes);

    tovik_validation::SchemaValidator pipeline_;
    // The texts judged lately; the one asked for longest ago goes first. The
    // check of an edit judges the text after it, then, when that has errors,
    // the text before it: the text after the edit before, or the same text
    // again when an edit was refused or taken back. Three keep both cases.
    static constexpr std::size_t KEPT = 3;
    // Guards the texts of `recent_`, which `forget` lets go of from any
    // thread; the reports are the owning thread's alone.
    std::mutex texts_;
    std::vector<Judged> recent_;
    std::uint64_t clock_ = 0;
    std::uint64_t runs_ = 0;
};

// The calling thread's Adapter, when the installed front is this one; none
// while no front or another validator is installed.
Adapter* thread_front();

// Installs the factory that gives every thread an Adapter of its own; at
// start-up, before any thread checks an edit.
void install();

}  // namespace tovik_validation_verify
