#include <tovik_document_view_printtemplate/config.hpp>

#include <algorithm>
#include <array>

namespace tovik_document_view_printtemplate {

tovik_ui::Entity<PrintConfig> PrintConfig::make(tovik_ui::App& app) {
    return make(tovik_print_core::setup::templates(), app);
}

tovik_ui::Entity<PrintConfig> PrintConfig::make(std::span<const Theme> templates,
                                                tovik_ui::App& app) {
    PrintConfig config;
    config.templates_ = templates;
    const auto first =
        std::ranges::find_if(templates, [](const Theme& t) { return t.id == FIRST_CHOICE; });
    if (first != templates.end())
        config.template_ = &*first;
    else if (!templates.empty())
        config.template_ = &templates.front();
    return app.insert(std::move(config));
}

void PrintConfig::set_template(const tovik_ui::Entity<PrintConfig>& config, const Theme& chosen,
                               tovik_ui::App& app) {
    if (config->template_ && config->template_->id == chosen.id) return;
    app.update(config, [&](PrintConfig& c, tovik_ui::App& app) {
        c.template_ = &chosen;
        app.emit(config, PrintConfigEvent{});
    });
}

void PrintConfig::set_value(const tovik_ui::Entity<PrintConfig>& config, std::string_view key,
                            std::string_view value, tovik_ui::App& app) {
    const Theme* chosen = config->template_;
    if (!chosen) return;
    const auto values = config->values_.find(std::string(chosen->id));
    if (values != config->values_.end()) {
        const auto held = values->second.find(std::string(key));
        if (held != values->second.end() && held->second == value) return;
    }
    app.update(config, [&](PrintConfig& c, tovik_ui::App& app) {
        auto& stored = c.values_[std::string(chosen->id)];
        if (!value.empty())
            stored.insert_or_assign(std::string(key), std::string(value));
        else
            stored.erase(std::string(key));
        // Emptying a key that held nothing is still reported: the input the
        // text came from has changed.
        app.emit(config, PrintConfigEvent{});
    });
}

std::string_view PrintConfig::value(std::string_view key) const {
    if (!template_) return {};
    const auto values = values_.find(std::string(template_->id));
    if (values == values_.end()) return {};
    const auto found = values->second.find(std::string(key));
    return found == values->second.end() ? std::string_view{} : std::string_view(found->second);
}

bool switch_on(std::string_view text) {
    static constexpr std::array<std::string_view, 4> ON = {"true", "ja", "on", "1"};
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return std::ranges::find(ON, lower) != ON.end();
}

bool PrintConfig::is_on(const ThemeField& field) const {
    const std::string_view stored = value(field.key);
    if (!stored.empty()) return switch_on(stored);
    return field.default_value && switch_on(*field.default_value);
}

std::optional<tovik_print_core::setup::PrintSetup> PrintConfig::setup() const {
    if (!template_) return std::nullopt;
    return setup_of(*template_);
}

tovik_print_core::setup::PrintSetup PrintConfig::setup_of(const Theme& theme) const {
    const auto values = values_.find(std::string(theme.id));
    return {&theme, values == values_.end() ? Values{} : values->second};
}

}  // namespace tovik_document_view_printtemplate
