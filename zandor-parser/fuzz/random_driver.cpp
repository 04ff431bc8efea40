// A small stand-in for libFuzzer's driver where no coverage-guided fuzzer
// fits the compiler: mutates the seed files at random (byte flips, inserted
// and deleted runs, splices of digits and keywords) and calls the target for
// the given number of seconds, keeping the slowest input in
// slowest-input.bin. Usage: random_driver SECONDS SEED_FILE...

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
    double slowest = 0;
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
        const auto started = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (took > slowest) {
            slowest = took;
            // The slowest input so far, to look at when it took long.
            std::ofstream("slowest-input.bin", std::ios::binary)
                .write(s.data(), static_cast<std::streamsize>(s.size()));
        }
        ++runs;
    }
    std::printf("%zu runs without a crash; slowest input %.3f s (slowest-input.bin)\n", runs,
                slowest);
    return 0;
}
