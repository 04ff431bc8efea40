// The commands view's paths that a user waits on: a keystroke in the console
// to its next frame, the log of 200 commands drawn, and the look-ahead of a
// drafted command (apply on a copy, then validate it) beside the validation
// front and the after-change check on the same 100-line invoice.

#include <tovik_document_view_commands/commands.hpp>

#include "../src/state.hpp"

#include <tovik_document/testing/headless.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/framework/verify.hpp>
#include <tovik_commands/meta/header/set_invoice_number.hpp>
#include <tovik_commands/meta/raw/set_field.hpp>
#include <tovik_common/large.hpp>
#include <tovik_common/resident.hpp>
#include <tovik_designsystem/designsystem.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_validation_verify/verify.hpp>

#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui/text.hpp>

#include <pdf_render/render.hpp>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_document_view_commands;
namespace pool = tovik_validation::pool;
using tovik_commands::meta::Meta;

using tovik_document::testing::example1;

// Example 1 with its 20 invoice lines repeated to 100, numbered on.
const std::string& HUNDRED_LINES() {
    static const std::string text = tovik_document::testing::with_lines(100);
    return text;
}

// A headless window whose root is a commands view over a text.
struct Scene : tovik_document::testing::HeadlessDocument {
    tovik_ui::Entity<CommandsView> view =
        CommandsView::make(doc, tovik_document::testing::quiet_pool(), app);
    tovik_ui::Window* window = nullptr;

    explicit Scene(const std::string& text) : HeadlessDocument(text) {
        // As the program does: once the background work is over, the freed
        // memory its threads' arenas keep goes back to the system, a little
        // later (see `rest`).
        app.when_background_settles(
            [pending = std::optional<tovik_ui::TimerId>()](tovik_ui::App& app) mutable {
                if (pending) app.cancel(*pending);
                pending = app.after(std::chrono::seconds(2),
                                    [](tovik_ui::App&) { pdf_render::give_back_freed(); });
            });
        auto v = view;
        window = &app.open_window({1100, 760}, [v](tovik_ui::Window&, tovik_ui::App&) {
            return std::shared_ptr<tovik_ui::View>(v.cell(), &v.cell()->value);
        });
        settle();
    }
    void settle() {
        for (int i = 0; i < 1000 && view->state().checking; ++i) {
            app.wait_background();
            app.run_until_idle();
        }
    }
    // The pause of a user between two steps, long enough for the program's
    // hand-back after settled background work.
    void rest() { app.advance(std::chrono::milliseconds(2100)); }
};

void BM_ConsoleKeystrokeToFrame(benchmark::State& state) {
    Scene scene(HUNDRED_LINES());
    scene.window->draw();
    const char* keys[] = {"l", "i", "n", "e"};
    std::size_t i = 0;
    for (auto _ : state) {
        const char* k = keys[i++ % 4];
        if (i % 4 == 0) {
            get_mut(scene.view).line_key("escape", false, "", *scene.window, scene.app);
        } else {
            get_mut(scene.view).line_key(k, false, k, *scene.window, scene.app);
        }
        scene.window->draw();
    }
}
BENCHMARK(BM_ConsoleKeystrokeToFrame)->Unit(benchmark::kMillisecond);

void BM_LogOf200CommandsRendered(benchmark::State& state) {
    Scene scene(example1());
    for (int n = 0; n < 200; ++n)
        tovik_document::Document::run(
            scene.doc, scene.app,
            Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-" +
                                                                            std::to_string(n)}),
            std::nullopt);
    scene.settle();
    for (auto _ : state) {
        scene.app.notify(scene.view.id());
        scene.window->draw();
    }
    state.counters["entries"] = static_cast<double>(scene.view->count());
}
BENCHMARK(BM_LogOf200CommandsRendered)->Unit(benchmark::kMillisecond);

// The element tree of the same log built, without layout and paint.
void BM_LogOf200CommandsBuilt(benchmark::State& state) {
    Scene scene(example1());
    for (int n = 0; n < 200; ++n)
        tovik_document::Document::run(
            scene.doc, scene.app,
            Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-" +
                                                                            std::to_string(n)}),
            std::nullopt);
    scene.settle();
    for (auto _ : state)
        benchmark::DoNotOptimize(get_mut(scene.view).render(*scene.window, scene.app));
}
BENCHMARK(BM_LogOf200CommandsBuilt)->Unit(benchmark::kMillisecond);

// What the look-ahead waits for: the command applied to a copy of the text,
// the result validated as the pool does, and the check of new errors made
// from the two reports.
void BM_LookAheadResult(benchmark::State& state) {
    auto validator = tovik_validation::SchemaValidator::make();
    const Meta command(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-1"});
    pool::Work before_work;
    before_work.input = tovik_validation_core::Document::detect(HUNDRED_LINES());
    const auto before = *pool::run(validator, before_work);
    const auto before_keys = check::Verdict::of(before).keys;
    const auto text = std::make_shared<const std::string>(HUNDRED_LINES());
    for (auto _ : state) {
        auto applied = apply_ahead(text, command);
        pool::Work work;
        work.input = tovik_validation_core::Document::detect(applied->text);
        work.check_pdfa = true;
        const auto after = pool::run(validator, work);
        benchmark::DoNotOptimize(
            ahead_of(HUNDRED_LINES(), before_keys, before, applied->text, *after));
    }
}
BENCHMARK(BM_LookAheadResult)->Unit(benchmark::kMillisecond);

// The validation front alone on the same text, as the look-ahead's measure.
void BM_ValidationFront(benchmark::State& state) {
    auto validator = tovik_validation::SchemaValidator::make();
    for (auto _ : state) {
        pool::Work work;
        work.input = tovik_validation_core::Document::detect(HUNDRED_LINES());
        work.check_pdfa = true;
        benchmark::DoNotOptimize(pool::run(validator, work));
    }
}
BENCHMARK(BM_ValidationFront)->Unit(benchmark::kMillisecond);

// The after-change check itself: applying the command with its schema and
// rule check, without the look-ahead's validation of the result.
void BM_AfterChangeCheck(benchmark::State& state) {
    tovik_validation_verify::install();
    const Meta command(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-1"});
    for (auto _ : state)
        benchmark::DoNotOptimize(tovik_commands::meta::apply(HUNDRED_LINES(), command));
}
BENCHMARK(BM_AfterChangeCheck)->Unit(benchmark::kMillisecond);

// The verdict of a report with `errors` findings of three rules, each at its
// own line, as an invoice that breaks them on every line gives; 1 is the anchor.
void BM_VerdictOfManyErrors(benchmark::State& state) {
    namespace core = tovik_validation_core;
    const auto errors = static_cast<std::size_t>(state.range(0));
    static constexpr std::pair<const char*, const char*> RULES[] = {
        {"BR-CO-04",
         "[BR-CO-04]-Each Invoice line (BG-25) shall be categorized with an Invoiced "
         "item VAT category code (BT-151)."},
        {"BR-23",
         "[BR-23]-An Invoice line (BG-25) shall have an Invoiced quantity unit of "
         "measure code (BT-130)."},
        {"UBL-SR-48",
         "[UBL-SR-48]-Invoice lines shall have one and only one classified tax "
         "category."}};
    std::vector<core::Finding> findings;
    findings.reserve(errors);
    for (std::size_t i = 0; i < errors; ++i) {
        const auto& [rule, message] = RULES[i % 3];
        findings.push_back({message, rule,
                            "/Q{urn:oasis:names:specification:ubl:schema:xsd:Invoice-2}Invoice[1]/"
                            "Q{urn:oasis:names:specification:ubl:schema:xsd:"
                            "CommonAggregateComponents-2}InvoiceLine[" +
                                std::to_string(i / 3 + 1) + "]",
                            core::Severity::Error});
    }
    auto step = core::ValidatorReport::finish(core::ValidatorKind::Schematron,
                                              core::ValidatorStatus::failed(), std::move(findings));
    step.ruleset = "en16931-ubl";
    std::vector<core::ValidatorReport> steps;
    steps.push_back(std::move(step));
    const core::Report report =
        core::Report::from_parts(core::Document::detect("<a/>"), nullptr, std::move(steps));
    for (auto _ : state) benchmark::DoNotOptimize(check::Verdict::of(report));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * errors));
}
BENCHMARK(BM_VerdictOfManyErrors)->Arg(1)->Arg(30000)->Unit(benchmark::kMillisecond);

// The invoices of the line benchmarks: 0 stands for example 1 itself (21 KB,
// 20 lines), the anchor; another number for example 1 with its first line
// written that many times, each with an ID of its own (1, 2, ...) as a real
// invoice has them: commands refuse a line whose ID is there more than once,
// so with one ID for all the look-ahead and the run never made their changed
// copy (50,000 lines: 39 MB; 200,000: 157 MB). Made for each use and not
// kept: the document holds its own copy, and a second one here would count
// as the console's.
// A negative number stands for that many lean lines (about 440 bytes, no
// whitespace, as programs write them): more nodes to a byte of the file.
std::string invoice_of(std::int64_t lines) {
    std::string text = example1();
    if (lines == 0) return text;
    const auto start = text.find("<cac:InvoiceLine>");
    const auto end =
        text.find("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
    const std::string line =
        lines > 0 ? text.substr(start, end - start) + "\n"
                  : std::string(
                        "<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity "
                        "unitCode=\"C62\">1</cbc:InvoicedQuantity><cbc:LineExtensionAmount "
                        "currencyID=\"EUR\">1.00</cbc:LineExtensionAmount><cac:Item><cbc:Name>W</"
                        "cbc:Name><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>25</"
                        "cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></"
                        "cac:ClassifiedTaxCategory></cac:Item><cac:Price><cbc:PriceAmount "
                        "currencyID=\"EUR\">1.00</cbc:PriceAmount></cac:Price></cac:InvoiceLine>");
    lines = std::abs(lines);
    // The line's own ID, its first child.
    const auto id = line.find("<cbc:ID>") + std::string_view("<cbc:ID>").size();
    const auto id_end = line.find("</cbc:ID>", id);
    const std::string_view before(line.data(), id);
    const std::string_view after(line.data() + id_end, line.size() - id_end);
    std::string many;
    many.reserve(text.size() + (line.size() + 8) * static_cast<std::size_t>(lines));
    many.append(text, 0, start);
    for (std::int64_t i = 0; i < lines; ++i) {
        many += before;
        many += std::to_string(i + 1);
        many += after;
    }
    many.append(text, end);
    return many;
}

// Until the work in the background (facts, checks, commands worked out) is done.
void drain(Scene& scene) {
    for (int i = 0; i < 50; ++i) {
        scene.app.wait_background();
        scene.app.run_until_idle();
    }
}

// A line command drafted on an invoice: set_line_quantity with its third
// line chosen, as a user who is about to change line 3's quantity has it.
void draft_line_quantity(Scene& scene) {
    auto& v = get_mut(scene.view);
    v.pick(*v.state().catalogue->position_of("set_line_quantity"), *scene.window, scene.app);
    drain(scene);
    v.choose("line", 2, scene.app);
    scene.window->draw();
}

// A keystroke in the quantity field of a drafted line command to its frame.
void BM_LineCommandKeyToFrame(benchmark::State& state) {
    Scene scene(invoice_of(state.range(0)));
    drain(scene);
    draft_line_quantity(scene);
    std::size_t i = 0;
    for (auto _ : state) {
        get_mut(scene.view)
            .type_into("quantity", std::to_string(1 + i++ % 9), *scene.window, scene.app);
        scene.window->draw();
    }
}
BENCHMARK(BM_LineCommandKeyToFrame)->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond);

// A refresh of the view (as after each change of the log) with a line
// command drafted, to its frame: what the UI thread does, the work it hands
// to the background left out.
void BM_LineCommandRefreshToFrame(benchmark::State& state) {
    Scene scene(invoice_of(state.range(0)));
    drain(scene);
    draft_line_quantity(scene);
    for (auto _ : state) {
        get_mut(scene.view).refresh(scene.app);
        scene.window->draw();
    }
}
BENCHMARK(BM_LineCommandRefreshToFrame)->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond);

// The processor time this thread has had, in ms.
double thread_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The largest the process has been since its high-water mark was last reset,
// in MB.
double peak_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
    return 0;
}

// Drafting and running a line command (line 3's quantity set to 5) as a user
// does it through the console, each of its steps on the UI thread timed with
// the frame it gives: the longest of them is `longest_ms`. The work handed to
// the background is waited for between the steps and not counted. Beside it
// `longest_cpu_ms`, the most processor time the UI thread had in one step
// (the rest of a step's time it waited for the processor, which the work in
// the background holds); the label
// names the step that took longest (a settle: the results coming back after it).
// `peak_MB` is the largest the process has been, opening included;
// `console_peak_MB` the largest while the console's steps ran, the open
// invoice and what it holds counted.
void BM_LineCommandDraftedAndRun(benchmark::State& state) {
    namespace resident = tovik_common::resident;
    const double file_mb = static_cast<double>(invoice_of(state.range(0)).size()) / (1 << 20);
    double longest = 0;
    double longest_cpu = 0;
    double opening_peak = 0;
    double console_peak = 0;
    std::string slowest;
    for (auto _ : state) {
        Scene scene(invoice_of(state.range(0)));
        drain(scene);
        scene.rest();
        // From here on the console's steps alone: the largest the process
        // is while they run, what the open invoice holds included.
        opening_peak = std::max(opening_peak, peak_mb());
        resident::reset_peak();
        std::string at;
        const auto timed = [&](auto&& step) {
            const auto start = std::chrono::steady_clock::now();
            const double cpu = thread_ms();
            step();
            scene.window->draw();
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            longest_cpu = std::max(longest_cpu, thread_ms() - cpu);
            if (took.count() > longest) {
                longest = took.count();
                slowest = at;
            }
        };
        // The results coming back, then the user's pause, in which the
        // program hands back what the work freed (on this thread, so timed).
        const auto settle = [&] {
            for (int i = 0; i < 50; ++i) {
                scene.app.wait_background();
                timed([&] { scene.app.run_until_idle(); });
            }
            const std::string step = at;
            at = "give-back";
            timed([&] { scene.rest(); });
            at = step;
        };
        auto& v = get_mut(scene.view);
        at = "pick";
        timed([&] {
            v.pick(*v.state().catalogue->position_of("set_line_quantity"), *scene.window,
                   scene.app);
        });
        at = "pick-settle";
        settle();
        at = "choose";
        timed([&] { v.choose("line", 2, scene.app); });
        at = "choose-settle";
        settle();
        at = "type";
        timed([&] { v.type_into("quantity", "5", *scene.window, scene.app); });
        at = "advance";
        timed([&] { scene.app.advance(std::chrono::milliseconds(400)); });
        settle();
        at = "execute";
        timed([&] { v.execute(*scene.window, scene.app); });
        at = "run";
        settle();
        if (scene.view->count() != 1) state.SkipWithError("the command did not run");
        console_peak = std::max(console_peak, peak_mb());
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longest_cpu;
    state.SetLabel("slowest: " + slowest);
    state.counters["peak_MB"] = std::max(opening_peak, console_peak);
    state.counters["console_peak_MB"] = console_peak;
    state.counters["file_MB"] = file_mb;
}
BENCHMARK(BM_LineCommandDraftedAndRun)
    ->Arg(0)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(-200000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same steps, each one's peak above what the process held before it
// (the freed heap given back first, as the program does after each work on a
// large text), in MB: the background reading of the lines once the command
// is picked (`pick_MB`), the line chosen (`choose_MB`), the look-ahead after
// the quantity is typed (`ahead_MB`) and the run (`run_MB`).
void BM_LineCommandStepsAboveHeld(benchmark::State& state) {
    namespace resident = tovik_common::resident;
    const double file_mb = static_cast<double>(invoice_of(state.range(0)).size()) / (1 << 20);
    std::map<std::string, double> above;
    for (auto _ : state) {
        Scene scene(invoice_of(state.range(0)));
        drain(scene);
        scene.rest();
        auto& v = get_mut(scene.view);
        const auto step = [&](const char* name, auto&& work) {
            const std::size_t held = resident::reset_peak();
            work();
            drain(scene);
            above[name] = static_cast<double>(resident::peak_since(held)) / (1 << 20);
            scene.rest();
        };
        step("pick_MB", [&] {
            v.pick(*v.state().catalogue->position_of("set_line_quantity"), *scene.window,
                   scene.app);
        });
        step("choose_MB", [&] { v.choose("line", 2, scene.app); });
        v.type_into("quantity", "5", *scene.window, scene.app);
        step("ahead_MB", [&] { scene.app.advance(std::chrono::milliseconds(400)); });
        step("run_MB", [&] { v.execute(*scene.window, scene.app); });
        if (scene.view->count() != 1) state.SkipWithError("the command did not run");
    }
    for (const auto& [name, mb] : above) state.counters[name] = mb;
    state.counters["file_MB"] = file_mb;
}
BENCHMARK(BM_LineCommandStepsAboveHeld)
    ->Arg(0)
    ->Arg(50000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A keystroke into the invoice number field of a drafted set_invoice_number
// to its frame, the field holding `state.range(0)` characters and the history
// drawn beside it; 8 is the anchor.
void BM_KeyIntoLongValueToFrame(benchmark::State& state) {
    Scene scene(example1());
    // The history shows five commands that set values as long.
    for (char c = 'a'; c < 'f'; ++c)
        tovik_document::Document::run(
            scene.doc, scene.app,
            Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{
                std::string(static_cast<std::size_t>(state.range(0)), c)}),
            std::nullopt);
    drain(scene);
    auto& v = get_mut(scene.view);
    v.pick(*v.state().catalogue->position_of("set_invoice_number"), *scene.window, scene.app);
    const auto key = v.state().draft.controls.begin()->first;
    v.type_into(key, std::string(static_cast<std::size_t>(state.range(0)), 'x'), *scene.window,
                scene.app);
    scene.window->draw();
    for (auto _ : state) {
        scene.window->key_down({*tovik_ui::Keystroke::parse("y"), "y"});
        scene.window->draw();
    }
}
BENCHMARK(BM_KeyIntoLongValueToFrame)->Arg(8)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A value typed elsewhere reaching the log as a command, with the history
// drawn: the invoice number set to `state.range(0)` characters and one more
// each time, as each pause in the typing commits it; by set_invoice_number
// (second argument 0) or by the raw field edit the form saves through (1).
// The time is the UI thread's, with its frame, for the command and what
// comes back of it from the background (waited for, not counted).
void BM_LongValueCommittedToFrame(benchmark::State& state) {
    Scene scene(example1());
    const auto size = static_cast<std::size_t>(state.range(0));
    const bool raw = state.range(1) != 0;
    std::string value(size, 'x');
    bool timing = false;
    const auto run = [&] {
        tovik_document::Document::run(
            scene.doc, scene.app,
            raw ? Meta(tovik_commands::meta::set_field::SetField{"/BT-1", value})
                : Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{value}),
            std::nullopt);
        scene.window->draw();
        for (int i = 0; i < 20; ++i) {
            if (timing) state.PauseTiming();
            scene.app.wait_background();
            if (timing) state.ResumeTiming();
            scene.app.run_until_idle();
            scene.window->draw();
        }
    };
    run();
    timing = true;
    for (auto _ : state) {
        value += 'y';
        run();
    }
    state.counters["entries"] = static_cast<double>(scene.view->count());
}
BENCHMARK(BM_LongValueCommittedToFrame)
    ->Args({8, 0})
    ->Args({1000000, 0})
    ->Args({8, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The program's allocator settings and its hand-back of freed memory after
// each turn of work on a large text, made before any thread starts, as its
// start-up makes them: the peaks measured are those the program has.
int main(int argc, char** argv) {
    mallopt(M_ARENA_MAX, 16);
    pdf_render::keep_freed_bitmaps();
    tovik_common::large::after_each_turn(&pdf_render::give_back_freed);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
