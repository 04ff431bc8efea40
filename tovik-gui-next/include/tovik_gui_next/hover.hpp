#pragma once

// Hover fades: a 0-to-1 value per element id that follows the pointer over the
// hover spec's 150 ms (times the speed factor). Parts are rebuilt every frame,
// so the fades live in one store per UI thread, keyed by element id.

#include <tovik_ui/app.hpp>
#include <tovik_ui/window.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

namespace tovik_gui_next::hover {

struct Fade {
    tovik_ui::Instant start{};
    float from = 0;
    float to = 0;
    std::uint64_t seen = 0;
};

struct Store {
    std::unordered_map<std::string, Fade> fades;
    std::uint64_t frame = 0;
};

// The store of this thread.
Store& store();

// Sets the id's fade toward 1 (hovered) or 0 and asks the window to redraw.
void report(std::string_view id, bool hovered, tovik_ui::Window& window, tovik_ui::App& app);
// As report without the redraw; gives the fade's current value.
float toward(std::string_view id, bool on, tovik_ui::App& app);
// The fade's current value, 0 for an id without one (nothing is created).
float value(std::string_view id, tovik_ui::App& app);
float progress(const Fade& fade, tovik_ui::App& app);

// Frame upkeep: advance the counter, every 60th frame drop the fades not read
// or reported during the last 240 frames.
void begin_frame();
// Whether any fade is still more than 0.001 from its target.
bool any_changing(tovik_ui::App& app);

// A hover handler for an element with this id: reports enter and leave.
std::function<void(bool, tovik_ui::Window&, tovik_ui::App&)> handler(std::string id);

}  // namespace tovik_gui_next::hover
