#pragma once

#include <source_location>
#include <string_view>

namespace tovik_common {

// Stops the program for an error that cannot happen in a correct program:
// prints the message with its place and aborts. Input from outside never
// reaches this; bad input is an error value.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

}  // namespace tovik_common
