#pragma once

// Template previews: the document's first page set in one template with the
// field values the configuration holds for it, as a picture for the template's
// tile. They are made in the background 1.2 s after the last change, the
// chosen template's first, and kept per template until the text or that
// template's set-up changes.

#include <tovik_print_core/setup.hpp>

#include <tovik_ui/clock.hpp>
#include <tovik_ui/image.hpp>

#include <functional>
#include <memory>
#include <string>

namespace tovik_document_view_printtemplate::preview {

// Quiet time after the last change before previews are made.
inline constexpr tovik_ui::Duration DELAY = std::chrono::milliseconds{1200};
// How many previews are made at the same time after the chosen template's:
// typesetting takes one at a time, and the rest of each (reading the invoice,
// the page's picture) runs beside it.
inline constexpr std::size_t JOBS = 4;
// A text at least this long makes a large invoice, whose previews are made
// one at a time: each still reads the whole invoice.
inline constexpr std::size_t LARGE_TEXT = std::size_t{256} << 10;
// How many previews of a text of that size are made at the same time.
inline constexpr std::size_t jobs_for(std::size_t text_size) {
    return text_size >= LARGE_TEXT ? 1 : JOBS;
}
// Pixels per PDF point of a preview: about 268 by 379 pixels for an A4 page.
inline constexpr float SCALE = 0.45f;

struct Preview {
    // The text it was made from, compared by identity: the same snapshot.
    std::shared_ptr<const std::string> text;
    tovik_print_core::setup::PrintSetup setup;
    // The first page; none when typesetting or rendering failed.
    std::shared_ptr<const tovik_ui::RenderImage> image;
};

// Makes the picture of one preview; runs on a background thread.
using Typesetter = std::function<std::shared_ptr<const tovik_ui::RenderImage>(
    const std::string& text, const tovik_print_core::setup::PrintSetup& setup, bool native)>;

// The first page of the text typeset with the set-up (image fields read
// through image::read) from the invoice cut to what a first page shows,
// rendered at SCALE with the native or the portable renderer; none when any
// step fails.
std::shared_ptr<const tovik_ui::RenderImage> typeset(
    const std::string& text, const tovik_print_core::setup::PrintSetup& setup, bool native);

// RGBA pixels as the UI framework's images take them (BGRA): the first and
// third byte of every 4-byte pixel swapped.
void to_bgra(std::vector<std::uint8_t>& pixels);

}  // namespace tovik_document_view_printtemplate::preview
