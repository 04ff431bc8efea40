// The engine over a generated graph of 1,000,000 model objects with 100 simple
// rules, beside the walk alone over the same graph (an empty profile) as its
// anchor.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <zandor_model/registry.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/engine.hpp>

namespace {

using namespace zandor_validation;
using zandor_expr::Value;

constexpr std::size_t OBJECTS = 1'000'000;
constexpr std::size_t BRANCHING = 10;
constexpr std::size_t TYPES = 20;

std::string type_name(std::size_t t) { return fmt::format("T{}", t); }

class BenchObject final : public ModelObject {
  public:
    BenchObject(std::string_view type, std::uint64_t id, const std::vector<ModelHandle>& all)
        : type_(type), id_(id), all_(all), name_(Value::string(fmt::format("object {}", id))) {}
    std::string_view type_name() const override { return type_; }
    std::optional<Value> property(std::string_view name) const override {
        if (name == "value") return Value::integer(static_cast<std::int64_t>(id_));
        if (name == "name") return name_;
        if (name == "flag") return Value::boolean(id_ % 3 == 0);
        return std::nullopt;
    }
    std::vector<ModelHandle> linked(std::string_view) const override {
        std::vector<ModelHandle> kids;
        for (std::size_t i = id_ * BRANCHING + 1;
             i <= id_ * BRANCHING + BRANCHING && i < all_.size(); ++i)
            kids.push_back(all_[i]);
        return kids;
    }
    std::span<const std::string_view> link_names() const override {
        static constexpr std::string_view NAMES[] = {"kids"};
        return NAMES;
    }
    std::uint64_t id() const override { return id_; }

  private:
    std::string_view type_;
    std::uint64_t id_;
    const std::vector<ModelHandle>& all_;
    Value name_;
};

struct Fixture {
    std::vector<std::string> type_names;
    std::vector<ModelHandle> objects;
    zandor_model::TypeRegistry registry;
    zandor_profile::Profile rules;
    zandor_profile::Profile empty;

    Fixture() : registry(make_registry()) {
        for (std::size_t t = 0; t < TYPES; ++t) type_names.push_back(type_name(t));
        objects.reserve(OBJECTS);
        for (std::size_t i = 0; i < OBJECTS; ++i)
            objects.push_back(std::make_shared<BenchObject>(type_names[i % TYPES], i, objects));
        const char* tests[] = {"value >= 0", "name != ''", "value < 100000000 && name.length > 3",
                               "flag || value % 3 != 0", "value + 1 > value"};
        std::uint32_t n = 1;
        for (std::size_t t = 0; t < TYPES; ++t) {
            for (const char* test : tests) {
                zandor_profile::Rule rule;
                rule.object = type_names[t];
                rule.test = test;
                rule.id = {"BENCH", "1", n++};
                rule.error.message = "value %1";
                rule.error.arguments = {"value"};
                rules.rules.push_back(std::move(rule));
            }
        }
    }

    static zandor_model::TypeRegistry make_registry() {
        std::string text = "type Node { }\n";
        for (std::size_t t = 0; t < TYPES; ++t)
            text += fmt::format("type {} extends Node {{ }}\n", type_name(t));
        const std::string_view texts[] = {text};
        return *zandor_model::TypeRegistry::from_sources(texts);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void run(benchmark::State& state, const zandor_profile::Profile& profile) {
    Fixture& f = fixture();
    const Engine engine(profile, f.registry);
    std::uint64_t checks = 0;
    for (auto _ : state) {
        const ValidationResult r = engine.run_with(f.objects[0], 0);
        checks += r.checks_run;
        if (!r.compliant) state.SkipWithError("the generated graph should pass every rule");
        benchmark::DoNotOptimize(r);
    }
    state.counters["objects/s"] = benchmark::Counter(
        static_cast<double>(OBJECTS * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["checks/s"] =
        benchmark::Counter(static_cast<double>(checks), benchmark::Counter::kIsRate);
}

// Anchor: the walk alone (visiting, paths, type lookup) without any rule.
void BM_WalkOnly(benchmark::State& state) { run(state, fixture().empty); }
// Target: at least 2 million rule checks per second on one core.
void BM_Engine100Rules(benchmark::State& state) { run(state, fixture().rules); }

BENCHMARK(BM_WalkOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Engine100Rules)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
