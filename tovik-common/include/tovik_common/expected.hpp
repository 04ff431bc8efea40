#pragma once

// The error convention of every library: a fallible function returns
// std::expected<T, E>, where E is the module's error type. TOVIK_TRY unwraps a
// value or returns its error from the enclosing function, so that error paths
// read as straight lines:
//
//     auto name = TOVIK_TRY(parse_name(input));
//
// The error type of the expression must convert to the caller's error type.

#include <expected>
#include <utility>

#define TOVIK_TRY(...)                                                        \
    __extension__({                                                           \
        auto&& tovik_try_result_ = (__VA_ARGS__);                             \
        if (!tovik_try_result_.has_value())                                   \
            return std::unexpected(std::move(tovik_try_result_).error());     \
        std::move(tovik_try_result_).value();                                 \
    })

// TOVIK_TRY_VOID for expected<void, E>.
#define TOVIK_TRY_VOID(...)                                                   \
    do {                                                                      \
        auto&& tovik_try_result_ = (__VA_ARGS__);                             \
        if (!tovik_try_result_.has_value())                                   \
            return std::unexpected(std::move(tovik_try_result_).error());     \
    } while (false)
