// A small mutation driver for compilers without libFuzzer: mutates the seed files at random for
// the given number of seconds and calls the fuzz target; a crash or sanitizer report ends it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS SEED_DIR...\n", argv[0]);
        return 2;
    }
    int seconds = std::stoi(argv[1]);
    std::vector<std::string> seeds;
    for (int i = 2; i < argc; ++i)
        for (const auto& e : std::filesystem::recursive_directory_iterator(argv[i])) {
            if (!e.is_regular_file() || e.file_size() > 200000) continue;
            std::ifstream f(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            seeds.push_back(ss.str());
        }
    if (seeds.empty()) return 2;
    std::mt19937_64 rng(12345);
    const std::string tokens[] = {"<",
                                  ">",
                                  "&",
                                  ";",
                                  "<!ENTITY e '&e;'>",
                                  "%p;",
                                  "<![CDATA[",
                                  "]]>",
                                  "<?",
                                  "?>",
                                  "&#x",
                                  "\"",
                                  "<!DOCTYPE a [",
                                  "]>",
                                  "xmlns:a='b'",
                                  "\xC3",
                                  "\0",
                                  "\r",
                                  "&lt;",
                                  "<!--",
                                  "-->",
                                  "<!ATTLIST a b ID #FIXED 'x'>",
                                  "(a|b)*"};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::uint64_t runs = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string s = seeds[rng() % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < edits; ++k) {
            std::size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
            switch (rng() % 5) {
                case 0:
                    if (!s.empty() && pos < s.size()) s[pos] = static_cast<char>(rng());
                    break;
                case 1:
                    if (!s.empty() && pos < s.size()) s.erase(pos, 1 + rng() % 16);
                    break;
                case 2:
                    s.insert(pos, tokens[rng() % std::size(tokens)]);
                    break;
                case 3:
                    if (!s.empty()) {
                        std::size_t a = rng() % s.size();
                        s.insert(pos, s.substr(a, 1 + rng() % 64));
                    }
                    break;
                default:
                    s.insert(pos, 1, static_cast<char>(rng()));
                    break;
            }
        }
        s.insert(s.begin(), static_cast<char>(rng()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
        ++runs;
    }
    std::printf("%llu runs without a crash\n", static_cast<unsigned long long>(runs));
    return 0;
}
