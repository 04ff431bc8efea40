// An agent's first two calls on an invoice through the tool dispatch —
// open_document from text, then validate_document — beside the anchor of
// validating the same bytes alone with the same per-thread validator.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <tovik_examples/examples.hpp>
#include <tovik_formats.hpp>
#include <tovik_mcp/http.hpp>
#include <tovik_pdf_attach/oversized.hpp>
#include <tovik_validation_verify/verify.hpp>

#include "check.hpp"
#include "mcp.hpp"
#include "request.hpp"
#include "tools/read.hpp"
#include "tools/tools.hpp"

namespace {

// The published sample, read once before any timing; the embedded UBL
// example when the artefacts are not at hand.
std::string example1() {
    std::ifstream in(std::filesystem::path(TOVIK_ARTEFACTS_DIR) /
                         "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!text.str().empty()) return text.str();
    for (const auto& example : tovik_examples::examples())
        if (example.format == "en16931-ubl") return std::string(example.xml);
    return {};
}

void open_and_validate(benchmark::State& state) {
    const auto xml = example1();
    tovik_mcp::session::Session session{{}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
    for (auto _ : state) {
        auto opened = tovik_mcp::tools::call(session, "open_document",
                                             tovik_mcp::tools::Json{{"xml", xml}, {"name", "b"}});
        auto checked = tovik_mcp::tools::call(session, "validate_document",
                                              tovik_mcp::tools::Json{{"document", "b"}});
        if (!opened || !checked) state.SkipWithError("a call was refused");
        benchmark::DoNotOptimize(checked);
        session.documents.clear();
    }
}
BENCHMARK(open_and_validate)->Unit(benchmark::kMillisecond);

void validate_bytes_alone(benchmark::State& state) {
    const auto xml = example1();
    for (auto _ : state) {
        auto report = tovik_mcp::check::with_engine(xml);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(validate_bytes_alone)->Unit(benchmark::kMillisecond);

// An invoice of `count` lines: the sample's first line again and again.
std::string repeated_lines(std::size_t count) {
    const auto xml = example1();
    const std::string_view close = "</cac:InvoiceLine>";
    const auto begin = xml.find("<cac:InvoiceLine>");
    const auto end = xml.find(close) + close.size();
    const auto line = xml.substr(begin, end - begin);
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) lines += line;
    return xml.substr(0, begin) + lines + xml.substr(end);
}

// Paging read_field through a term of 6,000 lines, a page a call, beside the
// anchor of reading the same text into an invoice once: a page after the
// first reads nothing again.
void read_field_pages(benchmark::State& state) {
    tovik_mcp::session::Session session{{}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
    const auto xml = repeated_lines(6'000);
    if (!tovik_mcp::tools::call(session, "open_document",
                                tovik_mcp::tools::Json{{"xml", xml}, {"name", "b"}}))
        state.SkipWithError("the open was refused");
    std::size_t from = 1;
    for (auto _ : state) {
        auto page = tovik_mcp::tools::call(
            session, "read_field",
            tovik_mcp::tools::Json{{"document", "b"}, {"term", "BT-126"}, {"from", from}});
        if (!page) state.SkipWithError("the page was refused");
        benchmark::DoNotOptimize(page);
        from = from % 5'800 + 200;
    }
}
BENCHMARK(read_field_pages)->Unit(benchmark::kMillisecond);

void read_the_text_once(benchmark::State& state) {
    const auto xml = repeated_lines(6'000);
    for (auto _ : state) {
        auto read = tovik_formats::read(xml);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(read_the_text_once)->Unit(benchmark::kMillisecond);

// A page of read_field as the server sends it (the call, the bound of an
// answer, the message text), beside the anchor of the same call through the
// dispatch alone: what bounding and serialising the answer costs.
struct Paged {
    tovik_mcp::server::Server server =
        tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::unrestricted(), nullptr);
    tovik_mcp::tools::Json page{{"document", "b"}, {"term", "BT-126"}, {"from", 1}};
    Paged() {
        (void)tovik_mcp::tools::call(
            tovik_mcp::server::session_of(server), "open_document",
            tovik_mcp::tools::Json{{"xml", repeated_lines(2'000)}, {"name", "b"}});
    }
};

void read_field_page_sent(benchmark::State& state) {
    static Paged paged;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto sent = tovik_mcp::server::call_tool(paged.server, "read_field", paged.page, 1);
        bytes = sent.size();
        benchmark::DoNotOptimize(sent);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(read_field_page_sent)->Unit(benchmark::kMillisecond);

void read_field_page_dispatched(benchmark::State& state) {
    static Paged paged;
    for (auto _ : state) {
        auto page = tovik_mcp::tools::call(tovik_mcp::server::session_of(paged.server),
                                           "read_field", paged.page);
        if (!page) state.SkipWithError("the page was refused");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(read_field_page_dispatched)->Unit(benchmark::kMillisecond);

// A call of a tool that does little, through the dispatch, beside its handler
// called directly: what finding the tool and checking its arguments costs.
const tovik_mcp::tools::Json TERM = {{"term", "BT-1"}};

void term_info_call(benchmark::State& state) {
    tovik_mcp::session::Session session{{}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
    for (auto _ : state) {
        auto answer = tovik_mcp::tools::call(session, "term_info", TERM);
        if (!answer) state.SkipWithError("the call was refused");
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(term_info_call)->Unit(benchmark::kMicrosecond);

void term_info_handler_alone(benchmark::State& state) {
    tovik_mcp::session::Session session{{}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
    for (auto _ : state) {
        auto answer = tovik_mcp::tools::read::term_info(session, TERM);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(term_info_handler_alone)->Unit(benchmark::kMicrosecond);

// Reading a request whose arguments hold many keys: the time per key should
// stay flat from 10,000 to 100,000 keys.
void parse_many_keys(benchmark::State& state) {
    const auto keys = static_cast<std::size_t>(state.range(0));
    std::string body = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"arguments":{)";
    for (std::size_t i = 0; i < keys; ++i) body += fmt::format("{}\"k{}\":{}", i ? "," : "", i, i);
    body += "}}}";
    for (auto _ : state) benchmark::DoNotOptimize(tovik_mcp::request::parse(body));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(parse_many_keys)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// list_files over a folder of ten PDFs of about 1 MB, each carrying an
// attachment that inflates to 1 GiB, beside the same folder of ten invoices
// as XML: the time per file, which the bounds of the attachment reader and of
// what is identified keep far below a second.
struct Folder {
    std::filesystem::path path;
    explicit Folder(const std::string& name, const std::string& bytes) {
        path = std::filesystem::temp_directory_path() /
               fmt::format("tovik-mcp-bench-{}-{}", name, ::getpid());
        std::filesystem::create_directories(path);
        for (int i = 0; i < 10; ++i)
            std::ofstream(path / fmt::format("{}-{}", i, name), std::ios::binary) << bytes;
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

void list_files_of(benchmark::State& state, const Folder& folder) {
    tovik_mcp::session::Session session{{}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
    const tovik_mcp::tools::Json arguments{{"path", folder.path.string()}};
    for (auto _ : state) {
        auto answer = tovik_mcp::tools::call(session, "list_files", arguments);
        if (!answer) state.SkipWithError("the call was refused");
        benchmark::DoNotOptimize(answer);
    }
    state.counters["per_file"] = benchmark::Counter(
        10, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void list_files_of_inflating_pdfs(benchmark::State& state) {
    static const Folder folder(
        "inflating.pdf", tovik_pdf_attach::testing::oversized_hybrid(std::size_t{1} << 30, true));
    list_files_of(state, folder);
}
BENCHMARK(list_files_of_inflating_pdfs)->Unit(benchmark::kMillisecond);

// The same with attachments of 60 MiB, within the invoice size.
void list_files_of_pdfs_with_large_invoices(benchmark::State& state) {
    static const Folder folder(
        "large.pdf", tovik_pdf_attach::testing::oversized_hybrid(std::size_t{60} << 20, true));
    list_files_of(state, folder);
}
BENCHMARK(list_files_of_pdfs_with_large_invoices)->Unit(benchmark::kMillisecond);

void list_files_of_xml_invoices(benchmark::State& state) {
    static const Folder folder("invoice.xml", example1());
    list_files_of(state, folder);
}
BENCHMARK(list_files_of_xml_invoices)->Unit(benchmark::kMillisecond);

// The size of each tool's answer on an invoice of many lines (each without an
// item name, so that every line brings a finding): counters in bytes, text
// and data together, beside the invoice's own size. They stay flat as the
// lines grow.
std::string many_lines(std::size_t count) {
    std::string xml;
    for (const auto& example : tovik_examples::examples())
        if (example.format == "en16931-ubl") xml = std::string(example.xml);
    const auto begin = xml.find("<cac:InvoiceLine>");
    const auto end = xml.find("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
    auto line = xml.substr(begin, end - begin);
    const std::string name = "<cbc:Name>IExpress licentiekosten</cbc:Name>";
    line.erase(line.find(name), name.size());
    const std::string id = "<cbc:ID>1</cbc:ID>";
    const auto at = line.find(id);
    std::string lines;
    for (std::size_t i = 1; i <= count; ++i)
        lines += line.substr(0, at) + fmt::format("<cbc:ID>{}</cbc:ID>", i) +
                 line.substr(at + id.size());
    return xml.substr(0, begin) + lines + xml.substr(end);
}

void answer_sizes(benchmark::State& state) {
    using tovik_mcp::tools::Json;
    const auto xml = many_lines(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::pair<std::string, Json>> calls = {
        {"describe_document", Json::object()},
        {"validate_document", Json{{"pdfa", false}}},
        {"list_fixes", Json::object()},
        {"read_field", Json{{"term", "BT-126"}}},
        {"explain_amount", Json{{"term", "BT-106"}}},
    };
    auto size_of = [](const tovik_mcp::tools::Answer& answer) {
        if (!answer) return answer.error().size();
        return answer->text.size() + (answer->structured ? answer->structured->dump().size() : 0);
    };
    for (auto _ : state) {
        tovik_mcp::session::Session session{
            {}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
        auto opened =
            tovik_mcp::tools::call(session, "open_document", Json{{"xml", xml}, {"name", "b"}});
        state.counters["open_document"] = static_cast<double>(size_of(opened));
        for (const auto& [tool, arguments] : calls) {
            auto given = arguments;
            given["document"] = "b";
            state.counters[tool] =
                static_cast<double>(size_of(tovik_mcp::tools::call(session, tool, given)));
        }
    }
    state.counters["invoice"] = static_cast<double>(xml.size());
}
BENCHMARK(answer_sizes)->Arg(2'000)->Arg(200'000)->Iterations(1)->Unit(benchmark::kSecond);

// Listing the open documents again while none of them changed, beside the
// anchor of reading the same invoice once: the list is made from what was
// read of each text before, so it costs a small part of one reading.
void list_documents_again(benchmark::State& state) {
    using tovik_mcp::tools::Json;
    tovik_mcp::session::Session session{{}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
    (void)tovik_mcp::tools::call(session, "open_document",
                                 Json{{"xml", many_lines(20'000)}, {"name", "big"}});
    // The first listing reads the text; the timed ones find it read.
    (void)tovik_mcp::tools::call(session, "list_documents", Json::object());
    for (auto _ : state)
        benchmark::DoNotOptimize(tovik_mcp::tools::call(session, "list_documents", Json::object()));
}
BENCHMARK(list_documents_again)->Unit(benchmark::kMillisecond);

// Listing the documents an agent has just opened, as the server answers the
// call (the session's copy and the message text included), with 1 document
// open, the anchor, and with 100 and 400. What the list says of each text is
// taken from the reading its opening made, so each further document adds the
// cost of its line in the list, not of reading its invoice again.
void list_documents_just_opened(benchmark::State& state) {
    using tovik_mcp::tools::Json;
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto xml = example1();
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<tovik_mcp::server::Server> server;
        server.emplace(
            tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::unrestricted(), nullptr));
        for (std::size_t i = 0; i < count; ++i)
            (void)tovik_mcp::server::call_tool(*server, "open_document", Json{{"xml", xml}}, i);
        if (tovik_mcp::server::session_of(*server).documents.size() != count)
            state.SkipWithError("an open was refused");
        state.ResumeTiming();
        auto sent = tovik_mcp::server::call_tool(*server, "list_documents", Json::object(), 0);
        bytes = sent.size();
        benchmark::DoNotOptimize(sent);
        state.PauseTiming();
        server.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(list_documents_just_opened)
    ->Arg(1)
    ->Arg(100)
    ->Arg(400)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void read_the_invoice_once(benchmark::State& state) {
    const auto xml = many_lines(20'000);
    for (auto _ : state) benchmark::DoNotOptimize(tovik_formats::read(xml));
}
BENCHMARK(read_the_invoice_once)->Unit(benchmark::kMillisecond);

// The peak of resident memory while open_document reads a file and while
// validate_document checks it, as multiples of the file: 0 lines is the
// published sample, the anchor. Each case runs in a child of its own, so that
// one case's peak is not another's. 62,000 lines make a file of 56 MB.
std::size_t peak_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6));
    return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The bench file of `count` lines (the published sample for 0) and its size.
std::filesystem::path peak_file(std::size_t count, std::size_t& bytes) {
    const auto path = std::filesystem::temp_directory_path() /
                      fmt::format("tovik-mcp-bench-peak-{}-{}.xml", count, ::getpid());
    const auto xml = count == 0 ? example1() : many_lines(count);
    bytes = xml.size();
    std::ofstream(path, std::ios::binary) << xml;
    return path;
}

// What `measure` gives when run in a child of its own, so that its peak is
// not another case's; nothing when the child failed.
template <class Figures, class Measure>
std::optional<Figures> in_a_child(Measure measure) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        const std::optional<Figures> measured = measure();
        const Figures sent = measured.value_or(Figures{});
        if (measured) [[maybe_unused]]
            auto written = ::write(pipe_ends[1], &sent, sizeof sent);
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    Figures figures{};
    const bool got = ::read(pipe_ends[0], &figures, sizeof figures) == sizeof figures;
    ::close(pipe_ends[0]);
    ::waitpid(child, nullptr, 0);
    if (!got) return std::nullopt;
    return figures;
}

void open_and_validate_peaks(benchmark::State& state) {
    using tovik_mcp::tools::Json;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::size_t bytes = 0;
    const auto path = peak_file(count, bytes);
    struct Peaks {
        double before = 0, open = 0, validate = 0;
    } peaks;
    for (auto _ : state) {
        auto measured = in_a_child<Peaks>([&]() -> std::optional<Peaks> {
            Peaks out;
            tovik_mcp::session::Session session{
                {}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
            reset_peak();
            out.before = static_cast<double>(peak_kib());
            auto opened = tovik_mcp::tools::call(session, "open_document",
                                                 Json{{"path", path.string()}, {"name", "b"}});
            out.open = static_cast<double>(peak_kib());
            reset_peak();
            auto checked = tovik_mcp::tools::call(session, "validate_document",
                                                  Json{{"document", "b"}, {"pdfa", false}});
            out.validate = static_cast<double>(peak_kib());
            if (!opened || !checked) return std::nullopt;
            return out;
        });
        if (!measured) state.SkipWithError("the child failed");
        peaks = measured.value_or(Peaks{});
    }
    std::filesystem::remove(path);
    const auto mib = [](double kib) { return kib / 1024; };
    state.counters["file_MiB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["open_peak_MiB"] = mib(peaks.open);
    state.counters["validate_peak_MiB"] = mib(peaks.validate);
    // Above what the process held before the call, per byte of the file.
    state.counters["open_x_file"] = (peaks.open - peaks.before) * 1024 / static_cast<double>(bytes);
    state.counters["validate_x_file"] =
        (peaks.validate - peaks.before) * 1024 / static_cast<double>(bytes);
}
BENCHMARK(open_and_validate_peaks)
    ->Arg(0)
    ->Arg(20'000)
    ->Arg(62'000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// What the allocator has handed out and not had back, blocks of their own
// mapping included.
double allocated_bytes() {
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The first page of read_field on a term of every line — the one that
// collects the term's instances — beside the peak of open_document on the
// same file, as multiples of the file, with its time; and what stays
// allocated once the document is closed (MiB beside what was before the
// open, the validation front's kept texts included). 0 lines is the
// published sample, the anchor; each case runs in a child of its own.
void read_field_first_page_peak(benchmark::State& state) {
    using tovik_mcp::tools::Json;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::size_t bytes = 0;
    const auto path = peak_file(count, bytes);
    struct Figures {
        double before = 0, open = 0, page = 0, page_ms = 0, allocated = 0, closed = 0;
    } figures;
    for (auto _ : state) {
        auto measured = in_a_child<Figures>([&]() -> std::optional<Figures> {
            // Checked against the validation front, as in the server.
            tovik_validation_verify::install();
            Figures out;
            tovik_mcp::session::Session session{
                {}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
            out.allocated = allocated_bytes();
            reset_peak();
            out.before = static_cast<double>(peak_kib());
            auto opened = tovik_mcp::tools::call(session, "open_document",
                                                 Json{{"path", path.string()}, {"name", "b"}});
            out.open = static_cast<double>(peak_kib());
            reset_peak();
            const auto began = std::chrono::steady_clock::now();
            auto page = tovik_mcp::tools::call(
                session, "read_field", Json{{"document", "b"}, {"term", "BT-126"}, {"from", 1}});
            out.page_ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                    .count();
            out.page = static_cast<double>(peak_kib());
            auto closed = tovik_mcp::tools::call(session, "close_document",
                                                 Json{{"document", "b"}, {"force", true}});
            out.closed = allocated_bytes();
            if (!opened || !page || !closed) return std::nullopt;
            return out;
        });
        if (!measured) state.SkipWithError("the child failed");
        figures = measured.value_or(Figures{});
    }
    std::filesystem::remove(path);
    const auto per_file = [&](double kib) {
        return (kib - figures.before) * 1024 / static_cast<double>(bytes);
    };
    state.counters["file_MiB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["open_x_file"] = per_file(figures.open);
    state.counters["page_peak_MiB"] = figures.page / 1024;
    state.counters["page_x_file"] = per_file(figures.page);
    state.counters["page_ms"] = figures.page_ms;
    state.counters["kept_after_close_MiB"] = (figures.closed - figures.allocated) / (1 << 20);
}
BENCHMARK(read_field_first_page_peak)
    ->Arg(0)
    ->Arg(20'000)
    ->Arg(62'000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// A ping sent while a long call runs on another connection, beside the
// anchor of a ping to an idle server: it should take as long, not wait for
// the long call (a validation of an invoice of 20,000 lines).
namespace asio = boost::asio;
namespace bhttp = boost::beast::http;

std::string post_to(std::uint16_t port, const std::string& session, const std::string& body) {
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::address_v4::loopback(), port});
    bhttp::request<bhttp::string_body> request{bhttp::verb::post, "/mcp", 11};
    request.set(bhttp::field::host, fmt::format("127.0.0.1:{}", port));
    request.set(bhttp::field::content_type, "application/json");
    request.set(bhttp::field::accept, "application/json, text/event-stream");
    if (!session.empty()) request.set("Mcp-Session-Id", session);
    request.body() = body;
    request.prepare_payload();
    bhttp::write(socket, request);
    boost::beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> response;
    bhttp::read(socket, buffer, response);
    return session.empty() ? std::string(response["Mcp-Session-Id"]) : response.body();
}

// A server on a free port with an invoice of `lines` lines open as "big",
// and a session of a client on it; stopped when it goes.
struct Served {
    tovik_mcp::http::Listener listener;
    tovik_mcp::server::Server server;
    std::thread serving;
    std::uint16_t port;
    std::string session;

    explicit Served(std::size_t lines)
        : listener(*tovik_mcp::http::bind(0)),
          server(
              tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::unrestricted(), nullptr)) {
        (void)tovik_mcp::tools::call(
            tovik_mcp::server::session_of(server), "open_document",
            tovik_mcp::tools::Json{{"xml", many_lines(lines)}, {"name", "big"}});
        serving = std::thread([this] { (void)tovik_mcp::http::serve(listener, server); });
        port = listener.port();
        session = post_to(
            port, "",
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)"
            R"("2025-11-25","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");
    }
    ~Served() {
        listener.stop();
        serving.join();
    }
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;
};

void ping_beside(benchmark::State& state, bool beside_a_long_call) {
    Served served(20'000);
    const auto port = served.port;
    const auto& session = served.session;
    const std::string ping = R"({"jsonrpc":"2.0","id":3,"method":"ping"})";
    const std::string long_call =
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"validate_document",)"
        R"("arguments":{"document":"big","pdfa":false}}})";
    double long_ms = 0;
    for (auto _ : state) {
        std::thread other;
        auto began = std::chrono::steady_clock::now();
        if (beside_a_long_call) {
            other = std::thread([&] {
                post_to(port, session, long_call);
                long_ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - began)
                              .count();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(post_to(port, session, ping));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (other.joinable()) other.join();
    }
    if (beside_a_long_call) state.counters["long_call_ms"] = long_ms;
}
BENCHMARK_CAPTURE(ping_beside, idle_server, false)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ping_beside, a_long_call, true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

std::size_t resident_bytes() {
    std::ifstream in("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Paging read_field through an invoice of 9,000 lines over HTTP, five pages
// one after the other: what the server holds after the fifth page beside what
// it held after the first, and after closing the document (counters in MB).
// The calls' trees are given back between calls, so the two stay close, and
// so is the document's once it is closed.
void read_field_paging_resident(benchmark::State& state) {
    Served served(9'000);
    const auto port = served.port;
    const auto& session = served.session;
    std::vector<double> after;
    for (auto _ : state) {
        for (int page = 0; page < 5; ++page) {
            const auto answer =
                post_to(port, session,
                        fmt::format(R"({{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{{)"
                                    R"("name":"read_field","arguments":{{"document":"big",)"
                                    R"("term":"BT-126","from":{}}}}}}})",
                                    1 + page * 200));
            if (answer.find("\"isError\":false") == std::string::npos)
                state.SkipWithError("a page was refused");
            after.push_back(static_cast<double>(resident_bytes()) / 1e6);
        }
    }
    state.counters["first_MB"] = after.front();
    state.counters["fifth_MB"] = after.back();
    (void)post_to(port, session,
                  R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{)"
                  R"("name":"close_document","arguments":{"document":"big","force":true}}})");
    state.counters["closed_MB"] = static_cast<double>(resident_bytes()) / 1e6;
}
BENCHMARK(read_field_paging_resident)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
