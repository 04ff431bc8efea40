#pragma once

// Controls that hold keys typed and not taken yet (a date typed into a date
// picker, a search typed into a select's open list) take them as the control
// is left, as Enter does. Until then their owner keeps the text in mind as
// work not written: each such control emits a `TypingEvent` whenever that
// text comes, goes or is refused, and offers `holds_typed` and `take_typed`.

namespace tovik_ui {

struct TypingEvent {};

}  // namespace tovik_ui
