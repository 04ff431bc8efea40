#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <schemas_core/schemas.hpp>
#include <tovik_validation_core/report.hpp>

// The structure step: the invoice XML against the XML schema set of the
// target detection chose, each set compiled once in the process, the first
// time it is needed or ahead, and shared (or its failure) by every validator
// on every thread.
namespace tovik_validation_xsd {

using tovik_validation_core::Finding;
using tovik_validation_core::ValidatorReport;

class XsdValidator {
  public:
    // One empty cell per target of the catalogue; compiles nothing.
    XsdValidator();
    ~XsdValidator();
    XsdValidator(XsdValidator&&) noexcept;
    XsdValidator& operator=(XsdValidator&&) noexcept;

    // A report of kind XSD labelled with the target's schema set.
    ValidatorReport validate(std::string_view xml, const schemas_core::Target& target);

    struct Entry;

  private:
    std::unordered_map<std::string_view, std::unique_ptr<Entry>> entries_;
};

// Compiles the target's schema set ahead of its first use, for every
// validator. A validator that needs the target while it is being compiled
// waits for it instead of compiling its own. Each target is compiled once per
// process; safe from any thread.
void prepare(const schemas_core::Target& target);

// How many schema sets this process has compiled so far, ahead or on use.
std::size_t compiled_sets();

// The report of a text that could not be parsed at all: failed, with the
// parser's findings, labelled "well-formedness".
ValidatorReport not_well_formed(std::vector<Finding> findings);

// A schema or parser diagnostic as a finding: "line N" when the line is
// known (above 0), an error or a warning.
Finding finding(bool is_error, std::int64_t line, std::string message);

}  // namespace tovik_validation_xsd
