#include <tovik_common/fatal.hpp>

#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

namespace tovik_common {

void fatal(std::string_view message, std::source_location where) {
    fmt::print(stderr, "fatal: {} ({}:{})\n", message, where.file_name(), where.line());
    std::fflush(stderr);
    std::abort();
}

}  // namespace tovik_common
