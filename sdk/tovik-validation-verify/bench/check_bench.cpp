// The cost of the after-change check on a generated 100-line invoice: the
// whole action with the check against the validation front, the check alone
// on the action's old and new text, and the action with a validator that
// finds nothing. The front builds its schema and rule sets once per thread,
// before the timed runs.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_validation_verify/verify.hpp>

namespace {

namespace meta = tovik_commands::meta;
namespace verify = tovik_commands::meta::verify;

class FindsNothing final : public verify::SchemaValidator {
  public:
    verify::Report validate_bytes(std::string_view) override { return {}; }
};

std::string load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

meta::Meta action(std::string_view tool, nlohmann::ordered_json arguments) {
    auto m = meta::Meta::from_tool(tool, std::move(arguments));
    if (!m) std::abort();
    return std::move(*m);
}

// The published example's header, then `lines` copies of its first line
// numbered 1, 2, ..., with the totals worked out for them.
std::string generated(std::size_t lines) {
    const std::string example = load(std::string(TOVIK_ARTEFACTS_DIR) +
                                     "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const std::size_t first = example.find("<cac:InvoiceLine>");
    const std::size_t end =
        example.find("</cac:InvoiceLine>", first) + std::string_view("</cac:InvoiceLine>").size();
    const std::string line = example.substr(first, end - first);
    const std::string id = "<cbc:ID>1</cbc:ID>";
    const std::size_t id_at = line.find(id);
    std::string text = example.substr(0, first);
    for (std::size_t i = 0; i < lines; ++i) {
        text.append(line, 0, id_at);
        text += "<cbc:ID>" + std::to_string(i + 1) + "</cbc:ID>";
        text.append(line, id_at + id.size());
        text += "\n    ";
    }
    text += "</Invoice>\n";
    FindsNothing nothing;
    auto done = meta::apply(text, action("recalculate_totals", nlohmann::ordered_json::object()),
                            meta::Pipeline{{}, &nothing});
    return done ? done->text : text;
}

const std::string& invoice() {
    static const std::string text = generated(100);
    return text;
}

const meta::Meta& quantity() {
    static const meta::Meta m = action("set_line_quantity", {{"line", "50"}, {"quantity", "7"}});
    return m;
}

// The timed loop of an action; the invoice and the action are made before.
void run_action(benchmark::State& state, const meta::Pipeline& pipeline) {
    for (auto _ : state) {
        auto applied = meta::apply(invoice(), quantity(), pipeline);
        if (!applied) {
            state.SkipWithError(applied.error().message().c_str());
            return;
        }
        benchmark::DoNotOptimize(applied);
    }
}

// The front with its schema and rule sets built.
tovik_validation_verify::Adapter& front() {
    static tovik_validation_verify::Adapter adapter;
    static const bool warm = (adapter.validate_bytes(invoice()), true);
    (void)warm;
    return adapter;
}

void BM_ActionWithCheck(benchmark::State& state) {
    auto& front = ::front();
    quantity();
    run_action(state, meta::Pipeline{{}, &front});
}
BENCHMARK(BM_ActionWithCheck)->Unit(benchmark::kMillisecond);

void BM_CheckAlone(benchmark::State& state) {
    auto& front = ::front();
    FindsNothing nothing;
    auto applied = meta::apply(invoice(), quantity(), meta::Pipeline{{}, &nothing});
    if (!applied) {
        state.SkipWithError(applied.error().message().c_str());
        return;
    }
    for (auto _ : state) {
        auto broken = verify::added(invoice(), applied->text, front);
        benchmark::DoNotOptimize(broken);
    }
}
BENCHMARK(BM_CheckAlone)->Unit(benchmark::kMillisecond);

void BM_ActionWithoutCheck(benchmark::State& state) {
    invoice();
    quantity();
    FindsNothing nothing;
    run_action(state, meta::Pipeline{{}, &nothing});
}
BENCHMARK(BM_ActionWithoutCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
