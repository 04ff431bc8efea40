#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <einvoice_rules_pdfa/rules.hpp>
#include <tovik_validation_core/document.hpp>
#include <tovik_validation_core/report.hpp>

namespace zandor_model {
class TypeRegistry;
}
namespace zandor_profile {
struct Profile;
}
namespace zandor_validation::engine {
struct RuleOutcome;
}

// The archive step: a PDF against the PDF/A profile it declares.
namespace tovik_validation_pdfa {

using einvoice_rules_pdfa::ProfileDescriptor;

class PdfaValidator {
  public:
    // The type registry of the embedded model and the PDF/A-3b profile, or
    // the text of what could not be loaded. Both makes install the embedded
    // texts for the nested validation of embedded files.
    static std::expected<PdfaValidator, std::string> make();
    // Any other set of model texts and the profile of the assumed flavour.
    static std::expected<PdfaValidator, std::string> make(std::span<const std::string_view> model,
                                                          const ProfileDescriptor& assumed);
    PdfaValidator(PdfaValidator&&) noexcept;
    PdfaValidator& operator=(PdfaValidator&&) noexcept;
    ~PdfaValidator();

    // The parsed profile of a flavour, parsed on first use and kept.
    std::expected<std::shared_ptr<const zandor_profile::Profile>, std::string> profile(
        const ProfileDescriptor& descriptor);

    // Skipped for anything but a PDF; else checked against the declared
    // flavour, PDF/A-3b when none is declared.
    tovik_validation_core::ValidatorReport report(const tovik_validation_core::Document& document,
                                                  bool with_rules);

  private:
    PdfaValidator();
    std::unique_ptr<zandor_model::TypeRegistry> registry_;
    const ProfileDescriptor* assumed_ = nullptr;
    std::map<std::string_view, std::shared_ptr<const zandor_profile::Profile>> cache_;
};

// A rule's outcome as a rule of the report.
tovik_validation_core::Rule rule(const zandor_validation::engine::RuleOutcome& outcome);

namespace flavour {

// The flavour a PDF declares in the XMP metadata of its catalog; none when
// it cannot be read or declares none this step knows.
const ProfileDescriptor* declared_flavour(std::string_view pdf);
// Part 1 takes conformance A or B, parts 2 and 3 A, B or U, part 4 E or F
// or none at all.
const ProfileDescriptor* from_id(std::int64_t part, std::optional<std::string_view> conformance);

}  // namespace flavour

}  // namespace tovik_validation_pdfa
