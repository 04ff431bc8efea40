#pragma once

// Writable access to an entity's value for tests and benchmarks: they set up
// a state or call a view's methods directly, without App::update and without
// telling the entity's observers. Program code changes entities only through
// App::update.

#include <tovik_ui/entity.hpp>

namespace tovik_ui::testing {

template <class T>
T& get_mut(const Entity<T>& entity) {
    return entity.cell()->value;
}

}  // namespace tovik_ui::testing
