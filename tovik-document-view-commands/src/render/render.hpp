#pragma once

// The pieces the commands view's render is built from: the log entries, the
// composer's fields and the small shared marks.

#include "../state.hpp"

#include <tovik_gui_next/tokens.hpp>

#include <tovik_ui/element.hpp>

namespace tovik_document_view_commands::render {

using tovik_gui_next::tokens::Tokens;
using tovik_ui::App;
using tovik_ui::Element;
using tovik_ui::Hsla;
using tovik_ui::Window;

// --- log entries
// One entry with its rail: the dot in the entry's colour, the line above it
// hidden for the first entry.
Element thread(const Tokens& t, Hsla dot, bool first, Element content);
// The dot colour of a state; amber for a refused command.
Hsla dot_colour(const Tokens& t, const Known* known, bool refused);
Element render_total(const Tokens& t, const Known* after, const Known* before);
std::optional<Element> render_verdict(const Tokens& t, const Known* known, tovik_ui::EntityId view);
Element render_watch(const State& s, Position which, bool shown);
std::vector<Element> render_errors(const Tokens& t, const Known* known);
// The entry of the document as it arrived.
Element render_origin(const State& s, const Tokens& t);
// The entry of the stage at position i of the history.
Element render_stage(const State& s, const Tokens& t, std::size_t i);
// The entry of the i-th command still being worked out (the first runs, the
// others wait for it).
Element render_waiting(const State& s, const Tokens& t, std::size_t i);

namespace stage {
Element refusal(const Tokens& t, const tovik_commands::meta::MetaError& error);
std::optional<Element> broken(const Tokens& t, const tovik_commands::meta::Effect& effect);
Element rule_said(const Tokens& t, std::string_view marker,
                  const tovik_commands::meta::verify::Broken& broken);
}  // namespace stage

// --- composer
enum class Width : std::uint8_t { Alone, Sharing, Fixed };
std::vector<Element> render_level(const State& s, const Tokens& t,
                                  const std::vector<tovik_commands::meta::field::Field>& fields,
                                  Window& window, App& app);
Element render_field(const State& s, const Tokens& t, const tovik_commands::meta::field::Field& f,
                     Width width, float pixels, Window& window, App& app);

// A key cap: one shortcut key in a small framed box.
Element key_cap(const Tokens& t, std::string_view key);

}  // namespace tovik_document_view_commands::render
