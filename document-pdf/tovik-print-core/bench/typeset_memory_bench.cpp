// Memory of the typesetting processes while a window prints a long invoice:
// the print view's print in one thread and the 18 template previews, one
// after the other, in another, as the print and template views make them.
// The counters give the peak of all typesetting processes together (their
// resident sets summed, sampled every 20 ms; and their proportional sets
// summed, which count the pages the processes share, such as Node's own code,
// once), what they hold 10 s after the
// last print, and the pages of the print; the 100-line invoice is the anchor.
// Memory, not time, is what this measures: one iteration each.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <pdf_render_portable/render.hpp>
#include <tovik_print_core/setup.hpp>

#include "../../pdf/src/typesetter.hpp"
#include "../tests/long_invoice.hpp"

namespace {

using tovik_print_core::setup::PrintSetup;

// The memory of this process's children, in bytes: resident, and
// proportional (a page shared by n processes counts 1/n in each).
struct Held {
    std::size_t rss = 0;
    std::size_t pss = 0;
};

std::size_t pss_of(const std::filesystem::path& proc) {
    std::ifstream rollup(proc / "smaps_rollup");
    std::string key;
    std::size_t kb = 0;
    while (rollup >> key) {
        if (key == "Pss:" && rollup >> kb) return kb * 1024;
        rollup.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

Held children_memory() {
    const auto self = ::getpid();
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    Held total;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const auto name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid: the command may hold blanks and brackets.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        if (ppid != self) continue;
        std::ifstream statm(entry.path() / "statm");
        std::size_t size = 0, resident = 0;
        if (statm >> size >> resident) total.rss += resident * page;
        total.pss += pss_of(entry.path());
    }
    return total;
}

std::size_t children_rss() { return children_memory().rss; }

// Samples the children's memory until stopped, keeping the peak.
class Sampler {
  public:
    Sampler()
        : thread_([this] {
              while (!stop_) {
                  const Held now = children_memory();
                  peak_ = std::max<std::size_t>(peak_, now.rss);
                  peak_pss_ = std::max<std::size_t>(peak_pss_, now.pss);
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~Sampler() { finish(); }
    std::size_t finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return peak_;
    }
    std::size_t peak_pss() const { return peak_pss_; }

  private:
    std::atomic<bool> stop_ = false;
    std::atomic<std::size_t> peak_ = 0;
    std::atomic<std::size_t> peak_pss_ = 0;
    std::thread thread_;
};

constexpr double MB = 1024.0 * 1024.0;

// The print view's print of an invoice of `lines` positions beside the
// previews of every template (one at a time, as for a large invoice), from
// processes started afresh. The invoice repeats the first line of a sample:
// 2,650 lines make 2 MB and some 250 pages. With the second argument 1 the
// print is kept in view as the print view keeps it (`InView`), and the views
// close once the print and the previews are made: after_10s_MB is what the
// processes hold 10 s after that.
void BM_PrintWithPreviews(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    const auto xml = tovik_print_core::testing::long_invoice(lines);
    const PrintSetup print_setup{morvelpdf_pdf::theme::theme("klassisch"), {}};
    for (auto _ : state) {
        morvelpdf_pdf::typesetter::shutdown();
        std::optional<morvelpdf_pdf::InView> view;
        if (state.range(1) != 0) view.emplace("klassisch");
        Sampler sampler;
        double pages = 0;
        std::string failure;
        std::thread print([&, for_view = view ? view->id() : 0] {
            const morvelpdf_pdf::InView::Typesetting held(for_view);
            auto marked = print_setup.render(xml, tovik_print_core::setup::read_file,
                                             morvelpdf_pdf::Lines::Later);
            if (!marked) {
                failure = marked.error();
                return;
            }
            const auto count = pdf_render_portable::page_count(marked->pdf);
            pages = count ? static_cast<double>(*count) : 0;
        });
        std::size_t previews = 0;
        for (const auto& theme : tovik_print_core::setup::templates()) {
            const PrintSetup setup{&theme, {}};
            if (setup.render_first_page(xml)) ++previews;
        }
        print.join();
        const auto peak = sampler.finish();
        state.counters["in_view_MB"] = static_cast<double>(children_rss()) / MB;
        view.reset();
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(10));
        state.counters["peak_MB"] = static_cast<double>(peak) / MB;
        state.counters["peak_pss_MB"] = static_cast<double>(sampler.peak_pss()) / MB;
        state.counters["after_10s_MB"] = static_cast<double>(children_rss()) / MB;
        state.counters["pages"] = pages;
        state.counters["previews"] = static_cast<double>(previews);
        state.counters["xml_MB"] = static_cast<double>(xml.size()) / MB;
    }
}
BENCHMARK(BM_PrintWithPreviews)
    ->ArgsProduct({{100, 1000, 2650}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
