// A committed value in the wizard to its refreshed draft: the fillings of a
// draft with ten lines replayed on the skeleton from the changed action on and
// read back (target 20 ms), beside one action applied alone to the skeleton;
// then the same in a draft that keeps a refused filling. Instruction counts
// of one commit: valgrind --tool=callgrind
// --dump-after='tovik_invoice_wizard::WizardView::rebuild*' with
// --benchmark_min_time=0.001 (the third dump is the timed commit).

#include <tovik_invoice_wizard/skeleton.hpp>
#include <tovik_invoice_wizard/wizard.hpp>

#include <tovik_commands/history.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_invoice_number.hpp>
#include <tovik_validation_verify/verify.hpp>

#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui/text.hpp>

#include <benchmark/benchmark.h>

#include <string>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_invoice_wizard;
using tovik_ui::App;

struct Blank final : tovik_ui::View {
    tovik_ui::Element render(tovik_ui::Window&, App&) override { return tovik_ui::div(); }
};

struct Headless {
    Headless() { tovik_validation_verify::install(); }
    App app{std::make_shared<tovik_ui::FakeClock>(), std::make_shared<tovik_ui::Platform>(),
            std::make_shared<tovik_ui::FakeTextSystem>()};
    tovik_ui::Window& window = app.open_window(
        {1100, 760}, [](tovik_ui::Window&, App&) { return std::make_shared<Blank>(); });
};

Headless& H() {
    static Headless h;
    return h;
}

void fill(WizardView& w, Spot spot, std::string_view term, std::string_view text) {
    for (Filling* f : w.at_mut(spot)) f->set(term, text, H().window, H().app);
}

void BM_OneActionOnTheSkeleton(benchmark::State& state) {
    H();  // the after-change check is installed
    const tovik_commands::meta::Meta action(
        tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-2026-001"});
    // The thread's validator compiles its schemas and rules on first use.
    benchmark::DoNotOptimize(tovik_commands::history::run(skeleton::ubl(), action));
    for (auto _ : state) {
        auto [text, effect] = tovik_commands::history::run(skeleton::ubl(), action);
        if (!effect) state.SkipWithError("the action was refused");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_OneActionOnTheSkeleton)->Unit(benchmark::kMillisecond);

// The value committed, by the benchmark's argument: the payment account (its
// action is replayed last), the quantity of the tenth line (that line, the
// placeholder's removal and the payment again), the invoice number (the
// first action: every action is replayed) or the invoice number as it was (a
// field left unchanged: no action is replayed).
struct Changed {
    Spot spot;
    std::string_view term;
    std::string_view values[2];
};
const Changed CHANGED[] = {
    {Spot::section(4), "BT-84", {"DE89370400440532013000", "DE02120300000000202051"}},
    {Spot::line(9), "BT-129", {"3", "2"}},
    {Spot::section(0), "BT-1", {"R-2026-002", "R-2026-001"}},
    {Spot::section(0), "BT-1", {"R-2026-001", "R-2026-001"}},
};

// The draft of ten lines with its seller VAT identifier: refused when it
// breaks a rule, so that the draft keeps a refused filling.
void ten_line_draft(benchmark::State& state, WizardView& w, std::string_view seller_vat) {
    fill(w, Spot::section(0), "BT-1", "R-2026-001");
    fill(w, Spot::section(0), "BT-2", "2026-03-15");
    fill(w, Spot::section(0), "BT-9", "2026-04-14");
    fill(w, Spot::section(1), "BT-27", "Muster GmbH");
    fill(w, Spot::section(1), "BT-31", seller_vat);
    fill(w, Spot::section(1), "BT-37", "Berlin");
    fill(w, Spot::section(1), "BT-40", "DE");
    fill(w, Spot::section(2), "BT-44", "Kunde AG");
    fill(w, Spot::section(2), "BT-55", "DE");
    fill(w, Spot::section(4), "BT-84", "DE02120300000000202051");
    for (std::size_t i = 0; i < 10; ++i) {
        if (i > 0) w.add_line(H().window, H().app);
        const Spot line = Spot::line(i);
        fill(w, line, "BT-153", "Position " + std::to_string(i + 1));
        fill(w, line, "BT-129", "2");
        fill(w, line, "BT-130", "C62");
        fill(w, line, "BT-146", "10.00");
        fill(w, line, "BT-151", "S");
        fill(w, line, "BT-152", "19");
    }
    w.rebuild(H().app);
    if (w.line_count != 10) state.SkipWithError("the draft does not hold ten lines");
}

std::size_t refused(const WizardView& w) {
    std::size_t n = 0;
    for (const auto& s : w.history.stages()) n += s.result ? 0 : 1;
    return n;
}

void commit_values(benchmark::State& state, WizardView& w) {
    const Changed& changed = CHANGED[state.range(0)];
    std::size_t turn = 0;
    for (auto _ : state) {
        fill(w, changed.spot, changed.term, changed.values[turn++ % 2]);
        w.rebuild(H().app);
        benchmark::DoNotOptimize(w.summary);
    }
    state.counters["actions"] = static_cast<double>(w.history.stages().size());
}

void BM_CommittedValueOfATenLineDraft(benchmark::State& state) {
    auto view = WizardView::make(H().window, H().app);
    WizardView& w = get_mut(view);
    ten_line_draft(state, w, "DE123456789");
    if (refused(w) != 0) state.SkipWithError("an action of the draft was refused");
    commit_values(state, w);
}
BENCHMARK(BM_CommittedValueOfATenLineDraft)
    ->ArgName("payment_line_number_unchanged")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

// The same with the seller's VAT identifier refused: the draft is replayed
// checking each action, beside the replay without that check which decides
// whether the refusal stands.
void BM_CommittedValueOfATenLineDraftWithARefusal(benchmark::State& state) {
    auto view = WizardView::make(H().window, H().app);
    WizardView& w = get_mut(view);
    ten_line_draft(state, w, "123");
    if (refused(w) != 1) state.SkipWithError("the draft does not keep one refused action");
    commit_values(state, w);
}
BENCHMARK(BM_CommittedValueOfATenLineDraftWithARefusal)
    ->ArgName("payment_line_number_unchanged")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
