#include <tovik_common/resident.hpp>

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace tovik_common::resident {

std::size_t status_bytes(std::string_view field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(field))
            return std::strtoull(line.c_str() + field.size(), nullptr, 10) * 1024;
    }
    return 0;
}

std::size_t reset_peak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return status_bytes("VmRSS:");
}

std::size_t peak_since(std::size_t base) {
    const std::size_t hwm = status_bytes("VmHWM:");
    return hwm > base ? hwm - base : 0;
}

}  // namespace tovik_common::resident
