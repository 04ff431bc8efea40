#pragma once

// The MD5 digest (RFC 1321).

#include <array>
#include <cstdint>
#include <span>

namespace zandor_validation::bridge::md5 {

std::array<std::uint8_t, 16> md5(std::span<const std::uint8_t> bytes);

}  // namespace zandor_validation::bridge::md5
