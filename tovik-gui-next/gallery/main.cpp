// Renders the gallery of every part in the dark and light mode of each colour
// scheme into PNG pictures: gallery [output directory].

#include "gallery.hpp"

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>
#include <tovik_gui_next/tokens/current.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct GalleryView final : tovik_ui::View {
    tovik_ui::Element render(tovik_ui::Window& w, tovik_ui::App& a) override {
        return tovik_gui_next::gallery::gallery(w, a);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string out = argc > 1 ? argv[1] : TOVIK_GALLERY_DIR;
    std::filesystem::create_directories(out);
    auto application = tovik_designsystem::start::app(argc, argv);
    tovik_ui::App& app = application->app();
    tovik_designsystem::init(app);
    auto view = std::make_shared<GalleryView>();
    tovik_ui::Window& window = app.open_window(
        tovik_gui_next::gallery::SIZE, [&](tovik_ui::Window&, tovik_ui::App&) { return view; });
    int failures = 0;
    for (std::uint8_t scheme = 0; scheme < 4; ++scheme) {
        for (bool light : {false, true}) {
            tovik_gui_next::tokens::current::set_scheme(app, scheme);
            tovik_designsystem::set_mode(light, app);
            for (float scale : {1.f, 2.f}) {
                const auto image = tovik_ui_qt::render(window, application->assets(), scale);
                const std::string path = out + "/gallery-scheme" + std::to_string(scheme) +
                                         (light ? "-light" : "-dark") + (scale > 1 ? "@2x" : "") +
                                         ".png";
                if (!image.save_png(path)) {
                    std::fprintf(stderr, "gallery: could not write %s\n", path.c_str());
                    ++failures;
                } else {
                    std::printf("%s\n", path.c_str());
                }
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
