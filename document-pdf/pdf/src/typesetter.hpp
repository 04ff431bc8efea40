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
// earlier ones and keeps that of the last ones, so that the next print of
// the same invoice is laid out again from it (a print in view keeps it
// across quiet spells too, see `hold`); one that finishes a request
// above its warm level ends (a print of hundreds of pages, whose memory would
// stay beside the next request's). A quiet process drops the memo and gives
// its pages back; one still above its rest level a few seconds later ends,
// as does an idle second process, and the last one after a minute without
// work. The processes together are held under a ceiling while they work. Lifetime: a process ends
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
    // The print in view it is typeset for (a number `hold` gave), 0 for none.
    std::uint64_t view = 0;
};

struct Response {
    std::vector<std::uint8_t> pdf;
    double compile_ms = 0;
    double export_ms = 0;
    // Whether the engine's memo of the print outlasted its export (it is
    // dropped before the export of a print past the warm level).
    bool memo_kept = false;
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
// The memory levels of a process (see above): `rest`, what an idle one may
// keep; `most`, what one may hold after a request and stay warm. Past `most`
// the engine's memo is dropped before the export, which then reuses its
// memory, since the process ends after the request anyway.
struct WarmLevels {
    std::size_t rest = std::size_t{300} << 20;
    // Above a warm print of a thousand positions (some 510 MB), below the
    // 250-page print's (some 900 MB), whose process would add its memory to
    // the previews' after it.
    std::size_t most = std::size_t{640} << 20;
    // `most` for the process of a print in view (see `hold`): it is not
    // ended right after a print of 3,000 positions (some 1 GB at its peak),
    // and gives its memory back when it falls quiet. The memo is still
    // dropped before the export past `most` (kept through the export of 250
    // pages it would take the process past 1 GB), so such a print holds
    // nothing after it: its process rests as any other.
    std::size_t held = std::size_t{1400} << 20;
};
void set_warm_levels(WarmLevels levels);
// A print in view: `hold` gives a number for it (never 0), which its
// requests carry (`Request::view`) until `release`. The process that typesets
// such a request for the held theme keeps it: it keeps the engine's memo of
// the print across quiet spells, so that the print after an edit and a pause
// is laid out again from what did not change, and it stays warm up to the
// `held` level; it is not ended for being idle a few seconds or above the
// rest level, but after `rest_after` without work, as the last process is.
// Only the process whose last request was for the print is held, and only
// while that print's memo is there: a print whose memo was dropped before its
// export (past the warm level) holds nothing, so that its process rests at
// what it needs, as any other. Once released, the process rests as any
// other: above the rest level it ends after a few idle seconds.
std::uint64_t hold(const std::string& theme);
void release(std::uint64_t view);
// How many typesetting processes are running.
std::size_t running_processes();
// Ends the typesetting processes, once the requests under way are answered
// (the next request starts a new one).
void shutdown();

}  // namespace morvelpdf_pdf::typesetter
