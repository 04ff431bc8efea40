// Instance verdicts judged by Xerces-C: the plain sample invoices, the invoices inside the test
// sets and the mutated copies of the valid samples, each written with its xsi:schemaLocation
// naming the local schema copy, checked in one SAX2Count run per schema set.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/instance_mutations.hpp"
#include "support/xerces.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tovik_xsd;
using namespace tovik_xsd::testing;

struct Case {
    std::string name;
    SetId set;
    std::string text;
    fs::path file;  // the file Xerces reads: the first case's of the same set and text
};

// The files of a list that Xerces reported an error or fatal error for.
std::set<std::string> xerces_rejected(const std::string& sax2count, const fs::path& dir,
                                      const std::vector<fs::path>& files) {
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "list.txt");
        for (const fs::path& f : files) out << f.string() << "\n";
    }
    std::string cmd = "cd '" + dir.string() + "' && '" + sax2count +
                      "' -v=always -l list.txt > out.txt 2> err.txt";
    int rc = std::system(cmd.c_str());
    (void)rc;
    std::set<std::string> rejected;
    std::ifstream err(dir / "err.txt");
    std::string line;
    while (std::getline(err, line)) {
        for (std::string_view head : {"Fatal Error at file ", "Error at file "}) {
            if (!line.starts_with(head)) continue;
            auto comma = line.find(", line ");
            rejected.insert(line.substr(head.size(), comma - head.size()));
            break;
        }
    }
    return rejected;
}

TEST(XercesInstances, VerdictsEqualThoseOfXerces) {
    std::string sax2count = find_sax2count();
    if (sax2count.empty()) GTEST_SKIP() << "SAX2Count (libxerces-c-samples) is not installed";
    auto plain = plain_samples();
    if (plain.empty()) GTEST_SKIP() << "the sample invoices are not available";
    ScratchDir dir("tovik_xsd_instances");
    std::vector<Case> cases;
    // Cases of the same set and text (a mutation that changes nothing in a sample, an invoice
    // that two test sets hold) are one file for Xerces: its verdict is a function of the two.
    std::map<std::pair<SetId, std::string>, fs::path> files_by_text;
    auto add = [&](std::string name, SetId set, const std::string& text) {
        fs::path entry = artefacts() / "schemas" / set_info(set).dir / set_info(set).entry;
        auto located = with_schema_location(text, entry.string());
        if (!located) return;
        auto [at, fresh] = files_by_text.try_emplace(
            {set, *located}, dir.path / ("case" + std::to_string(files_by_text.size()) + ".xml"));
        if (fresh) write_file(at->second, *located);
        cases.push_back({std::move(name), set, *located, at->second});
    };
    for (const Instance& s : plain) {
        add("plain " + s.name, s.set, s.text);
        if (s.set == SetId::Cii) add("factur-x " + s.name, SetId::FacturX, s.text);
        for (std::size_t row = 0; row < std::size(MUTATIONS); ++row)
            if (auto m = mutate(s, row))
                add(std::string(MUTATIONS[row].name) + " " + s.name, s.set, *m);
    }
    for (const Instance& s : test_set_invoices()) add("test set " + s.name, s.set, s.text);
    // Lists of one schema set each (Xerces keeps the first grammar of a namespace for a whole
    // run), run four at a time.
    std::vector<std::vector<fs::path>> lists;
    for (const SetInfo& set : SETS) {
        std::vector<fs::path> files;
        for (const auto& [key, file] : files_by_text) {
            if (key.first != set.id) continue;
            files.push_back(file);
            if (files.size() == 200) lists.push_back(std::exchange(files, {}));
        }
        if (!files.empty()) lists.push_back(std::move(files));
    }
    std::vector<std::set<std::string>> results(lists.size());
    for (std::size_t first = 0; first < lists.size(); first += 4) {
        std::vector<std::thread> runs;
        for (std::size_t i = first; i < std::min(first + 4, lists.size()); ++i)
            runs.emplace_back([&, i] {
                results[i] =
                    xerces_rejected(sax2count, dir.path / ("run" + std::to_string(i)), lists[i]);
            });
        for (auto& t : runs) t.join();
    }
    std::set<std::string> rejected;
    for (const auto& r : results) rejected.insert(r.begin(), r.end());
    int agree = 0;
    for (const Case& c : cases) {
        api::Report r = validator(c.set).validate_named(c.file.string(), c.text);
        bool ours = r.outcome != api::Outcome::Valid;
        bool theirs = rejected.contains(c.file.string());
        if (ours == theirs) {
            ++agree;
        } else {
            ADD_FAILURE() << c.name << ": ours " << (ours ? "invalid" : "valid") << ", Xerces "
                          << (theirs ? "invalid" : "valid");
        }
    }
    std::printf(
        "[ summary ] Xerces agrees on %d of %zu instance verdicts (%zu distinct files, %zu "
        "rejected by it)\n",
        agree, cases.size(), files_by_text.size(), rejected.size());
    EXPECT_EQ(agree, static_cast<int>(cases.size()));
}

}  // namespace
