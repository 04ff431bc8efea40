// Cold start to the first painted frame: the program started on an invoice
// (offscreen), beside a bare QRasterWindow program started the same way. Each
// program writes one byte into the pipe handed to it once its first frame is
// painted; the clock stops when that byte arrives.
//
// Instructions to the first frame, counted the same way (a pipe's write end in
// TOVIK_FIRST_FRAME_FD, QT_QPA_PLATFORM=offscreen); callgrind writes a profile
// per thread when the function that reports the frame returns, and the main
// thread's (the file ending in -01 of thread 1) is the figure:
//   the program: valgrind --tool=callgrind --separate-threads=yes
//                --dump-after='*MainRoot::render*lambda*' tovik <invoice>
//   the anchor:  valgrind --tool=callgrind --separate-threads=yes
//                --dump-after='*Bare::paintEvent*' tovik_bare_window

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double first_frame(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::setenv("TOVIK_FIRST_FRAME_FD", std::to_string(fds[1]).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char byte = 0;
    const bool painted = ::read(fds[0], &byte, 1) == 1;
    const auto end = std::chrono::steady_clock::now();
    ::close(fds[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (!painted) return -1;
    return std::chrono::duration<double>(end - start).count();
}

void run(benchmark::State& state, const std::string& program,
         const std::vector<std::string>& args) {
    for (auto _ : state) {
        const double seconds = first_frame(program, args);
        if (seconds < 0) {
            state.SkipWithError("the program painted no frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void program_on_an_invoice(benchmark::State& state) { run(state, TOVIK_PROGRAM, {TOVIK_SAMPLE}); }
void bare_qt_window(benchmark::State& state) { run(state, TOVIK_BARE_WINDOW, {}); }

}  // namespace

BENCHMARK(bare_qt_window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(program_on_an_invoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
