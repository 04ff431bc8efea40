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
//
// Memory at rest: the program with no invoice and with ten invoices of 100
// lines each, beside the bare window, started the same way; once the first
// frame is painted and the background work has had time to settle, the
// resident memory of the program and of every process it started (the
// typesetting processes) is the figure, and again a minute later.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Starts the program offscreen with a pipe for its first frame; returns its
// process id and the pipe's reading end, or a negative id.
std::pair<pid_t, int> start(const std::string& program, const std::vector<std::string>& args,
                            const std::string& home = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1, -1};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::setenv("TOVIK_FIRST_FRAME_FD", std::to_string(fds[1]).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

void stop(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

double first_frame(const std::string& program, const std::vector<std::string>& args) {
    const auto begin = std::chrono::steady_clock::now();
    const auto [pid, frames] = start(program, args);
    if (pid < 0) return -1;
    char byte = 0;
    const bool painted = ::read(frames, &byte, 1) == 1;
    const auto end = std::chrono::steady_clock::now();
    ::close(frames);
    stop(pid);
    if (!painted) return -1;
    return std::chrono::duration<double>(end - begin).count();
}

// Resident kilobytes of a process and of the processes below it.
long resident_kb(pid_t pid) {
    long kb = 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) kb = std::atol(line.c_str() + 6);
    // A child belongs to the thread that started it.
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;) kb += resident_kb(child);
    }
    return kb;
}

// Ten copies of the sample with its first line written 100 times.
std::vector<std::string> ten_invoices(const std::filesystem::path& dir) {
    std::ifstream in(TOVIK_SAMPLE);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    const std::size_t from = text.find("<cac:InvoiceLine>");
    const std::string close = "</cac:InvoiceLine>";
    const std::size_t to = text.find(close) + close.size();
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += text.substr(from, to - from) + "\n";
    const std::string invoice = text.substr(0, from) + lines + text.substr(to);
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) {
        paths.push_back((dir / ("invoice-" + std::to_string(i) + ".xml")).string());
        std::ofstream(paths.back()) << invoice;
    }
    return paths;
}

void at_rest(benchmark::State& state, const std::string& program, bool invoices) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tovik-rest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "home");
    const auto args = invoices ? ten_invoices(dir) : std::vector<std::string>{};
    for (auto _ : state) {
        const auto [pid, frames] = start(program, args, (dir / "home").string());
        char byte = 0;
        const bool painted = pid > 0 && ::read(frames, &byte, 1) == 1;
        if (pid > 0) ::close(frames);
        if (!painted) {
            if (pid > 0) stop(pid);
            state.SkipWithError("the program painted no frame");
            break;
        }
        // Reading, checking and typesetting end, then the freed memory is
        // given back two seconds later.
        std::this_thread::sleep_for(std::chrono::seconds(15));
        state.counters["MB"] = static_cast<double>(resident_kb(pid)) / 1024.0;
        // A minute without work ends the last typesetting process as well.
        std::this_thread::sleep_for(std::chrono::seconds(60));
        state.counters["MB_a_minute_on"] = static_cast<double>(resident_kb(pid)) / 1024.0;
        stop(pid);
    }
    std::filesystem::remove_all(dir);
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
void bare_qt_window_at_rest(benchmark::State& state) { at_rest(state, TOVIK_BARE_WINDOW, false); }
void program_at_rest_no_invoice(benchmark::State& state) { at_rest(state, TOVIK_PROGRAM, false); }
void program_at_rest_ten_invoices(benchmark::State& state) { at_rest(state, TOVIK_PROGRAM, true); }

}  // namespace

BENCHMARK(bare_qt_window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(program_on_an_invoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(bare_qt_window_at_rest)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(program_at_rest_no_invoice)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(program_at_rest_ten_invoices)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
