#pragma once

// Qt under the runtime: the application with its event loop, real windows
// (QRasterWindow), text shaped with QTextLayout, painting with QPainter, icons
// through Qt SVG, clipboard and file dialogs. No Qt type appears here.

#include <tovik_ui/app.hpp>
#include <tovik_ui/text.hpp>
#include <tovik_ui/window.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_ui_qt {

// Bytes of an asset ("icons/check.svg"), if there is one.
using AssetSource = std::function<std::optional<std::string_view>(std::string_view path)>;

class Application {
  public:
    // Creates the Qt application (QT_QPA_PLATFORM picks the platform) and the
    // runtime's App on the system clock with Qt's text system and platform.
    Application(int& argc, char** argv, AssetSource assets);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    tovik_ui::App& app();
    // Opens a real window showing the root view.
    tovik_ui::Window& open_window(
        tovik_ui::Size size, std::string title,
        std::function<tovik_ui::AnyView(tovik_ui::Window&, tovik_ui::App&)> root);
    // Hides a window opened here and drops it once the current event is done.
    void close_window(tovik_ui::Window& window);
    // The native window id of a window opened here (0 when unknown).
    std::uint64_t native_id(const tovik_ui::Window& window) const;
    bool exposed(const tovik_ui::Window& window) const;
    int run();
    // Processes events for at most `ms` milliseconds (tests).
    void process_events(int ms);
    const AssetSource& assets() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Qt's text system (needs a running Application).
std::shared_ptr<tovik_ui::TextSystem> text_system();

// An ARGB32 picture.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t pixel(int x, int y) const {
        return argb[static_cast<std::size_t>(y * width + x)];
    }
    bool save_png(const std::string& path) const;
};

// Draws one frame of the window into a picture of its size times the scale.
Image render(tovik_ui::Window& window, const AssetSource& assets, float scale = 1);

}  // namespace tovik_ui_qt
