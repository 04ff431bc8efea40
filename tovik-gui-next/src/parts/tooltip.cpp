#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_gui_next/tokens.hpp>

namespace tovik_gui_next::parts::tooltip {

using namespace tovik_ui;

Element Tip::render(Window&, App& app) {
    const auto t = tokens::Tokens::current(app);
    return div()
        .max_w(px(280))
        .padding({4, 8, 4, 8})
        .rounded(6)
        .bg(t.surface[5])
        .border(Edges::all(1), t.edge(0.1f))
        .shadow(large_shadow())
        .text_size(12)
        .text_colour(t.text[1])
        .child(text);
}

TooltipBuilder Tip::text_builder(std::string_view text) {
    auto shared = std::make_shared<const std::string>(text);
    return [shared](Window&, App&) -> AnyView { return std::make_shared<Tip>(*shared); };
}

}  // namespace tovik_gui_next::parts::tooltip
