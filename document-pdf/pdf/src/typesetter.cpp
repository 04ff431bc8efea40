#include "typesetter.hpp"
#include "failure.hpp"
#include "launch.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <embedded/print_typesetter.hpp>
#include <nlohmann/json.hpp>

extern char** environ;

namespace morvelpdf_pdf::typesetter {

namespace {

constexpr std::string_view PACKAGE = "@myriaddreamin/typst-ts-node-compiler";
// What each position adds to the time limit.
constexpr std::chrono::milliseconds PER_LINE{60};
// The largest answer accepted: a PDF of this size is no invoice any more.
constexpr std::uint32_t MAX_RESPONSE = 1u << 30;
constexpr std::size_t MB = std::size_t{1} << 20;
// How often the memory of a process at work is looked at: the engine grows
// by a few hundred MB a second at most, so a process is stopped within some
// tens of MB past its ceiling.
constexpr std::chrono::milliseconds WATCH{50};
// Node's own heap (the layout inputs as text) stays far below
// this; the engine's memory lies outside it and is watched instead.
constexpr std::size_t JS_HEAP_MB = 512;

// The resident memory of a process in bytes (/proc/PID/statm, second field
// in pages); 0 when it cannot be read.
std::size_t resident_bytes(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128];
    const auto n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    text[n] = 0;
    unsigned long long size = 0, resident = 0;
    if (std::sscanf(text, "%llu %llu", &size, &resident) != 2) return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A member of the answer's header, or the fallback when it is absent or of
// another type.
template <typename T>
T member(const nlohmann::json& header, const char* key, T fallback) {
    const auto found = header.find(key);
    if (found == header.end()) return fallback;
    if constexpr (std::is_same_v<T, bool>)
        return found->is_boolean() ? found->get<bool>() : fallback;
    else if constexpr (std::is_same_v<T, double>)
        return found->is_number() ? found->get<double>() : fallback;
    else
        return found->is_string() ? found->get<std::string>() : fallback;
}

std::uint32_t get_u32(std::string_view in, std::size_t at) {
    const auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i]));
    };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

Failure process_failure(std::string message) {
    return {Failure::Stage::Process, std::move(message)};
}

void put_u32(std::string& out, std::size_t n) {
    const auto v = static_cast<std::uint32_t>(n);
    out += static_cast<char>((v >> 24) & 0xff);
    out += static_cast<char>((v >> 16) & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
    out += static_cast<char>(v & 0xff);
}

// The node program: TOVIK_NODE when set, else the first "node" on PATH.
std::expected<std::string, Failure> find_node() {
    if (const char* chosen = std::getenv("TOVIK_NODE"); chosen && *chosen) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(chosen, ec) || ::access(chosen, X_OK) != 0)
            return std::unexpected(process_failure(fmt::format(
                "TOVIK_NODE nennt kein ausführbares Node.js-Programm ({}); TOVIK_NODE auf das "
                "node-Programm setzen oder die Variable entfernen",
                chosen)));
        return std::string(chosen);
    }
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        while (true) {
            const auto colon = rest.find(':');
            std::string dir(rest.substr(0, colon));
            if (dir.empty()) dir = ".";
            const std::string candidate = dir + "/node";
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return std::unexpected(process_failure(
        "Node.js nicht gefunden: weder TOVIK_NODE noch PATH nennt ein node-Programm; Node.js "
        "installieren oder TOVIK_NODE auf das Programm setzen"));
}

// Where the engine's npm package lies: TOVIK_NODE_MODULES, else the build's default.
std::string node_modules() {
    if (const char* dir = std::getenv("TOVIK_NODE_MODULES"); dir && *dir) return dir;
    return TOVIK_DEFAULT_NODE_MODULES;
}

// The typesetting processes: up to WORKERS of them, started when requests
// come at the same time and none is free, so that a print is not held up by
// another thread's (a template preview's, or a hung process). Two: the 18
// template previews then take well under eighteen typesettings, and four
// processes cost about 200 MB more (each keeps compilers with their fonts).
constexpr std::size_t WORKERS = 2;
// A process idle this long is ended while another one runs: one stays warm.
// By then a quiet process has dropped the engine's memo and given its freed
// pages back, so what it still holds is what resting would keep.
constexpr std::chrono::seconds IDLE{5};
// A print of this many positions takes some 350 MB and more in the engine
// (about 0.35 MB a position): it is typeset alone, with no other process
// beside it, so that its peak is not added to a preview's. Requests that
// come meanwhile wait for it; the first pages of a large invoice's previews
// are cut short and stay below this.
constexpr std::size_t ALONE_FROM = 1000;

// The pids of the running processes, for the memory watch: the ceiling
// holds for all of them together.
std::array<std::atomic<pid_t>, WORKERS> running_pids{};

class Process {
  public:
    ~Process() { stop(); }

    bool running() const { return pid_ > 0; }
    bool has_theme(const std::string& theme) const { return themes_.contains(theme); }
    std::size_t themes() const { return themes_.size(); }
    void note_theme(const std::string& theme) { themes_.insert(theme); }
    // The print in view (`hold`) whose memo the process keeps: that of its
    // last request when it was for that print; 0 for none.
    std::uint64_t kept() const { return kept_; }
    void note_kept(std::uint64_t view) { kept_ = view; }
    // Whether the process's compiler has been given the font set.
    bool has_fonts() const { return has_fonts_; }
    void note_fonts() { has_fonts_ = true; }

    std::expected<void, Failure> start() {
        auto node = find_node();
        if (!node) return std::unexpected(node.error());
        int io[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, io) != 0)
            return std::unexpected(
                process_failure(fmt::format("socketpair: {}", std::strerror(errno))));
        int err[2];
        if (::pipe2(err, O_CLOEXEC) != 0) {
            ::close(io[0]);
            ::close(io[1]);
            return std::unexpected(process_failure(fmt::format("pipe: {}", std::strerror(errno))));
        }
        // The lifeline: the process reads it on a thread of its own and
        // leaves when it ends, even while its main thread is held in a long
        // compile; it ends when this process does.
        int life[2];
        if (::pipe2(life, O_CLOEXEC) != 0) {
            for (const int fd : {io[0], io[1], err[0], err[1]}) ::close(fd);
            return std::unexpected(process_failure(fmt::format("pipe: {}", std::strerror(errno))));
        }
        const auto script =
            tovik_common::find_embedded(embedded::print_typesetter(), "typesetter.js");

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "NODE_PATH=", 10) != 0 &&
                std::strncmp(*e, "TOVIK_TYPESETTER_TRIM=", 22) != 0)
                env.emplace_back(*e);
        env.push_back("NODE_PATH=" + node_modules());
        env.push_back(std::string("TOVIK_TYPESETTER_TRIM=") + TOVIK_DEFAULT_TYPESETTER_TRIM);
        // Node's own heap is bounded here; the engine's memory outside it is
        // watched from this side (`over_ceiling`). The process collects its
        // garbage itself when it falls quiet.
        const std::vector<std::string> args = {
            *node, fmt::format("--max-old-space-size={}", JS_HEAP_MB), "--expose-gc", "-e",
            std::string(script.value_or(""))};
        // Nothing else of this process goes with the child: a descriptor some
        // library opened without close-on-exec (a pipe it reads to its end,
        // say) would otherwise stay open as long as the process lives.
        const int fds[] = {io[1], io[1], err[1], life[0]};
        const auto pid = launch::spawn(*node, args, env, fds);
        for (const int fd : {io[1], err[1], life[0]}) ::close(fd);
        if (!pid) {
            for (const int fd : {io[0], err[0], life[1]}) ::close(fd);
            return std::unexpected(process_failure(
                fmt::format("Node.js ({}) lässt sich nicht starten: {}; TOVIK_NODE auf ein "
                            "node-Programm setzen",
                            *node, std::strerror(pid.error()))));
        }
        pid_ = *pid;
        running_pids[slot_] = pid_.load();
        sock_ = io[0];
        err_ = err[0];
        life_ = life[1];
        ::fcntl(err_, F_SETFL, ::fcntl(err_, F_GETFL) | O_NONBLOCK);
        themes_.clear();
        kept_ = 0;
        has_fonts_ = false;
        return {};
    }

    void stop() {
        for (int* fd : {&sock_, &err_, &life_})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        running_pids[slot_] = 0;
        themes_.clear();
        kept_ = 0;
        has_fonts_ = false;
    }

    // The process's resident memory in bytes; 0 when it cannot be read.
    std::size_t resident() const { return pid_ > 0 ? resident_bytes(pid_) : 0; }

    // What the process wrote on stderr lately (the last 600 bytes).
    std::string error_tail() {
        std::string out;
        char buffer[4096];
        while (err_ >= 0) {
            const auto n = ::read(err_, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
            if (out.size() > 8192) out.erase(0, out.size() - 600);
        }
        if (out.size() > 600) out.erase(0, out.size() - 600);
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    enum class Sent : std::uint8_t { All, Closed, TimedOut };

    // Writes all of `data` before the deadline: a process that reads nothing
    // (hung, or the first request's fonts fill the socket) does not hold
    // the request past its limit.
    Sent write_all(std::string_view data, std::chrono::steady_clock::time_point deadline) {
        while (!data.empty()) {
            const auto n = ::send(sock_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) return Sent::TimedOut;
                pollfd fd = {sock_, POLLOUT, 0};
                const int wait = static_cast<int>(
                    std::min<std::int64_t>(left.count(), std::numeric_limits<int>::max()));
                if (::poll(&fd, 1, wait) == 0) return Sent::TimedOut;
                continue;
            }
            if (n <= 0) return Sent::Closed;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return Sent::All;
    }

    // Reads exactly `size` bytes before the deadline.
    template <typename Buffer>
    std::expected<void, Failure> read_exact(Buffer& out, std::size_t size,
                                            std::chrono::steady_clock::time_point deadline) {
        out.resize(size);
        std::size_t got = 0;
        while (got < size) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::unexpected(silent());
            pollfd fds[2] = {{sock_, POLLIN, 0}, {err_, POLLIN, 0}};
            // Woken at least every WATCH to look at the process's memory.
            const int wait = static_cast<int>(std::min<std::int64_t>(left.count(), WATCH.count()));
            const int ready = ::poll(fds, 2, wait);
            if (over_ceiling()) return std::unexpected(refused());
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) continue;
            if (fds[1].revents & POLLIN) stderr_ += error_tail();
            if (stderr_.size() > 600) stderr_.erase(0, stderr_.size() - 600);
            if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const auto n = ::recv(sock_, reinterpret_cast<char*>(out.data()) + got, size - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::unexpected(ended());
            got += static_cast<std::size_t>(n);
        }
        return {};
    }

    // Seconds as the window writes them: whole ones, or with one decimal.
    static std::string seconds(std::chrono::milliseconds limit) {
        if (limit.count() % 1000 == 0) return failure::grouped(limit.count() / 1000);
        return fmt::format("{:.1f}", static_cast<double>(limit.count()) / 1000.0);
    }

    Failure silent() {
        return process_failure(fmt::format(
            "The print was stopped after {} s; the invoice has {} positions. The typesetting "
            "process did not answer and was ended; the next print starts it again",
            seconds(limit_), failure::grouped(lines_)));
    }

    // Whether the processes together hold more than the ceiling and this one
    // holds the most: the one that grew is ended, not a small one beside it.
    bool over_ceiling() const {
        if (ceiling_ == 0) return false;
        const auto own = resident();
        std::size_t total = own;
        for (std::size_t i = 0; i < WORKERS; ++i) {
            const pid_t other = running_pids[i];
            if (i == slot_ || other <= 0) continue;
            const auto theirs = resident_bytes(other);
            if (theirs > own) return false;
            total += theirs;
        }
        return total > ceiling_;
    }

    // The process has passed the ceiling: it is ended before it takes the
    // machine, and the request is refused with the reason.
    Failure refused() {
        stop();
        return memory_failure();
    }

    Failure memory_failure() const {
        return {Failure::Stage::Memory,
                fmt::format("Print refused: typesetting this invoice takes more than the {} MB "
                            "of memory the typesetting process may use; the invoice has {} "
                            "positions. The typesetting process was ended; smaller invoices "
                            "print as usual",
                            failure::grouped(ceiling_ >> 20), failure::grouped(lines_))};
    }

    Failure ended() {
        std::string tail = stderr_ + error_tail();
        stderr_.clear();
        int status = 0;
        std::string how = "beendet";
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
            pid_ = -1;
            running_pids[slot_] = 0;
            if (WIFSIGNALED(status))
                how = fmt::format("durch Signal {} beendet", WTERMSIG(status));
            else if (WIFEXITED(status))
                how = fmt::format("mit Status {} beendet", WEXITSTATUS(status));
        }
        // Out of memory: Node's heap limit, an allocation the engine did not
        // get, or the kernel's out-of-memory killer (SIGKILL, which nothing
        // else here sends to a running request).
        const bool out_of_memory = tail.find("heap out of memory") != std::string::npos ||
                                   tail.find("memory allocation of") != std::string::npos ||
                                   how == "durch Signal 9 beendet";
        if (out_of_memory) return memory_failure();
        if (tail.size() > 400) tail.erase(0, tail.size() - 400);
        return process_failure(
            fmt::format("der Typst-Prozess hat sich {}{}; der nächste Druck startet ihn neu", how,
                        tail.empty() ? "" : fmt::format(" ({})", tail)));
    }

    // The limit of the request under way, its invoice's positions and the
    // memory the process may take for it (0: no ceiling).
    std::chrono::milliseconds limit_{30000};
    std::size_t lines_ = 0;
    std::size_t ceiling_ = 0;

    std::size_t slot_ = 0;  // its place among the processes

  private:
    // Read by the reaper thread while a start on a worker writes it.
    std::atomic<pid_t> pid_ = -1;
    int sock_ = -1;
    int err_ = -1;
    int life_ = -1;
    std::string stderr_;
    std::set<std::string> themes_;
    // Written under the pool's lock but for `stop`, which a request's own
    // thread calls while the process is busy.
    std::atomic<std::uint64_t> kept_ = 0;
    bool has_fonts_ = false;
};

struct Pool {
    std::mutex lock;
    std::condition_variable freed;
    std::array<Process, WORKERS> processes;
    std::array<bool, WORKERS> busy{};
    std::array<std::chrono::steady_clock::time_point, WORKERS> idle_since{};
    // A request that runs alone is under way or waits for the others to end.
    bool alone = false;
    std::chrono::milliseconds timeout{30000};
    std::size_t ceiling = DEFAULT_MEMORY_CEILING;
    std::chrono::seconds rest_after = DEFAULT_REST_AFTER;
    WarmLevels levels;
    // The prints in view (`hold`), each with its theme, and the number the
    // next one gets.
    std::map<std::uint64_t, std::string> in_view;
    std::uint64_t next_view = 1;

    bool any_busy() const { return std::find(busy.begin(), busy.end(), true) != busy.end(); }
    std::size_t running() const {
        std::size_t n = 0;
        for (const auto& process : processes) n += process.running() ? 1 : 0;
        return n;
    }

    // Whether the process keeps a print that is still in view.
    bool holds_view(const Process& process) const {
        return process.kept() != 0 && in_view.contains(process.kept());
    }
    // Whether a request is for a print in view of its theme.
    bool in_view_for(const Request& request) const {
        const auto found = in_view.find(request.view);
        return found != in_view.end() && found->second == request.theme;
    }

    // Ends the processes idle for IDLE while another one runs, so that one
    // process holds its fonts and no more, or that still hold more than the
    // rest level then (the allocator keeps pages that giving back could not
    // return), and the last one once it has been idle for `rest_after`. The
    // process of a print in view is spared the first two, and counts as the
    // one that runs: it ends only after `rest_after` without work.
    void reap(std::chrono::steady_clock::time_point now) {
        std::size_t left = running();
        for (std::size_t i = 0; i < WORKERS && left > 0; ++i) {
            if (!processes[i].running() || busy[i]) continue;
            const auto idle = now - idle_since[i];
            const bool resting = !holds_view(processes[i]) && idle >= IDLE &&
                                 (left > 1 || processes[i].resident() > levels.rest);
            if (resting || idle >= rest_after) {
                processes[i].stop();
                --left;
            }
        }
    }
};

// Made once and never destroyed: the reaping thread uses it until the
// process ends, and the processes end with this one (see launch.hpp).
Pool& pool() {
    static Pool* p = [] {
        auto* made = new Pool;
        for (std::size_t i = 0; i < WORKERS; ++i) made->processes[i].slot_ = i;
        std::thread([made] {
            while (true) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                std::lock_guard guard(made->lock);
                made->reap(std::chrono::steady_clock::now());
            }
        }).detach();
        return made;
    }();
    return *p;
}

// How many processes may run: one per core, at most WORKERS.
std::size_t workers() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, WORKERS);
}

// Takes the process for a theme, waiting while it is busy. A theme stays
// with the process that first typeset it, whose compiler holds its warm
// caches; a theme new to every process goes to the free one with
// the fewest themes (a process yet to start has none), so that the themes
// spread over the processes and different themes are typeset side by side.
// A print in view goes to the process that keeps its memo; another request
// leaves a process that keeps a print in view alone while a free one that
// keeps none can take it.
// No request starts while one that runs alone waits or is under way.
std::size_t acquire(Pool& p, std::unique_lock<std::mutex>& held, const Request& request) {
    const std::size_t n = workers();
    // Whether a process keeps another print in view than this request's.
    const auto holding = [&](std::optional<std::size_t> i) {
        return i && p.holds_view(p.processes[*i]) && p.processes[*i].kept() != request.view;
    };
    // The free process to take before `than`: one that keeps no other print
    // in view, then the one with fewer themes.
    const auto before = [&](std::size_t i, std::optional<std::size_t> than) {
        if (!than) return true;
        if (holding(i) != holding(than)) return holding(than);
        return p.processes[i].themes() < p.processes[*than].themes();
    };
    while (true) {
        std::optional<std::size_t> mine, owner, fewest;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& process = p.processes[i];
            if (!p.busy[i] && before(i, fewest)) fewest = i;
            if (!process.running()) continue;
            if (request.view != 0 && process.kept() == request.view) mine = i;
            if (process.has_theme(request.theme) && (!owner || holding(owner))) owner = i;
        }
        if (holding(owner) && fewest && !holding(fewest)) owner.reset();
        const auto chosen = mine ? mine : owner ? owner : fewest;
        if (!p.alone && chosen && !p.busy[*chosen]) {
            p.busy[*chosen] = true;
            return *chosen;
        }
        p.freed.wait(held);
    }
}

// Takes one process for a request that runs alone: once the requests under
// way are answered, the process that keeps the print in view, else the one
// that holds the theme (or another running one, whose fonts are loaded), is
// kept and every other one is ended.
std::size_t acquire_alone(Pool& p, std::unique_lock<std::mutex>& held, const Request& request) {
    p.freed.wait(held, [&] { return !p.alone; });
    p.alone = true;
    p.freed.wait(held, [&] { return !p.any_busy(); });
    std::optional<std::size_t> mine, owner, warm;
    for (std::size_t i = 0; i < WORKERS; ++i) {
        const auto& process = p.processes[i];
        if (!process.running()) continue;
        if (request.view != 0 && process.kept() == request.view) mine = i;
        if (process.has_theme(request.theme)) owner = i;
        if (!warm) warm = i;
    }
    const std::size_t chosen = mine ? *mine : owner ? *owner : warm.value_or(0);
    for (std::size_t i = 0; i < WORKERS; ++i)
        if (i != chosen) p.processes[i].stop();
    p.busy[chosen] = true;
    return chosen;
}

// A request as it goes down the pipe: its own small parts (lengths, the
// header) and views of the fonts, files and inputs it carries, which are
// sent from where they lie rather than copied into one frame (the inputs of
// a large invoice run to hundreds of MB).
struct Frame {
    std::deque<std::string> owned;  // stable addresses for the views below
    std::vector<std::string_view> parts;

    void own(std::string text) { parts.push_back(owned.emplace_back(std::move(text))); }
    void length(std::size_t n) {
        std::string word;
        put_u32(word, n);
        own(std::move(word));
    }
    void sized(std::string_view bytes) {
        length(bytes.size());
        parts.push_back(bytes);
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto part : parts) n += part.size();
        return n;
    }
};

Frame frame(const Request& request, bool with_fonts, std::size_t crowded, bool keep) {
    nlohmann::ordered_json header;
    header["theme"] = request.theme;
    if (with_fonts) header["fonts"] = request.fonts.size();
    auto& sources = header["sources"] = nlohmann::ordered_json::array();
    for (const auto& [path, text] : request.sources) sources.push_back({path, text});
    auto& files = header["files"] = nlohmann::ordered_json::array();
    for (const auto& file : request.files) files.push_back(file.first);
    header["main"] = request.main;
    header["pdfa"] = request.pdfa;
    header["crowded"] = crowded;
    header["keep"] = keep;

    Frame out;
    std::string header_text = header.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out.length(header_text.size());
    out.own(std::move(header_text));
    if (with_fonts)
        for (const auto font : request.fonts) out.sized(font);
    for (const auto& file : request.files) out.sized(file.second);
    // The inputs travel as the last part, as they are: inside the header
    // they would be escaped here and unescaped there.
    out.sized(request.inputs);
    // The frame starts with the length of all that follows.
    std::string total;
    put_u32(total, out.size());
    out.parts.insert(out.parts.begin(), out.owned.emplace_back(std::move(total)));
    return out;
}

std::expected<Response, Failure> exchange(Process& p, const Request& request,
                                          std::chrono::milliseconds timeout, std::size_t ceiling,
                                          std::size_t crowded, bool keep) {
    if (!p.running()) {
        auto started = p.start();
        if (!started) return std::unexpected(started.error());
    }
    const bool with_fonts = !p.has_fonts();
    p.limit_ = time_limit(timeout, request.lines);
    p.lines_ = request.lines;
    p.ceiling_ = ceiling;
    const auto deadline = std::chrono::steady_clock::now() + p.limit_;
    // A process that stopped reading may have answered before it ended (a
    // missing package): its answer is read below, and without one the
    // reading says how the process ended.
    for (const auto part : frame(request, with_fonts, crowded, keep).parts)
        if (p.write_all(part, deadline) == Process::Sent::TimedOut)
            return std::unexpected(p.silent());
    // The answer is read part by part, the PDF straight into its own buffer.
    const auto unreadable = [] {
        return std::unexpected(process_failure("der Typst-Prozess antwortete unlesbar"));
    };
    std::string word, header_text;
    const auto read_u32 = [&]() -> std::expected<std::uint32_t, Failure> {
        if (auto r = p.read_exact(word, 4, deadline); !r) return std::unexpected(r.error());
        return get_u32(word, 0);
    };
    const auto size = read_u32();
    if (!size) return std::unexpected(size.error());
    if (*size < 4 || *size > MAX_RESPONSE) return unreadable();
    const auto header_size = read_u32();
    if (!header_size) return std::unexpected(header_size.error());
    if (*header_size > *size - 4) return unreadable();
    if (auto r = p.read_exact(header_text, *header_size, deadline); !r)
        return std::unexpected(r.error());
    std::size_t left = *size - 4 - *header_size;
    Response response;
    if (left >= 4) {
        const auto n = read_u32();
        if (!n) return std::unexpected(n.error());
        left -= 4;
        if (*n <= left) {
            if (auto r = p.read_exact(response.pdf, *n, deadline); !r)
                return std::unexpected(r.error());
            left -= *n;
        }
    }
    // Anything after the PDF is read and passed over.
    std::string rest;
    if (left > 0)
        if (auto r = p.read_exact(rest, left, deadline); !r) return std::unexpected(r.error());
    const auto header = nlohmann::json::parse(header_text, nullptr, false);
    if (header.is_discarded() || !header.is_object())
        return std::unexpected(process_failure("der Typst-Prozess antwortete unlesbar"));
    if (with_fonts) p.note_fonts();
    p.note_theme(request.theme);

    if (!member(header, "ok", false)) {
        const auto stage = member(header, "stage", std::string("compile"));
        const auto error = member(header, "error", std::string());
        if (stage == "package")
            return std::unexpected(process_failure(fmt::format(
                "das npm-Paket {} fehlt ({}); scripts/setup ausführen oder TOVIK_NODE_MODULES auf "
                "das node_modules-Verzeichnis setzen, das es enthält",
                PACKAGE, error)));
        // A process without a compiler (its first request failed before
        // one was made) is ended, so that the next request starts afresh.
        if (stage == "fonts")
            return std::unexpected(process_failure("der Typst-Prozess hat keine Schriften"));
        if (stage == "standard") return std::unexpected(Failure{Failure::Stage::Standard, error});
        if (stage == "export") return std::unexpected(Failure{Failure::Stage::Export, error});
        return std::unexpected(Failure{Failure::Stage::Compile, error});
    }
    response.compile_ms = member(header, "compile_ms", 0.0);
    response.export_ms = member(header, "export_ms", 0.0);
    response.memo_kept = member(header, "memo", false);
    return response;
}

}  // namespace

std::expected<Response, Failure> compile(const Request& request) {
    auto& p = pool();
    std::unique_lock held(p.lock);
    const bool alone = request.lines >= ALONE_FROM;
    const std::size_t slot = alone ? acquire_alone(p, held, request) : acquire(p, held, request);
    const auto timeout = p.timeout;
    const auto ceiling = p.ceiling;
    const auto levels = p.levels;
    const bool keep = p.in_view_for(request);
    const auto most = keep ? std::max(levels.most, levels.held) : levels.most;
    held.unlock();
    auto& process = p.processes[slot];
    // The memo is dropped before the export past the warm level even for a
    // print in view (see `WarmLevels::held`).
    auto response = exchange(process, request, timeout, ceiling, levels.most, keep);
    // A process failure leaves the process in no known state: end it, so
    // that the next request starts afresh.
    if (!response && (response.error().stage == Failure::Stage::Process ||
                      response.error().stage == Failure::Stage::Memory))
        process.stop();
    // A process that grew past the warm level (a print of hundreds of pages)
    // gives its memory back by ending, so that it is not added to the next
    // request's; below it the process stays warm with the engine's memo of
    // this print, and the next print of that invoice reuses it. Idle, it
    // rests (see `reap`). A print in view may hold up to the held level; it
    // keeps its process while its memo is there.
    else if (process.resident() > most)
        process.stop();
    held.lock();
    if (process.running())
        process.note_kept(keep && response && response->memo_kept ? request.view : 0);
    p.busy[slot] = false;
    p.idle_since[slot] = std::chrono::steady_clock::now();
    if (alone) p.alone = false;
    held.unlock();
    p.freed.notify_all();
    return response;
}

std::chrono::milliseconds time_limit(std::chrono::milliseconds base, std::size_t lines) {
    // Saturates rather than wraps for absurd counts.
    const auto most = std::chrono::milliseconds::max() - base;
    const auto extra = lines > static_cast<std::size_t>(most / PER_LINE)
                           ? most
                           : PER_LINE * static_cast<std::int64_t>(lines);
    return base + extra;
}

void set_timeout(std::chrono::milliseconds timeout) {
    auto& p = pool();
    std::lock_guard guard(p.lock);
    p.timeout = timeout;
}

void set_rest_after(std::chrono::seconds idle) {
    auto& p = pool();
    std::lock_guard guard(p.lock);
    p.rest_after = idle;
}

std::size_t running_processes() {
    auto& p = pool();
    std::lock_guard guard(p.lock);
    return p.running();
}

void set_warm_levels(WarmLevels levels) {
    auto& p = pool();
    std::lock_guard guard(p.lock);
    p.levels = levels;
}

std::uint64_t hold(const std::string& theme) {
    auto& p = pool();
    std::lock_guard guard(p.lock);
    const auto view = p.next_view++;
    p.in_view.emplace(view, theme);
    return view;
}

void release(std::uint64_t view) {
    auto& p = pool();
    std::lock_guard guard(p.lock);
    // The process that kept the print rests from now on as any other (`reap`).
    p.in_view.erase(view);
}

void set_memory_ceiling(std::size_t bytes) {
    auto& p = pool();
    std::lock_guard guard(p.lock);
    p.ceiling = bytes;
}

// Every layout takes well over this much for each position in the engine: a
// print of 2,650 positions takes some 0.35 MB a position in each layout tried.
constexpr std::size_t LEAST_PER_POSITION = 100 << 10;

std::optional<Failure> beyond_ceiling(std::size_t positions) {
    auto& p = pool();
    std::size_t ceiling = 0;
    {
        std::lock_guard guard(p.lock);
        ceiling = p.ceiling;
    }
    const auto most = ceiling / LEAST_PER_POSITION;
    if (ceiling == 0 || positions <= most) return std::nullopt;
    return Failure{Failure::Stage::Memory,
                   fmt::format("Print refused: the invoice has {} positions, and typesetting it "
                               "would take more than the {} MB of memory the typesetting process "
                               "may use; invoices of up to {} positions are printed",
                               failure::grouped(positions), failure::grouped(ceiling >> 20),
                               failure::grouped(most))};
}

void shutdown() {
    auto& p = pool();
    std::unique_lock held(p.lock);
    // Requests under way finish first.
    p.freed.wait(held, [&] { return !p.any_busy(); });
    for (auto& process : p.processes) process.stop();
}

}  // namespace morvelpdf_pdf::typesetter
