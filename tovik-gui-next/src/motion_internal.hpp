#pragma once

// Test hook: a speed factor in place of the one read from the environment
// (0 restores it).

namespace tovik_gui_next::motion::detail {
extern float speed_override;
}
