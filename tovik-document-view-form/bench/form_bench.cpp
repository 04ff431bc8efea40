// The form view's paths a user waits on, beside the model read of the same
// text in the same run: building and painting the form of a 100-line invoice,
// a committed keystroke to the next painted frame (commit, action,
// recalculation and after-change check, rebuild, frame), and the 1,000-line
// invoice over the input limit, first as the notice and then built anyway.

#include <tovik_document_view_form/form.hpp>

#include "../src/state.hpp"

#include <tovik_document/testing/headless.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_designsystem/designsystem.hpp>
#include <tovik_document_view_commands/commands.hpp>
#include <tovik_formats.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_validation_verify/verify.hpp>

#include <tovik_ui/input.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui/text.hpp>

#include <benchmark/benchmark.h>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_document_view_form;

using tovik_document::testing::example1;
using tovik_document::testing::with_lines;

const std::string& HUNDRED() {
    static const std::string t = with_lines(100);
    return t;
}
const std::string& THOUSAND() {
    static const std::string t = with_lines(1000);
    return t;
}

// A headless window whose root is the form view of a tab with its commands
// view.
struct Scene : tovik_document::testing::HeadlessDocument {
    tovik_ui::Entity<tovik_document_view_commands::CommandsView> commands =
        tovik_document_view_commands::CommandsView::make(doc, tovik_document::testing::quiet_pool(),
                                                         app);
    tovik_ui::Entity<FormView> view;
    tovik_ui::Window* window = nullptr;

    explicit Scene(const std::string& text) : HeadlessDocument(text) {
        std::shared_ptr<tovik_ui::Entity<FormView>> slot =
            std::make_shared<tovik_ui::Entity<FormView>>();
        window = &app.open_window({1100, 760}, [slot](tovik_ui::Window&, tovik_ui::App&) {
            struct Root final : tovik_ui::View {
                std::shared_ptr<tovik_ui::Entity<FormView>> slot;
                tovik_ui::Element render(tovik_ui::Window& w, tovik_ui::App& a) override {
                    return *slot ? get_mut(*slot).render(w, a) : tovik_ui::div();
                }
            };
            auto r = std::make_shared<Root>();
            r->slot = slot;
            return r;
        });
        view = FormView::make(doc, *window, app);
        *slot = view;
        window->draw();
    }
};

// The form made for a newly opened tab: every input's control made afresh.
void BM_FirstBuild100Lines(benchmark::State& state) {
    Scene scene(HUNDRED());
    for (auto _ : state) {
        auto doc = tovik_document::Document::from_text(HUNDRED(), "other.xml", scene.app);
        benchmark::DoNotOptimize(FormView::make(doc, *scene.window, scene.app));
    }
}
BENCHMARK(BM_FirstBuild100Lines)->Unit(benchmark::kMillisecond);

// The model read of the text, the measure beside which the others stand.
void BM_ModelRead100Lines(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tovik_formats::read(HUNDRED()));
}
BENCHMARK(BM_ModelRead100Lines)->Unit(benchmark::kMillisecond);

// A rebuild of the form (inputs kept) and its next frame.
void BM_BuildAndPaint100Lines(benchmark::State& state) {
    Scene scene(HUNDRED());
    for (auto _ : state) {
        get_mut(scene.view).load(HUNDRED(), {}, scene.app);
        scene.window->draw();
    }
    state.counters["inputs"] = static_cast<double>(scene.view->state().inputs.size());
}
BENCHMARK(BM_BuildAndPaint100Lines)->Unit(benchmark::kMillisecond);

// The parts of it: the rebuild alone and the frame alone.
void BM_Build100Lines(benchmark::State& state) {
    Scene scene(HUNDRED());
    for (auto _ : state) get_mut(scene.view).load(HUNDRED(), {}, scene.app);
}
BENCHMARK(BM_Build100Lines)->Unit(benchmark::kMillisecond);

void BM_Paint100Lines(benchmark::State& state) {
    Scene scene(HUNDRED());
    for (auto _ : state) {
        scene.app.notify(scene.view.id());
        scene.window->draw();
    }
}
BENCHMARK(BM_Paint100Lines)->Unit(benchmark::kMillisecond);

// A key typed into the buyer's name and committed with Return: the structural
// edit tried, the action run by the tab (recalculation and after-change
// check), the rebuild from the written text and the next frame.
void BM_CommittedKeystrokeToFrame100Lines(benchmark::State& state) {
    Scene scene(HUNDRED());
    const std::string key = "/BG-7/BT-44#0";
    const auto& control = scene.view->state().inputs.at(key).editor.control();
    const auto input = std::get<tovik_document_fields::Editor::Line>(control).input;
    scene.window->focus(input->focus_handle());
    const char* letters = "abcdefghij";
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string k(1, letters[i++ % 10]);
        tovik_ui::TextInput::key(scene.app, input, {tovik_ui::Keystroke{.key = k}, k});
        tovik_ui::TextInput::key(scene.app, input, {tovik_ui::Keystroke{.key = "enter"}, ""});
        scene.window->draw();
    }
    state.counters["commands"] = static_cast<double>(scene.commands->count());
}
BENCHMARK(BM_CommittedKeystrokeToFrame100Lines)->Unit(benchmark::kMillisecond);

// The after-change check of the same command alone, for comparison.
void BM_AfterChangeCheck100Lines(benchmark::State& state) {
    tovik_validation_verify::install();
    const tovik_commands::meta::Meta command = *tovik_commands::meta::Meta::from_tool_text(
        "set_field", R"({"key":"/BG-7/BT-44#0","text":"x"})");
    for (auto _ : state) benchmark::DoNotOptimize(tovik_commands::meta::apply(HUNDRED(), command));
}
BENCHMARK(BM_AfterChangeCheck100Lines)->Unit(benchmark::kMillisecond);

void BM_ModelRead1000Lines(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tovik_formats::read(THOUSAND()));
}
BENCHMARK(BM_ModelRead1000Lines)->Unit(benchmark::kMillisecond);

// Over the limit: the rebuild stops at the count and draws the notice.
void BM_TooLarge1000Lines(benchmark::State& state) {
    Scene scene(THOUSAND());
    for (auto _ : state) {
        get_mut(scene.view).load(THOUSAND(), {}, scene.app);
        scene.window->draw();
    }
}
BENCHMARK(BM_TooLarge1000Lines)->Unit(benchmark::kMillisecond);

// "Build the form anyway": each rebuild keeps every input.
void BM_Anyway1000LinesRebuild(benchmark::State& state) {
    Scene scene(THOUSAND());
    get_mut(scene.view).build_anyway(scene.app);
    for (auto _ : state) get_mut(scene.view).load(THOUSAND(), {}, scene.app);
    state.counters["inputs"] = static_cast<double>(scene.view->state().inputs.size());
}
BENCHMARK(BM_Anyway1000LinesRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
