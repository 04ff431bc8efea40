// The engine beside Saxon-HE running the published XSLT rendering of the same
// CEN rules, both measured in the same go. Saxon's figures are its own
// warm average (-repeat) and the peak resident memory of its process.
//
// Instructions per validation (the figure that holds on a loaded machine):
//   valgrind --tool=callgrind --toggle-collect='schematron::Schematron::validate_str(*'
//     ./schematron_engine_bench --benchmark_filter=BM_Engine_CenUbl_Example1
// counts only inside validate_str; the total divided by its number of calls
// (the calls= lines of the output) is the figure. The first call of a process
// is the cold one (rule candidates by name, code lists): a second run with
// --benchmark_min_time=0 (one call) gives it, and the difference of the two
// totals over the difference of the calls the warm figure.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "../tests/rule_sets.hpp"

namespace {

using namespace schematron_test;
namespace fs = std::filesystem;

const fs::path EXAMPLE1 = artefacts() / "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml";
const fs::path CII_SAMPLE = artefacts() / "samples/cen-en16931/cii/examples/CII_example1.xml";
const fs::path CEN_UBL_XSLT = artefacts() / "oracle/cen-xslt/ubl/xslt/EN16931-UBL-validation.xslt";
constexpr const char* SAXON_JAR = "/usr/share/java/Saxon-HE.jar";

const schematron::Schematron& rule_set(std::size_t i) {
    static std::vector<std::unique_ptr<schematron::Schematron>> sets(std::size(RULE_SETS));
    if (!sets[i]) sets[i] = std::make_unique<schematron::Schematron>(*load_rule_set(RULE_SETS[i]));
    return *sets[i];
}
const schematron::Schematron& cen_ubl() { return rule_set(0); }
const schematron::Schematron& facturx_extended() { return rule_set(12); }

// ubl-tc434-example1.xml with its invoice lines repeated up to about 10 MB.
const fs::path& big_invoice() {
    static const fs::path path = [] {
        const std::string text = read_file(EXAMPLE1);
        const auto first = text.find("<cac:InvoiceLine>");
        const auto last =
            text.rfind("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
        const std::string lines = text.substr(first, last - first);
        std::string out = text.substr(0, last);
        while (out.size() < 10'000'000) out += lines;
        out += text.substr(last);
        // Written under a name of this process and renamed into place, so
        // benchmarks running side by side never read a half-written file.
        const fs::path p = fs::temp_directory_path() / "schematron-bench-10mb.xml";
        const fs::path part = p.string() + "." + std::to_string(getpid());
        std::ofstream(part, std::ios::binary) << out;
        fs::rename(part, p);
        return p;
    }();
    return path;
}

// Peak resident memory in MB of running `body` in a child process.
template <typename F>
double child_peak_mb(F body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss / 1024.0;
}

struct SaxonRun {
    double avg_ms = -1;
    double peak_mb = -1;
};

// Saxon-HE repeating the transformation in one JVM; its warm average and the
// JVM's peak resident memory.
SaxonRun saxon(const fs::path& source, int repeat) {
    SaxonRun run;
    const fs::path log =
        fs::temp_directory_path() / ("schematron-bench-saxon-" + std::to_string(getpid()) + ".log");
    // The anchor's one command: Saxon-HE runs the published XSLT rendering of the CEN UBL rules
    // on the source; -repeat:N runs the transformation N times in one JVM and -t reports the
    // average time of the warm runs, which is the figure taken; the report goes to /dev/null.
    const std::string command = "java -jar " + std::string(SAXON_JAR) +
                                " -t -repeat:" + std::to_string(repeat) + " -s:'" +
                                source.string() + "' -xsl:'" + CEN_UBL_XSLT.string() +
                                "' -o:/dev/null > '" + log.string() + "' 2>&1";
    run.peak_mb = child_peak_mb([&] { std::exit(std::system(command.c_str())); });
    const std::string out = read_file(log);
    fs::remove(log);
    std::smatch m;
    if (std::regex_search(
            out, m,
            std::regex(
                R"(Average execution time over last \d+ runs: (?:[\d.]+s \()?([\d.]+)ms)"))) {
        run.avg_ms = std::stod(m[1]);
    } else if (std::regex_search(out, m,
                                 std::regex(R"(Execution time: (?:[\d.]+s \()?([\d.]+)ms)"))) {
        run.avg_ms = std::stod(m[1]);
    }
    return run;
}

bool have_java() {
    return fs::exists(SAXON_JAR) && std::system("command -v java > /dev/null 2>&1") == 0;
}

void BM_Engine_CenUbl_Example1(benchmark::State& state) {
    const auto& s = cen_ubl();
    const std::string text = read_file(EXAMPLE1);
    for (auto _ : state) benchmark::DoNotOptimize(s.validate_str(text));
}
BENCHMARK(BM_Engine_CenUbl_Example1)->Unit(benchmark::kMillisecond);

void BM_SaxonHE_CenUbl_Example1(benchmark::State& state) {
    if (!have_java()) return state.SkipWithError("java or Saxon-HE not installed");
    for (auto _ : state) {
        const SaxonRun run = saxon(EXAMPLE1, 100);
        state.SetIterationTime(run.avg_ms / 1000.0);
    }
}
BENCHMARK(BM_SaxonHE_CenUbl_Example1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Engine_CenUbl_10MB(benchmark::State& state) {
    const auto& s = cen_ubl();
    // Peak memory first, in a child that starts from the loaded rule set
    // alone (the text is read there, freed memory handed back before).
    malloc_trim(0);
    state.counters["peak_MB"] = child_peak_mb([&] {
        const std::string t = read_file(big_invoice());
        benchmark::DoNotOptimize(s.validate_str(t));
    });
    state.counters["rules_only_MB"] = child_peak_mb([] {});
    const std::string text = read_file(big_invoice());
    std::size_t events = 0;
    for (auto _ : state) {
        auto report = s.validate_str(text);
        if (report) events = report->events.size();
        benchmark::DoNotOptimize(report);
    }
    state.counters["input_MB"] = text.size() / 1e6;
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_Engine_CenUbl_10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// A rule over every line of the 10 MB invoice that never fires, and a report
// on the root that fires (/1) or not (/0): the one finding's location is all
// that the first run does more.
//   valgrind --tool=callgrind --toggle-collect='schematron::Schematron::validate_str(*'
//     ./schematron_engine_bench --benchmark_filter='BM_Engine_Lines_10MB/1'
// against the same with /0.
void BM_Engine_Lines_10MB(benchmark::State& state) {
    const std::string root_report = std::string("<pattern><rule context='/*'><report test='") +
                                    (state.range(0) ? "true" : "false") +
                                    "()' id='root'/></rule></pattern>";
    auto s = schematron::Schematron::from_files(
        "lines.sch", [&](std::string_view) -> std::optional<std::string> {
            return "<schema xmlns='http://purl.oclc.org/dsdl/schematron' queryBinding='xslt2'>"
                   "<ns prefix='cac' uri='urn:oasis:names:specification:ubl:schema:xsd:"
                   "CommonAggregateComponents-2'/>"
                   "<pattern><rule context='cac:InvoiceLine'><assert test='true()' id='line'/>"
                   "</rule></pattern>" +
                   root_report + "</schema>";
        });
    if (!s) return state.SkipWithError("the rule set does not compile");
    const std::string text = read_file(big_invoice());
    std::size_t fired = 0;
    for (auto _ : state) {
        auto report = s->validate_str(text);
        if (report) fired = report->asserts_failed + report->reports_fired;
        benchmark::DoNotOptimize(report);
    }
    state.counters["findings"] = static_cast<double>(fired);
}
BENCHMARK(BM_Engine_Lines_10MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// An invoice with its first line repeated to `lines` lines (`element` the line's element),
// each with its own number in the first `id` element of the line, as a real invoice
// numbers its lines (the rules that compare lines then see as many values as lines).
std::string with_lines(const fs::path& file, std::string_view element, std::string_view id,
                       std::size_t lines) {
    const std::string text = read_file(file);
    const std::string open = fmt::format("<{}>", element), close = fmt::format("</{}>", element);
    const auto first = text.find(open);
    const auto last = text.find(close, first) + close.size();
    const std::string line = text.substr(first, last - first);
    const std::string id_open = fmt::format("<{}>", id), id_close = fmt::format("</{}>", id);
    const auto id_at = line.find(id_open) + id_open.size();
    const std::string head = line.substr(0, id_at), tail = line.substr(line.find(id_close, id_at));
    const auto end = text.rfind(close) + close.size();
    std::string out = text.substr(0, first);
    for (std::size_t i = 0; i < lines; ++i) out += head + std::to_string(i + 1) + tail;
    return out + text.substr(end);
}

// example 1 with its invoice lines repeated to `lines` lines.
std::string example1_lines(std::size_t lines) {
    return with_lines(EXAMPLE1, "cac:InvoiceLine", "cbc:ID", lines);
}
// The CII example 1 with its lines repeated to `lines` lines.
std::string cii_example1_lines(std::size_t lines) {
    return with_lines(CII_SAMPLE, "ram:IncludedSupplyChainTradeLineItem", "ram:LineID", lines);
}

// Rule sets of value-ofs (a caller's; the carried ones have none such) on
// invoices of 1,000 and 10,000 lines: /0 says the text of every invoice line
// in a message for every line, /1 the whole document once per line in one
// message. The time of a run and, in a child process, its peak: the report
// keeps a bounded amount of message text and a message is charged as it is
// joined, so the peak stays near what the document takes.
//
// Figures (release, a loaded machine, the anchor BM_Engine_CenUbl_Example1
// 0.8 to 1.1 ms in both runs), 1,000 / 10,000 lines: before the run's message
// text was bounded and a value-of charged as it was joined, /0 0.63 s at
// 42 MB and 5.4 s at 322 MB (the budget stopping the run after 364 and 265
// of the lines), /1 3.3 s at 1.14 GB and, on 10,000 lines, std::bad_alloc
// after 38 s under a 12 GB address-space limit; after, /0 0.16 s at 27 MB and
// 0.62 s at 83 MB (every line reported, the later messages cut), /1 0.11 s at
// 46 MB and 0.30 s at 139 MB.
void BM_Engine_ValueOfEveryLine(benchmark::State& state) {
    auto s = schematron::Schematron::from_files(
        "value-of.sch", [&](std::string_view) -> std::optional<std::string> {
            return "<schema xmlns='http://purl.oclc.org/dsdl/schematron' queryBinding='xslt2'>"
                   "<ns prefix='cac' uri='urn:oasis:names:specification:ubl:schema:xsd:"
                   "CommonAggregateComponents-2'/>"
                   "<pattern>" +
                   std::string(state.range(1) == 0
                                   ? "<rule context='cac:InvoiceLine'><report test='true()' "
                                     "id='all'><value-of select='//cac:InvoiceLine'/>"
                                   : "<rule context='/'><report test='true()' id='all'>"
                                     "<value-of select='for $l in //cac:InvoiceLine return /'/>") +
                   "</report></rule></pattern></schema>";
        });
    if (!s) return state.SkipWithError("the rule set does not compile");
    const std::string text = example1_lines(static_cast<std::size_t>(state.range(0)));
    malloc_trim(0);
    state.counters["peak_MB"] =
        child_peak_mb([&] { benchmark::DoNotOptimize(s->validate_str(text)); });
    state.counters["anchor_MB"] = child_peak_mb([] {});
    std::size_t fired = 0, message_bytes = 0;
    for (auto _ : state) {
        auto report = s->validate_str(text);
        if (report) {
            fired = report->reports_fired;
            message_bytes = 0;
            for (const auto& e : report->events)
                if (const auto* c =
                        schematron_engine::event_as<schematron_engine::event::CheckFired>(e))
                    message_bytes += c->text.size();
        }
        benchmark::DoNotOptimize(report);
    }
    state.counters["input_MB"] = text.size() / 1e6;
    state.counters["findings"] = static_cast<double>(fired);
    state.counters["message_MB"] = message_bytes / 1e6;
}
BENCHMARK(BM_Engine_ValueOfEveryLine)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A caller's rule set whose regular expressions each stop just short of the
// engine's own match limit, twenty calls on every invoice line of 1,000 and
// 10,000 lines: the time of a run, and its peak in a child process. The
// regular expressions of a run share one bound of matching steps whatever the
// document, so the run ends with the budget's error after the same work on
// both sizes.
//
// Figures (release, a loaded machine, the anchor BM_Engine_CenUbl_Example1
// 0.81 and 0.84 ms), 1,000 / 10,000 lines: before a call's matching was
// counted step by step (only calls that reached a limit of their own were
// charged) 2.7 s at 20 MB and 27.2 s at 55 MB, every call run; after, 1.28 s
// at 20 MB and 1.18 s at 59 MB, the budget's error after the same 64 million
// steps. The carried rule sets make next to no calls (BM_Engine_BuiltInLines).
// Instructions of the run on 1,000 lines (callgrind as above): 23.7 G before,
// 12.1 G after.
//   valgrind --tool=callgrind --toggle-collect='schematron::Schematron::validate_str(*'
//     ./schematron_engine_bench --benchmark_filter='BM_Engine_RegexJustUnderLimit/1000'
void BM_Engine_RegexJustUnderLimit(benchmark::State& state) {
    auto s = schematron::Schematron::from_files(
        "regex.sch", [&](std::string_view) -> std::optional<std::string> {
            return "<schema xmlns='http://purl.oclc.org/dsdl/schematron' queryBinding='xslt2'>"
                   "<ns prefix='cac' uri='urn:oasis:names:specification:ubl:schema:xsd:"
                   "CommonAggregateComponents-2'/>"
                   "<pattern><rule context='cac:InvoiceLine'><assert id='rx' test=\"every $i in "
                   "1 to 20 satisfies not(matches(concat($i, '-aaaaaaaaaaaaaaac'), "
                   "'^[0-9]+-(a|aa)+$'))\"/></rule></pattern></schema>";
        });
    if (!s) return state.SkipWithError("the rule set does not compile");
    const std::string text = example1_lines(static_cast<std::size_t>(state.range(0)));
    malloc_trim(0);
    state.counters["peak_MB"] =
        child_peak_mb([&] { benchmark::DoNotOptimize(s->validate_str(text)); });
    state.counters["anchor_MB"] = child_peak_mb([] {});
    bool spent = false;
    for (auto _ : state) {
        auto report = s->validate_str(text);
        if (report) spent = report->budget_spent;
        benchmark::DoNotOptimize(report);
    }
    state.counters["budget_spent"] = spent;
}
BENCHMARK(BM_Engine_RegexJustUnderLimit)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The carried CEN and XRechnung rule sets (UBL and CII) on example 1 of
// their syntax with 1,000, 10,000 and 50,000 numbered invoice lines, and the
// XRechnung ones on 200,000 (the largest invoice the window opens), run as
// the program runs them (the steps per node uncapped): each validates
// without the budget's error.
//
// Steps of a run, 1,000 / 10,000 lines: CEN UBL 0.16 and 1.6 million; CEN
// CII 0.63 and 6.3 million; XRechnung UBL 0.11 and 1.1 million; XRechnung CII
// 0.06 and 0.58 million (2.9 million on 50,000). Calls of matches, replace
// and tokenize: none for CEN UBL and XRechnung UBL, two for CEN CII (38
// matching steps), whatever the lines.
//
// Figures (release, a loaded machine), 1,000 / 10,000 / 50,000 lines, before
// a rule context that is a path from the document node was evaluated once
// per document instead of once per node (anchor BM_Engine_CenUbl_Example1
// 0.89 ms): XRechnung UBL 98 ms, 1.1 s, 6.6 s; XRechnung CII the budget's
// error after 2.2 s, 15 s and 18 s (steps that grew with the square of the
// lines: 56 per pair of lines, 0.56 million on 100). After (anchor 0.85 ms):
// XRechnung UBL 30 ms, 0.48 s, 3.8 s; XRechnung CII 60 ms, 0.70 s, 3.6 s;
// CEN UBL 1.0 s and CEN CII 2.4 s on 50,000 lines, as before. On 200,000
// lines (anchor 1.27 ms): XRechnung UBL 17 s (164 MB), XRechnung CII 17 s
// (286 MB), the process at a peak of 2.2 GB.
void BM_Engine_BuiltInLines(benchmark::State& state) {
    const auto set = static_cast<std::size_t>(state.range(0));
    const auto& s = rule_set(set);
    const auto lines = static_cast<std::size_t>(state.range(1));
    const std::string text =
        RULE_SETS[set].syntax == "ubl" ? example1_lines(lines) : cii_example1_lines(lines);
    // As the program runs its carried rule sets: the steps per node uncapped.
    schematron_engine::RunOptions options;
    options.cap_node_steps = false;
    bool spent = false;
    std::string last_error;
    for (auto _ : state) {
        auto report = s.validate_str_with(text, std::nullopt, options);
        if (report) {
            spent = report->budget_spent;
            for (const auto& e : report->events)
                if (const auto* x = schematron_engine::event_as<schematron_engine::event::Error>(e))
                    last_error = x->message;
        }
        benchmark::DoNotOptimize(report);
    }
    state.counters["budget_spent"] = spent;
    state.counters["input_MB"] = text.size() / 1e6;
    if (!last_error.empty()) state.SetLabel(last_error.substr(0, 60));
}
BENCHMARK(BM_Engine_BuiltInLines)
    ->ArgNames({"set", "lines"})
    ->ArgsProduct({{0, 1, 2, 3}, {1000, 10000, 50000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The largest invoice the window opens, under the XRechnung rules.
BENCHMARK(BM_Engine_BuiltInLines)
    ->ArgNames({"set", "lines"})
    ->ArgsProduct({{2, 3}, {200000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A caller's rule set that spends the whole budget of steps (a function calling itself
// twice per call) on a document of 400,000 lines, past the size where the budget stops
// growing: the longest a run of such a rule set takes.
//
// Figures (release, a loaded machine, the anchor BM_Engine_CenUbl_Example1 1.6 ms, about
// twice its time on a quiet one): with the part per node stopping at 16 million steps
// 9.1 s, at 96 million (100 million in all, room for the published rules on 50,000 lines)
// 40 s. BM_Engine_BuiltInLines in the same run: XRechnung UBL on 50,000 lines 9.8 s and
// CEN CII 3.4 s, both within the budget (before, both ended with the budget's error).
void BM_Engine_StepsOfALargeDocument(benchmark::State& state) {
    auto s = schematron::Schematron::from_files(
        "steps.sch", [&](std::string_view) -> std::optional<std::string> {
            return "<schema xmlns='http://purl.oclc.org/dsdl/schematron' "
                   "xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:x='urn:x' "
                   "queryBinding='xslt2'><ns prefix='x' uri='urn:x'/>"
                   "<xsl:function name='x:f' as='xs:integer'><xsl:param name='n' "
                   "as='xs:integer'/><xsl:sequence select='if ($n = 0) then 1 else "
                   "x:f($n - 1) + x:f($n - 1)'/></xsl:function>"
                   "<pattern><rule context='/r'><assert test='x:f(60) = 0'/></rule></pattern>"
                   "</schema>";
        });
    if (!s) return state.SkipWithError("the rule set does not compile");
    std::string text = "<r>";
    for (int i = 0; i < 400'000; ++i) text += "<l>x</l>";
    text += "</r>";
    bool spent = false;
    for (auto _ : state) {
        auto report = s->validate_str(text);
        if (report) spent = report->budget_spent;
        benchmark::DoNotOptimize(report);
    }
    state.counters["budget_spent"] = spent;
}
BENCHMARK(BM_Engine_StepsOfALargeDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

// Rule sets whose every evaluation fails, on invoices of 300 and 10,000 lines: /0 a message
// of 10,000 value-ofs on every line, each some work, so that the budget is spent within the
// first lines; /1 two patterns the regular-expression engine refuses as too large (40,000
// characters each), one assert each on every line. The time of a run and, in a child
// process, its peak, beside the CEN UBL rules on the same invoice (ordinary_MB) and the
// process with nothing run (anchor_MB); the time anchor is BM_Engine_CenUbl_Example1.
// A run stops at its first evaluation past the budget, keeps the first 1,000 errors (each
// citing its expression shortened) and counts the rest, and a refused pattern is refused
// once per thread.
//
// Figures (release, a loaded machine, the anchor BM_Engine_CenUbl_Example1 0.73 to 0.81 ms
// in every run), 300 / 10,000 lines. Before: /0 3,477 and 12,532 errors (every value-of of
// the message that spent the budget, then the tests of later lines), 0.37 s at 32 MB and
// 5.4 s at 79 MB; /1 600 and 20,000 errors of 40 KB each, 0.40 s at 39 MB and 13.2 s at
// 830 MB (ordinary 15 and 68 MB). After: /0 one error (the budget's), 4 and 22 events,
// 0.41 s at 30 MB and 5.4 s at 74 MB (ordinary 31 and 85 MB); /1 600 and 1,000 errors
// kept (19,000 counted), 7 ms at 16 MB and 0.16 s at 61 MB.
void BM_Engine_FailingEverywhere(benchmark::State& state) {
    const bool regex = state.range(0) == 1;
    std::string rules;
    if (!regex) {
        std::string message;
        for (int i = 0; i < 10'000; ++i)
            message += "<value-of select=\"count(for $i in 1 to 500 return $i)\"/>";
        rules = "<rule context='cac:InvoiceLine'><report test='true()' id='v'>" + message +
                "</report></rule>";
    } else {
        std::string a, c;
        for (int i = 0; i < 20'000; ++i) a += "ab", c += "cb";
        rules = "<rule context='cac:InvoiceLine'><assert test=\"matches(., '" + a +
                "')\" id='a'/><assert test=\"matches(., '" + c + "')\" id='c'/></rule>";
    }
    auto s = schematron::Schematron::from_files(
        "failing.sch", [&](std::string_view) -> std::optional<std::string> {
            return "<schema xmlns='http://purl.oclc.org/dsdl/schematron' queryBinding='xslt2'>"
                   "<ns prefix='cac' uri='urn:oasis:names:specification:ubl:schema:xsd:"
                   "CommonAggregateComponents-2'/><pattern>" +
                   rules + "</pattern></schema>";
        });
    if (!s) return state.SkipWithError("the rule set does not compile");
    const std::string text = example1_lines(static_cast<std::size_t>(state.range(1)));
    const auto& ordinary = cen_ubl();
    malloc_trim(0);
    state.counters["peak_MB"] =
        child_peak_mb([&] { benchmark::DoNotOptimize(s->validate_str(text)); });
    state.counters["ordinary_MB"] =
        child_peak_mb([&] { benchmark::DoNotOptimize(ordinary.validate_str(text)); });
    state.counters["anchor_MB"] = child_peak_mb([] {});
    std::size_t events = 0, errors = 0, left_out = 0;
    bool spent = false;
    for (auto _ : state) {
        auto report = s->validate_str(text);
        if (report) {
            events = report->events.size();
            errors = 0;
            for (const auto& e : report->events)
                errors +=
                    schematron_engine::event_as<schematron_engine::event::Error>(e) != nullptr;
            left_out = report->errors_left_out;
            spent = report->budget_spent;
        }
        benchmark::DoNotOptimize(report);
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["errors"] = static_cast<double>(errors);
    state.counters["errors_left_out"] = static_cast<double>(left_out);
    state.counters["budget_spent"] = spent;
}
BENCHMARK(BM_Engine_FailingEverywhere)
    ->ArgNames({"regex", "lines"})
    ->ArgsProduct({{0, 1}, {300, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_SaxonHE_CenUbl_10MB(benchmark::State& state) {
    if (!have_java()) return state.SkipWithError("java or Saxon-HE not installed");
    for (auto _ : state) {
        const SaxonRun run = saxon(big_invoice(), 3);
        state.SetIterationTime(run.avg_ms / 1000.0);
        state.counters["peak_MB"] = run.peak_mb;
    }
}
BENCHMARK(BM_SaxonHE_CenUbl_10MB)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Engine_Load(benchmark::State& state) {
    const auto& set = RULE_SETS[state.range(0)];
    state.SetLabel(std::string(set.dir));
    const auto files = file_set(set);
    for (auto _ : state)
        benchmark::DoNotOptimize(schematron::Schematron::from_files(set.entry, files));
}
BENCHMARK(BM_Engine_Load)->DenseRange(0, std::size(RULE_SETS) - 1)->Unit(benchmark::kMillisecond);

// The CEN rule sets loaded on one thread and on several (wall time: the
// process's CPU time counts every thread).
void BM_Engine_LoadOnThreads(benchmark::State& state) {
    const auto& set = RULE_SETS[state.range(0)];
    const auto threads = static_cast<unsigned>(state.range(1));
    state.SetLabel(std::string(set.dir));
    const auto files = file_set(set);
    for (auto _ : state)
        benchmark::DoNotOptimize(schematron::Schematron::from_files(set.entry, files, threads));
}
BENCHMARK(BM_Engine_LoadOnThreads)
    ->ArgNames({"set", "threads"})
    ->ArgsProduct({{0, 1}, {1, 2, 4}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Engine_FacturXExtended_CiiSample(benchmark::State& state) {
    const auto& s = facturx_extended();
    const std::string text = read_file(CII_SAMPLE);
    for (auto _ : state) benchmark::DoNotOptimize(s.validate_str(text));
}
BENCHMARK(BM_Engine_FacturXExtended_CiiSample)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
