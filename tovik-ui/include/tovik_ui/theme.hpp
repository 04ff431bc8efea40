#pragma once

// The widget theme: an application global of named widget colours with a
// built-in light and dark set, and the code editor's highlight theme kept as
// its JSON text.

#include <tovik_ui/color.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_ui {

struct Theme {
    bool light = false;
    std::map<std::string, Hsla, std::less<>> colours;
    std::string highlight;  // JSON object: name, appearance, style

    // The built-in theme of a mode: every named colour with a neutral value.
    static Theme builtin(bool light);
    std::optional<Hsla> colour(std::string_view name) const;
    void set(std::string_view name, Hsla c) { colours.insert_or_assign(std::string(name), c); }
};

}  // namespace tovik_ui
