#pragma once

// Bytes the test program has asked of operator new so far, for tests that
// bound the memory a reader goes through on a hostile file (the difference
// of two readings around the call).

#include <cstddef>

namespace tovik_pdf_attach::testing {

std::size_t allocated_bytes();

}  // namespace tovik_pdf_attach::testing
