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
// Memory at rest: the program with no invoice, with the sample invoice and
// with ten invoices of 100 lines each, beside the bare window, started the
// same way; once the first frame is painted and the background work has had
// time to settle, the resident memory of the program and of every process it
// started (the typesetting processes) is the figure, again a minute later,
// and 90 s after the start, resident and proportional (MB_90s, PSS_MB_90s),
// with the count of processes then (processes_90s).

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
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

// The memory of a process and of the processes below it, in kilobytes:
// resident, and proportional (a page shared by n processes counts 1/n).
struct Memory {
    long rss_kb = 0;
    long pss_kb = 0;
    int processes = 0;
};

long field_kb(const std::string& path, std::string_view key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key)) return std::atol(line.c_str() + key.size());
    return 0;
}

void add_memory(pid_t pid, Memory& total) {
    const std::string proc = "/proc/" + std::to_string(pid);
    total.rss_kb += field_kb(proc + "/status", "VmRSS:");
    total.pss_kb += field_kb(proc + "/smaps_rollup", "Pss:");
    ++total.processes;
    // A child belongs to the thread that started it.
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task", ec)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;) add_memory(child, total);
    }
}

Memory memory_of(pid_t pid) {
    Memory total;
    add_memory(pid, total);
    return total;
}

long resident_kb(pid_t pid) { return memory_of(pid).rss_kb; }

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

enum class Opened : std::uint8_t { Nothing, Sample, TenInvoices };

void at_rest(benchmark::State& state, const std::string& program, Opened opened) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tovik-rest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "home");
    const auto args = opened == Opened::TenInvoices ? ten_invoices(dir)
                      : opened == Opened::Sample    ? std::vector<std::string>{TOVIK_SAMPLE}
                                                    : std::vector<std::string>{};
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
        std::this_thread::sleep_for(std::chrono::seconds(15));
        const auto later = memory_of(pid);
        state.counters["MB_90s"] = static_cast<double>(later.rss_kb) / 1024.0;
        state.counters["PSS_MB_90s"] = static_cast<double>(later.pss_kb) / 1024.0;
        state.counters["processes_90s"] = later.processes;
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
void bare_qt_window_at_rest(benchmark::State& state) {
    at_rest(state, TOVIK_BARE_WINDOW, Opened::Nothing);
}
void program_at_rest_no_invoice(benchmark::State& state) {
    at_rest(state, TOVIK_PROGRAM, Opened::Nothing);
}
void program_at_rest_one_invoice(benchmark::State& state) {
    at_rest(state, TOVIK_PROGRAM, Opened::Sample);
}
void program_at_rest_ten_invoices(benchmark::State& state) {
    at_rest(state, TOVIK_PROGRAM, Opened::TenInvoices);
}

}  // namespace

BENCHMARK(bare_qt_window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(program_on_an_invoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(bare_qt_window_at_rest)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(program_at_rest_no_invoice)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(program_at_rest_one_invoice)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(program_at_rest_ten_invoices)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
