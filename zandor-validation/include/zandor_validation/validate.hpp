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
// error; everything after loading is reported inside the result.
std::expected<ValidationResult, ValidationError> validate_bytes_with(
    std::span<const std::uint8_t> bytes, const zandor_profile::Profile& profile,
    const zandor_model::TypeRegistry& registry, std::uint8_t detail);

// The part number of a flavour key: "PDFA_3_U" gives 3; "PDFUA_1", "PDFA_" and "" give 0.
std::uint8_t flavour_part(std::string_view flavour);

}  // namespace zandor_validation
