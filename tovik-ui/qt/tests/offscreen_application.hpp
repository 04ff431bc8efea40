// The one Qt application of the Qt tests, offscreen. Qt allows a single
// application object per process: every test file that needs one takes this
// one, so that the tests run together in one process as they do alone.

#pragma once

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

namespace tovik_ui_qt::testing {

inline void offscreen_application() {
    static const std::unique_ptr<QGuiApplication> app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "tovik_ui_qt_tests";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

}  // namespace tovik_ui_qt::testing
