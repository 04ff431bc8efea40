#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include <zandor_validation/bridge/md5.hpp>

namespace {

using zandor_validation::bridge::md5::md5;

std::string hex(const std::array<std::uint8_t, 16>& d) {
    std::string out;
    for (std::uint8_t b : d) out += fmt::format("{:02x}", b);
    return out;
}

std::string md5_of(std::string_view text) {
    return hex(md5(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

TEST(BridgeMd5, Rfc1321TestSuite) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(md5_of(text), digest) << text;
}

// The lengths at which the padding spills into a second block, and a few
// multi-block inputs, judged by the system's md5sum.
TEST(BridgeMd5, PaddingBoundariesAgreeWithMd5sum) {
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("md5-{}", ::getpid());
    std::filesystem::create_directories(dir);
    const std::size_t lengths[] = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 4097};
    for (std::size_t n : lengths) {
        std::string data(n, '\0');
        for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>((i * 131 + 7) & 0xFF);
        const auto file = dir / fmt::format("in{}", n);
        std::ofstream(file, std::ios::binary) << data;
        const std::string cmd = fmt::format("md5sum {}", file.string());
        FILE* pipe = ::popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buf[64] = {};
        const std::size_t got = std::fread(buf, 1, 32, pipe);
        ::pclose(pipe);
        ASSERT_EQ(got, 32u) << "md5sum gave no digest";
        EXPECT_EQ(md5_of(data), std::string(buf, 32)) << n;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
