#pragma once

// One shared 0-1-0 oscillation per motion timing for looping indicators: every pulsing
// element reads the same phase, and the entity that asked is redrawn for the
// next 300 ms by a tick task that stops when nothing pulses.

#include <tovik_gui_next/motion/spec.hpp>

#include <tovik_ui/app.hpp>

#include <unordered_map>

namespace tovik_gui_next::motion::pulse {

struct PulseClock {
    tovik_ui::Instant start{};
    std::unordered_map<tovik_ui::EntityId, tovik_ui::Instant> deadlines;
    bool running = false;
};

float pulse(const spec::MotionSpec& s, tovik_ui::EntityId entity, tovik_ui::App& app);

}  // namespace tovik_gui_next::motion::pulse
