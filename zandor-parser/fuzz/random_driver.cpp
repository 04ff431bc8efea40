// A small stand-in for libFuzzer's driver where no coverage-guided fuzzer
// fits the compiler: mutates the seed files at random (byte flips, inserted
// and deleted runs, splices of digits and keywords) and calls the target for
// the given number of seconds. Usage: random_driver SECONDS SEED_FILE...

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS SEED_FILE...\n", argv[0]);
        return 2;
    }
    const int seconds = std::atoi(argv[1]);
    std::vector<std::string> seeds;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static const char* tokens[] = {"obj",
                                   "endobj",
                                   "stream",
                                   "endstream",
                                   "xref",
                                   "trailer",
                                   "startxref",
                                   "<<",
                                   ">>",
                                   "[",
                                   "]",
                                   "R",
                                   " 0 ",
                                   "/Length",
                                   "/Prev",
                                   "/Filter",
                                   "/FlateDecode",
                                   "/LZWDecode",
                                   "/ObjStm",
                                   "/XRefStm",
                                   "/Predictor 12",
                                   "BI",
                                   "ID",
                                   "EI",
                                   "(",
                                   ")",
                                   "<",
                                   ">",
                                   "%%EOF",
                                   "99999999999999999999",
                                   "-1",
                                   "\r\n"};
    std::mt19937_64 rng(12345);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::size_t runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::string s = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 5) {
                case 0:
                    s[at] = static_cast<char>(rng());
                    break;
                case 1:
                    s.erase(at, 1 + rng() % 16);
                    break;
                case 2:
                    s.insert(at, tokens[rng() % std::size(tokens)]);
                    break;
                case 3:
                    s.insert(at, std::to_string(rng() % 100000));
                    break;
                default: {
                    const std::size_t from = rng() % s.size();
                    s.insert(at, s.substr(from, 1 + rng() % 64));
                }
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
        ++runs;
    }
    std::printf("%zu runs without a crash\n", runs);
    return 0;
}
