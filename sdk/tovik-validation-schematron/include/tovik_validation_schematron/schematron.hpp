#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <einvoice_core/format.hpp>
#include <tovik_validation_core/report.hpp>

// The business-rule steps of a format: each embedded Schematron rule set
// compiled once on first use and shared by every thread that validates.
namespace tovik_validation_schematron {

using tovik_validation_core::Severity;
using tovik_validation_core::ValidatorReport;

// The severity of a fired check from its flag, else its role: "warn" gives a
// warning, "info" an info, "fatal" or "error" an error; without either, a
// report is an info and an assert an error.
Severity severity_of(std::optional<std::string_view> flag, std::optional<std::string_view> role,
                     bool is_report);

// Compiles the rule set ahead of its first use. A rule set (by its label) is
// compiled once per process and shared by every validator and thread; one
// that needs it while it is being compiled waits for it. Safe from any thread.
void prepare(const einvoice_rules_core::RuleSchema& rules);

class SchematronValidator {
  public:
    // One cell per rule set used by a step of the formats; compiles nothing.
    explicit SchematronValidator(std::span<const einvoice_core::Format> formats);
    ~SchematronValidator();
    SchematronValidator(const SchematronValidator&) = delete;
    SchematronValidator& operator=(const SchematronValidator&) = delete;

    // One report per step of the format, in step order, each with the
    // format's id as its rule set; a text that is not UTF-8 gives one
    // errored report.
    std::vector<ValidatorReport> validate(std::string_view xml, const einvoice_core::Format& format,
                                          bool with_rules) const;
    // One step. Safe from any thread.
    ValidatorReport run(const einvoice_core::Step& step, std::string_view xml,
                        bool with_rules) const;

    // How many rule sets have been compiled (or failed to) so far.
    std::size_t compiled() const;

  private:
    struct Entry;
    std::unordered_map<std::string_view, std::unique_ptr<Entry>> entries_;
};

}  // namespace tovik_validation_schematron
