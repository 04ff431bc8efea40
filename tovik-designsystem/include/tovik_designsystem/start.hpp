#pragma once

// Creating the platform application with the design system's pictures as its
// asset source.

#include <tovik_ui_qt/qt.hpp>

#include <memory>

namespace tovik_designsystem::start {

// The application whose asset source serves "icons/{name}.svg". The shell calls
// it first, then `init` inside it.
std::unique_ptr<tovik_ui_qt::Application> app(int& argc, char** argv);
// The asset source alone (for pictures drawn outside a window).
tovik_ui_qt::AssetSource assets();

}  // namespace tovik_designsystem::start
