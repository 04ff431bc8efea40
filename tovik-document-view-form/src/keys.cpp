#include <tovik_document_view_form/keys.hpp>

#include "words.hpp"

namespace tovik_document_view_form::keys {

Fate moved(std::span<const tovik_xml_patch::remap::Remap> remaps, std::string_view key) {
    Fate fate{Fate::Kind::Same, std::string(key)};
    for (const auto& r : remaps) {
        if (auto next = r.apply(fate.key)) {
            fate.key = std::move(*next);
            continue;
        }
        fate.kind = std::holds_alternative<tovik_xml_patch::remap::Remap::ValueRemoved>(r.value)
                        ? Fate::Kind::Emptied
                        : Fate::Kind::Cut;
    }
    return fate;
}

std::string shorten(std::string_view s) {
    std::string joined;
    for (std::string_view w : text::words(s)) {
        if (!joined.empty()) joined += ' ';
        joined += w;
    }
    constexpr std::size_t MOST = 30;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (!tovik_common::text::is_char_boundary(joined, i)) continue;
        if (chars == MOST) return joined.substr(0, i) + "\xE2\x80\xA6";
        ++chars;
    }
    return joined;
}

}  // namespace tovik_document_view_form::keys
