#pragma once

// The one Qt application of the Qt test executable (offscreen), made on first
// use and kept to the end: Qt allows one per process.

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>

#include <cstdlib>
#include <memory>

namespace qt_test {

inline tovik_ui_qt::Application& platform() {
    static std::unique_ptr<tovik_ui_qt::Application> made = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no display needed
        static int argc = 1;
        static char name[] = "tovik_app_qt_tests";
        static char* argv[] = {name, nullptr};
        auto p = tovik_designsystem::start::app(argc, argv);
        tovik_designsystem::init(p->app());
        return p;
    }();
    return *made;
}

}  // namespace qt_test
