// The carried profiles over PDF/A files of other producers (Typst,
// Ghostscript) and over damaged copies of them, made at test time by
// tests/fixtures/make_fixtures.py.

#include <einvoice_rules_pdfa/counts.hpp>
#include <einvoice_rules_pdfa/rules.hpp>
#include <zandor_model/registry.hpp>
#include <zandor_parser/document.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/bridge/cos.hpp>
#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/validate.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace rules = einvoice_rules_pdfa;

struct Fixture {
    std::string name;
    std::string flavour;
    std::string kind;  // "clean", "damaged" or "robust"
    std::vector<std::uint8_t> bytes;
};

struct Data {
    std::string skipped;  // why nothing could be made
    std::string notes;    // the script's report of what it skipped
    std::vector<Fixture> fixtures;
    std::optional<zandor_model::TypeRegistry> model;
    std::map<std::string, zandor_profile::Profile, std::less<>> profiles;  // by flavour
};

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Data make_data() {
    Data data;
    auto model = zandor_model::TypeRegistry::from_sources(rules::MODEL());
    if (model) data.model = std::move(*model);
    for (const rules::ProfileDescriptor* d : rules::PROFILES()) {
        if (auto p = zandor_profile::Profile::from_xml(d->xml))
            data.profiles.emplace(std::string(d->flavour), std::move(*p));
    }
    rules::install_nested_sources();

    // The files are made once per build tree and script version: each test
    // runs in a process of its own, and the first one makes them under an
    // exclusive lock while the others wait. Reading holds the lock shared, so
    // that no process clears and makes the files again while another reads.
    const fs::path dir = EINVOICE_RULES_PDFA_FIXTURE_CACHE;
    const fs::path script = fs::path(EINVOICE_RULES_PDFA_DIR) / "tests/fixtures/make_fixtures.py";
    fs::create_directories(dir.parent_path());
    struct Lock {
        int fd;
        ~Lock() {
            if (fd >= 0) ::close(fd);
        }
    } lock{::open((dir.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)};
    if (lock.fd >= 0) ::flock(lock.fd, LOCK_EX);
    std::error_code error;
    // A run that had to skip a producer is made again next time.
    const bool fresh =
        fs::exists(dir / "manifest.tsv") &&
        fs::last_write_time(dir / "manifest.tsv", error) >= fs::last_write_time(script, error) &&
        read_text(dir.string() + ".notes").find("skipped:") == std::string::npos;
    if (!fresh) {
        fs::remove_all(dir);
        const std::string command = fmt::format(
            "'{}' '{}' --out '{}' --node-modules '{}' --xml "
            "'{}/samples/cen-en16931/cii/examples/CII_example4.xml' > '{}.notes' 2>&1",
            EINVOICE_RULES_PDFA_PYTHON, script.string(), dir.string(), TOVIK_NODE_MODULES_DIR,
            TOVIK_ARTEFACTS_DIR, dir.string());
        if (std::system(command.c_str()) != 0) {
            fs::remove(dir / "manifest.tsv", error);
            data.skipped = "the fixture script failed: " + read_text(dir.string() + ".notes");
        }
    }
    if (lock.fd >= 0) ::flock(lock.fd, LOCK_SH);
    data.notes = read_text(dir.string() + ".notes");
    if (!data.skipped.empty()) return data;
    std::ifstream manifest(dir / "manifest.tsv");
    std::string line;
    while (std::getline(manifest, line)) {
        std::stringstream row(line);
        Fixture f;
        std::getline(row, f.name, '\t');
        std::getline(row, f.flavour, '\t');
        std::getline(row, f.kind, '\t');
        f.bytes = read_bytes(dir / f.name);
        data.fixtures.push_back(std::move(f));
    }
    if (data.fixtures.empty()) data.skipped = "no producer available: " + data.notes;
    return data;
}

const Data& data() {
    static const Data made = make_data();
    return made;
}

class PdfaFixtures : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!data().skipped.empty()) GTEST_SKIP() << data().skipped;
        ASSERT_TRUE(data().model.has_value());
        ASSERT_EQ(data().profiles.size(), 11u);
        if (!data().notes.empty()) std::printf("%s", data().notes.c_str());
    }

    static zandor_validation::ValidationResult validate(const Fixture& f,
                                                        const zandor_profile::Profile& profile) {
        auto result = zandor_validation::validate_bytes_with(f.bytes, profile, *data().model,
                                                             zandor_validation::Detail::Outcomes);
        if (!result) {
            ADD_FAILURE() << f.name << " under " << profile.flavour << ": "
                          << result.error().display();
            return {};
        }
        return std::move(*result);
    }

    static std::set<std::string> failed_ids(const zandor_validation::ValidationResult& r) {
        std::set<std::string> ids;
        for (const auto& check : r.failed_checks) ids.insert(check.rule.display());
        return ids;
    }
};

TEST_F(PdfaFixtures, TheScriptMakesTheCountedFilesWhenEveryProducerIsThere) {
    if (data().notes.find("skipped:") != std::string::npos) GTEST_SKIP() << "a producer is missing";
    EXPECT_EQ(data().fixtures.size(), rules::counts::CONFORMANCE_FIXTURES);
}

// The model texts declare what the objects answer: walking every fixture's
// object graph as the engine does, every object's type is declared, every
// property declared for it (or a supertype) answers a value and every link it
// offers is declared.
TEST_F(PdfaFixtures, TheModelDeclaresWhatTheObjectsAnswer) {
    const zandor_model::TypeRegistry& model = *data().model;
    std::map<std::string, std::set<std::string>> problems;  // type -> what is wrong
    std::set<std::string> types;
    for (const Fixture& f : data().fixtures) {
        auto doc = zandor_parser::document::PdfDocument::from_bytes(
            zandor_parser::Bytes(f.bytes.begin(), f.bytes.end()));
        if (!doc) continue;
        zandor_validation::bridge::FLAVOUR_PART = zandor_validation::flavour_part(f.flavour);
        const auto shared =
            std::make_shared<const zandor_parser::document::PdfDocument>(std::move(*doc));
        std::set<std::pair<std::string, std::uint64_t>> seen;
        std::vector<zandor_validation::ModelHandle> stack = {
            zandor_validation::bridge::cos::cos_document(shared)};
        while (!stack.empty() && seen.size() < 200000) {
            const auto object = stack.back();
            stack.pop_back();
            const std::string type(object->type_name());
            if (!seen.emplace(type, object->id()).second) continue;
            types.insert(type);
            if (model.find(type) == nullptr) {
                problems[type].insert("type not declared");
                continue;
            }
            std::set<std::string> links;
            for (std::optional<std::string_view> t = type; t; t = model.parent(*t)) {
                const zandor_model::TypeDef* def = model.find(*t);
                for (const auto& p : def->properties)
                    if (!object->property(p.name))
                        problems[type].insert("does not answer " + std::string(*t) + "." + p.name);
                for (const auto& l : def->links) links.insert(l.name);
            }
            for (std::string_view link : object->link_names()) {
                if (!links.contains(std::string(link)))
                    problems[type].insert("offers the undeclared link " + std::string(link));
                for (auto& child : object->linked(link)) stack.push_back(std::move(child));
            }
        }
    }
    std::string report;
    for (const auto& [type, what] : problems)
        report += fmt::format("{}: {}\n", type, fmt::join(what, "; "));
    EXPECT_TRUE(problems.empty()) << report;
    // The walk reaches every layer.
    for (const char* type :
         {"CosDocument",    "CosTrailer",       "CosInfo",         "CosStream",
          "PDDocument",     "PDPage",           "PDContentStream", "Op_TJ_Big",
          "PDType0Font",    "PDCIDFont",        "CIDGlyph",        "PDICCBased",
          "PDOutputIntent", "ICCOutputProfile", "MainXMPPackage",  "PDFAIdentification",
          "EmbeddedFile",   "PDType1Font",      "Glyph",           "PDExtGState"})
        EXPECT_TRUE(types.contains(type))
            << type << " never reached; reached: " << fmt::format("{}", fmt::join(types, " "));
}

// An evaluation error without its object path, so that one fault shows once.
std::string without_path(const std::string& error) {
    const std::size_t at = error.find(" @ ");
    const std::size_t colon = at == std::string::npos ? at : error.find(": ", at);
    return colon == std::string::npos ? error : error.substr(0, at) + error.substr(colon);
}

TEST_F(PdfaFixtures, EveryProfileRunsOverEveryFixtureWithoutEvaluationErrors) {
    std::map<std::string, std::set<std::string>> problems;  // error -> fixtures
    for (const Fixture& f : data().fixtures) {
        for (const auto& [flavour, profile] : data().profiles) {
            for (const std::string& e : validate(f, profile).errors)
                problems[without_path(e)].insert(f.name);
        }
    }
    std::string report;
    for (const auto& [error, files] : problems)
        report += fmt::format("{}\n    in {}\n", error, fmt::join(files, ", "));
    EXPECT_TRUE(problems.empty()) << report;
}

TEST_F(PdfaFixtures, EachCleanFilePassesItsOwnFlavour) {
    for (const Fixture& f : data().fixtures) {
        if (f.kind != "clean") continue;
        const auto result = validate(f, data().profiles.find(f.flavour)->second);
        std::vector<std::string> failures;
        for (const auto& c : result.failed_checks)
            failures.push_back(fmt::format("{} @ {}: {}", c.rule.display(), c.context, c.message));
        EXPECT_TRUE(failures.empty()) << f.name << " (" << f.flavour << "):\n"
                                      << fmt::format("{}", fmt::join(failures, "\n"));
        EXPECT_TRUE(result.errors.empty()) << f.name;
    }
}

// The rules each damaged copy fires under its flavour, and nothing else.
TEST_F(PdfaFixtures, EachDamagedCopyFiresExactlyItsRules) {
    const std::map<std::string, std::set<std::string>> expected = {
        // The catalog must point at the XMP metadata stream.
        {"damaged-no-xmp.pdf", {"ISO_19005_3 6.6.2.1-t1"}},
        // Typst paints only in an ICC-based space, which needs no output intent.
        {"damaged-no-outputintent-typst.pdf", {}},
        // Ghostscript paints in DeviceGray and DeviceRGB, which need one.
        {"damaged-no-outputintent-gs.pdf", {"ISO_19005_3 6.2.4.3-t1", "ISO_19005_3 6.2.4.3-t2"}},
        {"damaged-javascript.pdf", {"ISO_19005_3 6.5.1-t1"}},
        {"damaged-font-not-embedded.pdf", {"ISO_19005_3 6.2.11.4.1-t1"}},
        {"damaged-encrypted.pdf", {"ISO_19005_3 6.1.3-t2"}},
        // The nested validation of the embedded file finds no PDF/A-1 or -2.
        {"damaged-2b-embedding-plain-pdf.pdf", {"ISO_19005_2 6.8-t1"}},
        {"damaged-transparency-typst-1b.pdf", {"ISO_19005_1 6.4-t1", "ISO_19005_1 6.4-t6"}},
        {"damaged-transparency-gs-1b.pdf", {"ISO_19005_1 6.4-t1", "ISO_19005_1 6.4-t6"}},
    };
    std::size_t seen = 0;
    for (const Fixture& f : data().fixtures) {
        if (f.kind != "damaged") continue;
        ++seen;
        const auto want = expected.find(f.name);
        ASSERT_NE(want, expected.end()) << f.name << " has no expected rule set";
        const auto result = validate(f, data().profiles.find(f.flavour)->second);
        std::vector<std::string> fired;
        for (const auto& c : result.failed_checks)
            fired.push_back(fmt::format("{} @ {}: {}", c.rule.display(), c.context, c.message));
        EXPECT_EQ(failed_ids(result), want->second) << f.name << " (" << f.flavour << ") fired:\n"
                                                    << fmt::format("{}", fmt::join(fired, "\n"));
    }
    EXPECT_GT(seen, 0u) << "no damaged copy was made";
}

}  // namespace
