#include <tovik_ui/keymap.hpp>

namespace tovik_ui {

std::optional<Keystroke> Keystroke::parse(std::string_view text) {
    Keystroke k;
    while (true) {
        const auto dash = text.find('-', 1);  // "-" alone or a trailing "-" is a key
        if (dash == std::string_view::npos || dash + 1 >= text.size()) break;
        const auto mod = text.substr(0, dash);
        if (mod == "secondary" || mod == "ctrl")
            k.control = true;
        else if (mod == "alt")
            k.alt = true;
        else if (mod == "shift")
            k.shift = true;
        else if (mod == "cmd" || mod == "meta")
            k.meta = true;
        else
            return std::nullopt;
        text.remove_prefix(dash + 1);
    }
    if (text.empty()) return std::nullopt;
    k.key = std::string(text);
    return k;
}

std::string Keystroke::to_string() const {
    std::string s;
    if (control) s += "ctrl-";
    if (alt) s += "alt-";
    if (shift) s += "shift-";
    if (meta) s += "meta-";
    return s + key;
}

namespace {

// "f1" to "f35": keys no input types with, which belong to the window.
bool function_key(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'f') return false;
    for (const char c : key.substr(1))
        if (c < '0' || c > '9') return false;
    return key[1] != '0';
}

}  // namespace

bool stays_with_input(const Keystroke& k) {
    if (function_key(k.key)) return false;
    if (!k.control && !k.meta) return true;
    static constexpr std::string_view EDITING[] = {
        "a",    "c",   "v",         "x",      "z",     "y",   "left",   "right",  "up",      "down",
        "home", "end", "backspace", "delete", "enter", "tab", "escape", "pageup", "pagedown"};
    for (std::string_view key : EDITING)
        if (k.key == key) return true;
    return false;
}

bool Keymap::bind(std::string_view keystroke, std::string action, std::string context) {
    auto k = Keystroke::parse(keystroke);
    if (!k) return false;
    bindings_.push_back({std::move(*k), std::move(action), std::move(context)});
    return true;
}

std::optional<std::string> Keymap::lookup(const Keystroke& k,
                                          const std::vector<std::string>& contexts) const {
    for (const auto& ctx : contexts) {
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (it->context == ctx && it->keystroke == k) return it->action;
    }
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
        if (it->context.empty() && it->keystroke == k) return it->action;
    return std::nullopt;
}

}  // namespace tovik_ui
