#include <zandor_validation/bridge/font.hpp>
#include <zandor_validation/bridge/op.hpp>

// The content-level model objects keep per-thread tables (font programs, glyph
// use, ToUnicode maps, Separation records). None is filled yet, so there is
// nothing to empty.

namespace zandor_validation::bridge::font {
void reset_state() {}
}  // namespace zandor_validation::bridge::font

namespace zandor_validation::bridge::op {
void reset_state() {}
}  // namespace zandor_validation::bridge::op
