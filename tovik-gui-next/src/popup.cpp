#include <tovik_gui_next/popup.hpp>

namespace tovik_gui_next::popup {

tovik_ui::Duration span_of(const MotionSpec& exit) {
    return exit.period() + std::chrono::milliseconds(20);
}

}  // namespace tovik_gui_next::popup
