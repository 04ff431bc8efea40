#pragma once

// The print configuration of a tab: the chosen print template and the values
// typed for the templates' own fields, kept per template so that choosing
// another template and coming back finds them again. It lives in memory for as
// long as its tab.

#include <morvelpdf_pdf/theme.hpp>
#include <tovik_print_core/setup.hpp>

#include <tovik_ui/app.hpp>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tovik_document_view_printtemplate {

using Theme = morvelpdf_pdf::theme::Theme;
using ThemeField = morvelpdf_pdf::theme::ThemeField;
using Values = std::map<std::string, std::string>;

// Emitted after every change that took effect: another template chosen, a
// value stored or removed.
struct PrintConfigEvent {};

// The template a new configuration chooses first.
inline constexpr std::string_view FIRST_CHOICE = "klassisch";

class PrintConfig {
  public:
    // A configuration over the built-in templates.
    static tovik_ui::Entity<PrintConfig> make(tovik_ui::App& app);
    // A configuration over this list of templates, which must outlive it:
    // "klassisch" when the list has it, else the list's first, else none.
    static tovik_ui::Entity<PrintConfig> make(std::span<const Theme> templates, tovik_ui::App& app);

    // Chooses a template; the one already chosen (same id) changes nothing.
    static void set_template(const tovik_ui::Entity<PrintConfig>& config, const Theme& chosen,
                             tovik_ui::App& app);
    // Stores a value under a field key for the chosen template; an empty value
    // removes the key. Without a chosen template the value is dropped.
    static void set_value(const tovik_ui::Entity<PrintConfig>& config, std::string_view key,
                          std::string_view value, tovik_ui::App& app);

    // The chosen template; none only when there are no templates.
    const Theme* chosen() const { return template_; }
    // The templates this configuration chooses from, in their list's order.
    std::span<const Theme> templates() const { return templates_; }
    // The value stored under the key for the chosen template; empty when none.
    std::string_view value(std::string_view key) const;
    // A switch field: its value, or its default when it has none, is on when it
    // reads "true", "ja", "on" or "1" in any case of its ASCII letters.
    bool is_on(const ThemeField& field) const;
    // The set-up to typeset with: none without a chosen template.
    std::optional<tovik_print_core::setup::PrintSetup> setup() const;
    // The set-up of any template with the values stored for it.
    tovik_print_core::setup::PrintSetup setup_of(const Theme& theme) const;

  private:
    std::span<const Theme> templates_;
    const Theme* template_ = nullptr;
    std::unordered_map<std::string, Values> values_;
};

// Whether a switch text reads as on: "true", "ja", "on" or "1", ASCII letters
// in any case, nothing trimmed.
bool switch_on(std::string_view text);

}  // namespace tovik_document_view_printtemplate
