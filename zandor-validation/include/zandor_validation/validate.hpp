#pragma once

// Validating the bytes of a PDF file against a profile.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>

#include <zandor_model/registry.hpp>
#include <zandor_parser/error.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/engine.hpp>

namespace zandor_validation {

struct ValidationError {
    std::variant<zandor_parser::ParseError, zandor_model::ModelError, zandor_profile::ProfileError>
        error;
    // The carried error's own display form.
    std::string display() const;
};

// Loads the document, publishes the profile's PDF/A part to this thread's
// model objects, clears the per-thread content caches, builds the root model
// object and runs the profile over it. Only a file the reader rejects is an
// error; everything after loading is reported inside the result. A budget
// the validation passed (decoded bytes, content tokens, what one operator
// carries, nesting of graphics states) is one error text of the result, after
// the evaluation errors; the failed checks found before the budget stopped
// the reading stand.
//
// `detail` says what the result lists beyond the failed checks, the errors
// and the verdict.
enum class Detail : std::uint8_t {
    Failures = 0,
    // Also the outcome of every rule.
    Outcomes = 1,
    // Also the outcomes and every check that passed.
    Passed = 2,
};
std::expected<ValidationResult, ValidationError> validate_bytes_with(
    std::span<const std::uint8_t> bytes, const zandor_profile::Profile& profile,
    const zandor_model::TypeRegistry& registry, Detail detail);

// Whether an error text of a result is a budget's: the document is checked
// only up to where that budget stopped the reading.
bool is_budget_error(std::string_view error);

// The part number of a flavour key: "PDFA_3_U" gives 3; "PDFUA_1", "PDFA_" and "" give 0.
std::uint8_t flavour_part(std::string_view flavour);

}  // namespace zandor_validation
