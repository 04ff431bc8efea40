#include <zandor_validation/validate.hpp>

#include <array>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <zandor_parser/document.hpp>
#include <zandor_validation/bridge/font.hpp>
#include <zandor_validation/bridge/glyph.hpp>
#include <zandor_validation/bridge/op.hpp>
#include <zandor_validation/bridge/state.hpp>

#include <zandor_validation/bridge/cos.hpp>

namespace zandor_validation {

std::string ValidationError::display() const {
    return std::visit(
        [](const auto& e) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, zandor_parser::ParseError>)
                return e.message();
            else
                return e.display();
        },
        error);
}

bool is_budget_error(std::string_view error) { return error.starts_with("Budget: "); }

std::uint8_t flavour_part(std::string_view flavour) {
    if (flavour.size() < 6 || !flavour.starts_with("PDFA_")) return 0;
    const char digit = flavour[5];
    return digit >= '0' && digit <= '9' ? static_cast<std::uint8_t>(digit - '0') : 0;
}

std::expected<ValidationResult, ValidationError> validate_bytes_with(
    std::span<const std::uint8_t> bytes, const zandor_profile::Profile& profile,
    const zandor_model::TypeRegistry& registry, Detail detail) {
    auto loaded = zandor_parser::document::PdfDocument::from_bytes(
        zandor_parser::Bytes(bytes.begin(), bytes.end()));
    if (!loaded) return std::unexpected(ValidationError{std::move(loaded).error()});
    bridge::FLAVOUR_PART = flavour_part(profile.flavour);
    bridge::reset_budgets();
    bridge::font::reset_state();
    bridge::op::reset_state();
    ValidationResult result;
    bool stopped = false;
    {
        auto document =
            std::make_shared<const zandor_parser::document::PdfDocument>(std::move(*loaded));
        ModelHandle root = bridge::cos::cos_document(document);
        const engine::Engine engine(profile, registry);
        result = engine.run_with(std::move(root), static_cast<std::uint8_t>(detail));
        // A budget passed leaves part of the document unchecked: the result
        // says so among its errors, which makes it non-compliant.
        const std::vector<std::string> budgets = bridge::budget_errors();
        for (const std::string& text : budgets) result.errors.push_back(text);
        if (!result.errors.empty()) result.compliant = false;
        stopped = !budgets.empty();
        bridge::release_decoded_content();
        bridge::font::release_glyph_objects();
    }
#ifdef __GLIBC__
    // A validation stopped by a budget has had the heap grow to near the
    // budget's bound in many small blocks; once the document and the engine
    // are gone too, give the free pages back to the system rather than keep
    // them for the life of the process.
    if (stopped) malloc_trim(0);
#endif
    return result;
}

}  // namespace zandor_validation
