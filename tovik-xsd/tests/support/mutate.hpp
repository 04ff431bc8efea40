#pragma once

// Mutations of schema documents for robustness tests: some attribute values replaced by odd
// ones, and sometimes one element name swapped for another everywhere it occurs.

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace tovik_xsd::testing {

inline std::string mutate_schema(const std::string& text, std::mt19937& rng,
                                 const std::vector<std::string>& values,
                                 const std::vector<std::string>& names) {
    static const std::regex value("='[^']*'");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), value);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out.append(text, last, it->position() - last);
        if (rng() % 6 == 0)
            out += "='" + values[rng() % values.size()] + "'";
        else
            out += it->str();
        last = it->position() + it->length();
    }
    out.append(text, last);
    if (rng() % 2 == 0) {
        std::string from = names[rng() % names.size()];
        std::string to = names[rng() % names.size()];
        out = std::regex_replace(out, std::regex("xs:" + from + "([ />])"), "xs:" + to + "$1");
    }
    return out;
}

}  // namespace tovik_xsd::testing
