#pragma once

// Why a tool call makes no action: the error of `Meta::from_tool`.

#include <cstdint>
#include <string>

namespace tovik_commands::meta::tool {

// Why a tool call makes no action.
struct ToolError {
    enum class Kind : std::uint8_t {
        Unknown,    // "{} is not a command"
        Arguments,  // "{}: {}" (the tool name, the decoder's message)
    };
    Kind kind = Kind::Unknown;
    std::string name;
    std::string error;  // the decoder's message (Arguments)

    std::string message() const;
    bool operator==(const ToolError&) const = default;
};

}  // namespace tovik_commands::meta::tool
