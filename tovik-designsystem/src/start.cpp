#include <tovik_designsystem/start.hpp>

#include <tovik_gui_next/icon.hpp>

#include <tovik_common/embed.hpp>

namespace tovik_designsystem::start {

tovik_ui_qt::AssetSource assets() {
    return [](std::string_view path) {
        return tovik_common::find_embedded(tovik_gui_next::icon::assets(), path);
    };
}

std::unique_ptr<tovik_ui_qt::Application> app(int& argc, char** argv) {
    return std::make_unique<tovik_ui_qt::Application>(argc, argv, assets());
}

}  // namespace tovik_designsystem::start
