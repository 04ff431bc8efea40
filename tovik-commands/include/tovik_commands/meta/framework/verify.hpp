#pragma once

// The after-change check: validate a text with its format's XML Schema and
// Schematron steps (no PDF/A step) and list the errors a change added.
//
// The check reaches the validation front only through `SchemaValidator`: a
// pipeline made once per thread by the installed factory. Until a front is
// installed, the validator reports the one error `UNAVAILABLE` on every text,
// so that no edit passes unchecked.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_commands::meta::verify {

// The error every change adds while no validation front is installed.
inline constexpr std::string_view UNAVAILABLE = "the after-change check is not available";

// One error a change added.
struct Broken {
    std::string rule;                    // the rule identifier, "?" when the finding has none
    std::string text;                    // the finding explained in English
    std::optional<std::string> message;  // the validator's own message, when `text` explains it
    std::optional<std::string> place;    // where the finding lies, namespaces removed
    bool operator==(const Broken&) const = default;
};

// The explanation of one finding and whether it is the finding's own message.
struct Explanation {
    std::string text;
    bool own = true;
};

// A finding of a validation step, as the front gives it.
struct Finding {
    enum class Severity : std::uint8_t { Error, Warning, Information };
    std::string message;
    std::optional<std::string> rule;      // none for XML Schema findings
    std::optional<std::string> location;  // an XPath-like path, or none
    Severity severity = Severity::Error;
    // The English explanation, when the front gives the finding explained;
    // otherwise the check asks the validator's `explain` for it.
    std::optional<Explanation> explained = std::nullopt;
};

// Which kind of step a report comes from.
enum class StepKind : std::uint8_t { Other, Xsd, Schematron, Pdfa };

// One validation step (XML Schema, Schematron) with its findings in order.
struct ValidatorReport {
    std::string validator;  // the step's name, for display
    std::vector<Finding> findings;
    StepKind kind = StepKind::Other;
    // The rule set the step's findings are explained from, a catalogue format id.
    std::optional<std::string> ruleset = std::nullopt;
};

// A validation run: its steps in run order.
struct Report {
    std::vector<ValidatorReport> reports;
};

// A validation pipeline without its PDF/A part.
class SchemaValidator {
  public:
    virtual ~SchemaValidator() = default;
    // Validates a document (an XML text, or a PDF with an attached invoice).
    virtual Report validate_bytes(std::string_view bytes) = 0;
    // The English explanation of a finding; by default its message without
    // the leading rule marker, as its own wording.
    virtual Explanation explain(const ValidatorReport& report, const Finding& finding) const;
    // Whether it judges texts at all; the stand-in used while no front is
    // installed does not.
    virtual bool available() const { return true; }
    // The error findings of `after` that `before` does not answer for (per
    // rule, those beyond as many as `before` has, in order), when this
    // validator can give them without reading every error of both texts;
    // none leaves the count to `added`, from both whole reports.
    virtual std::optional<Report> added_errors(std::string_view before, std::string_view after) {
        (void)before;
        (void)after;
        return std::nullopt;
    }

    // Makes the pipeline of the installed factory; the stand-in that reports
    // `UNAVAILABLE` on every text when none is installed.
    static std::unique_ptr<SchemaValidator> without_pdfa();
};

// Installs how each thread makes its validator (the validation front does so
// at start-up). A thread that made one under an earlier factory makes a new
// one on its next check.
void install(std::function<std::unique_ptr<SchemaValidator>()> factory);

// The calling thread's validator, made on first use by the factory installed
// then, and kept until another factory is installed.
SchemaValidator& VALIDATOR();

// A finding's message without a leading "[rule]" marker of its own rule, one
// "-" after it and the white space that follows.
std::string original(const Finding& finding);
// The finding's location with every "{namespace}" part (and a "Q" directly
// before it) removed; none without a location.
std::optional<std::string> place(const Finding& finding);

// The error findings of a text, in step and finding order.
std::vector<Broken> against(std::string_view text, SchemaValidator& validator);
// The errors of `after` that `before` did not have, counted per rule.
std::vector<Broken> added(std::string_view before, std::string_view after,
                          SchemaValidator& validator);
std::vector<Broken> added(std::string_view before, std::string_view after);

}  // namespace tovik_commands::meta::verify
