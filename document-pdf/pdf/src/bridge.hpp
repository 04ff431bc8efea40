#pragma once

// The Typst engine behind the print library: Node processes of our own that
// run the engine's package, started on the first print and kept warm. Each
// process takes one request at a time and has one compiler for all themes,
// given the font set with its first request;
// requests for different themes from several threads at once go to several
// processes (up to one per core, at most four). A failed request ends its
// process so that the next one starts afresh.

#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <morvelpdf_pdf/marks.hpp>

namespace morvelpdf_pdf::bridge {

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
    std::vector<marks::Placed> marks;  // as the layout recorded them, pages from 0
    double compile_ms = 0;
    double export_ms = 0;
};

// Why a request failed: the stage and the engine's or the process's text.
struct Failure {
    enum class Stage : std::uint8_t { Process, Compile, Standard, Export };
    Stage stage = Stage::Process;
    std::string message;
};

// Sends a request to a free bridge process, waiting for one while all are busy.
std::expected<Response, Failure> compile(const Request& request);

// How long the bridge waits for an answer before it gives up: the base limit
// (30 s unless set) and 60 ms more for every position of the invoice, so that
// a long invoice has the time its length needs and a hung engine still ends.
void set_timeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds time_limit(std::chrono::milliseconds base, std::size_t lines);
// Ends the bridge processes, once the requests under way are answered (the
// next request starts a new one).
void shutdown();

}  // namespace morvelpdf_pdf::bridge
