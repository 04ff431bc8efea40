#pragma once

// The Typst engine behind the print library: Node processes of our own that
// run the engine's package, started on the first print and kept warm. Each
// process takes one request at a time and has one compiler for all themes,
// given the font set with its first request;
// requests for different themes from several threads at once go to several
// processes (up to one per core, at most two). A print of a thousand
// positions and more runs alone: the other processes end first, and the
// requests that come meanwhile wait for it. A failed request ends its
// process so that the next one starts afresh.
//
// Memory: after each request a process drops what the engine memoized for
// earlier ones; one that finishes a request above its rest level ends (the
// allocator would keep the pages), an idle second process ends after a few
// seconds and the last one after a minute without work, and the processes
// together are held under a ceiling while they work. Lifetime: a process ends
// with this program however it ends (see launch.hpp), and also when its
// lifeline pipe reaches its end.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvelpdf_pdf::typesetter {

struct Request {
    std::string theme;  // a theme stays with the process that first typeset it
    std::span<const std::string_view> fonts;  // the engine's font set, the same in every request
    std::vector<std::pair<std::string_view, std::string_view>> sources;  // (path, text)
    std::vector<std::pair<std::string, std::string_view>> files;         // (path, bytes)
    std::string main;                                                    // path of the main source
    std::string inputs;  // the layout inputs as one JSON text
    bool pdfa = true;
    std::size_t lines = 0;  // positions of the invoice: the time limit grows with them
};

struct Response {
    std::vector<std::uint8_t> pdf;
    double compile_ms = 0;
    double export_ms = 0;
};

// Why a request failed: the stage and the engine's or the process's text.
struct Failure {
    // Memory: the process passed its memory ceiling (or ran out of memory)
    // and was ended; the message says so in words for the user.
    enum class Stage : std::uint8_t { Process, Compile, Standard, Export, Memory };
    Stage stage = Stage::Process;
    std::string message;
};

// Sends a request to a free typesetting process, waiting for one while all
// are busy.
std::expected<Response, Failure> compile(const Request& request);

// How long a request waits for the typesetting process's answer before it
// gives up: the base limit (30 s unless set) and 60 ms more for every
// position of the invoice, so that a long invoice has the time its length
// needs and a hung engine still ends.
void set_timeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds time_limit(std::chrono::milliseconds base, std::size_t lines);
// The most memory the processes may hold together while one typesets: past
// it the process that holds the most is ended and its request refused with
// a notice (`Failure::Stage::Memory`). 0 sets no ceiling.
// Unless set, 2 GB: a print of 250 pages takes some 1.05 GB in the engine.
inline constexpr std::size_t DEFAULT_MEMORY_CEILING = std::size_t{2048} << 20;
void set_memory_ceiling(std::size_t bytes);
// The refusal of a print of so many positions that its typesetting would pass
// the ceiling in every layout, said before anything is read for it; none
// for a print that may fit.
std::optional<Failure> beyond_ceiling(std::size_t positions);
// How long the last process stays warm without work (60 s unless set): at
// rest no process keeps the engine and its fonts (some 150 MB); the next
// request starts one again, which costs about a third of a second.
inline constexpr std::chrono::seconds DEFAULT_REST_AFTER{60};
void set_rest_after(std::chrono::seconds idle);
// How many typesetting processes are running.
std::size_t running_processes();
// Ends the typesetting processes, once the requests under way are answered
// (the next request starts a new one).
void shutdown();

}  // namespace morvelpdf_pdf::typesetter
