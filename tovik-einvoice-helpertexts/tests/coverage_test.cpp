// Walks the published rule files and checks that every rule id of every rule
// set resolves to a text or a reason, apart from the pairs listed as still
// missing; and that no text merely repeats the rule's own message.

#include <tovik_einvoice_helpertexts/lookup.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tovik_einvoice_helpertexts;
namespace fs = std::filesystem;

struct Source {
    std::string_view dir;
    bool xrechnung_selection = false;
};

struct SetSources {
    std::string_view set;
    std::vector<Source> sources;
};

// The rule files each rule set runs, in step order.
const std::vector<SetSources>& set_sources() {
    static const std::vector<SetSources> table = {
        {"en16931-cii", {{"cen-en-16931-cii"}}},
        {"en16931-ubl", {{"cen-en-16931-ubl"}}},
        {"facturx-basic", {{"factur-x-basic"}}},
        {"facturx-basic-wl", {{"factur-x-basic-wl"}}},
        {"facturx-en16931", {{"factur-x-en16931"}}},
        {"facturx-extended", {{"factur-x-extended"}}},
        {"facturx-minimum", {{"factur-x-minimum"}}},
        {"fr-ctc-cdar", {}},
        {"fr-ctc-cii-en16931", {{"cen-en-16931-cii-fnfe-preprocessed"}, {"br-fr-flux-2-cii"}}},
        {"fr-ctc-cii-extended", {{"extended-ctc-fr-cii"}, {"br-fr-flux-2-cii"}}},
        {"fr-ctc-facturx-basicwl", {{"factur-x-basic-wl"}, {"br-fr-flux-2-factur-x-packaging"}}},
        {"fr-ctc-facturx-en16931", {{"factur-x-en16931"}, {"br-fr-flux-2-factur-x-packaging"}}},
        {"fr-ctc-facturx-extended", {{"factur-x-extended"}, {"br-fr-flux-2-factur-x-packaging"}}},
        {"fr-ctc-ubl-en16931", {{"cen-en-16931-ubl-fnfe-preprocessed"}, {"br-fr-flux-2-ubl"}}},
        {"fr-ctc-ubl-extended", {{"extended-ctc-fr-ubl"}, {"br-fr-flux-2-ubl"}}},
        {"peppol-bis3", {{"cen-en-16931-ubl-peppol-packaging"}, {"peppol-bis-3-0-national-rules"}}},
        {"peppol-bis3-cii",
         {{"cen-en-16931-cii-peppol-packaging"}, {"peppol-bis-3-0-national-rules-cii"}}},
        {"xrechnung-cii",
         {{"cen-en-16931-cii"},
          {"xrechnung-br-de-cii"},
          {"peppol-bis-3-0-national-rules-cii", true}}},
        {"xrechnung-ubl",
         {{"cen-en-16931-ubl"}, {"xrechnung-br-de-ubl"}, {"peppol-bis-3-0-national-rules", true}}},
    };
    return table;
}

bool in_xrechnung_selection(std::string_view id) {
    static const std::set<std::string, std::less<>> ids = [] {
        std::set<std::string, std::less<>> s;
        for (const int n : {1,  5,  8,  10, 20,  40,  41,  42,  43,  44, 46,
                            53, 54, 55, 61, 101, 110, 111, 120, 121, 130}) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "PEPPOL-EN16931-R%03d", n);
            s.insert(buf);
        }
        return s;
    }();
    return ids.contains(id);
}

// Plain text: tags dropped, the five entities read, white space collapsed,
// lower case.
std::string plain(std::string_view text) {
    std::string out;
    bool space = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<') {
            const auto end = text.find('>', i);
            if (end == std::string_view::npos) break;
            i = end;
            space = true;
            continue;
        }
        if (c == '&') {
            static const std::pair<std::string_view, char> entities[] = {
                {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
            for (const auto& [name, ch] : entities) {
                if (text.substr(i).starts_with(name)) {
                    c = ch;
                    i += name.size() - 1;
                    break;
                }
            }
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        if (space && !out.empty()) out.push_back(' ');
        space = false;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// (rule id, message) of every assert and report with an id.
void scan(std::string text, std::map<std::string, std::vector<std::string>>& rules,
          bool selection) {
    for (auto open = text.find("<!--"); open != std::string::npos; open = text.find("<!--", open)) {
        const auto close = text.find("-->", open);
        text.erase(open, close == std::string::npos ? std::string::npos : close + 3 - open);
    }
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        // The tag ends at the first '>' outside quotes: tests may hold "x > 0".
        auto end = at + 1;
        for (char quote = 0; end < text.size(); ++end) {
            const char c = text[end];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (end >= text.size()) break;
        std::string_view tag(text.data() + at + 1, end - at - 1);
        auto name_end = tag.find_first_of(" \t\r\n/");
        std::string_view name = tag.substr(0, name_end);
        if (const auto colon = name.find(':'); colon != std::string_view::npos) {
            name.remove_prefix(colon + 1);
        }
        if (name != "assert" && name != "report") continue;
        std::size_t id_at = std::string_view::npos;
        for (auto p = tag.find("id="); p != std::string_view::npos; p = tag.find("id=", p + 1)) {
            if (p > 0 && std::isspace(static_cast<unsigned char>(tag[p - 1]))) {
                id_at = p;
                break;
            }
        }
        if (id_at == std::string_view::npos) continue;
        const char quote = tag[id_at + 3];
        const auto id_end = tag.find(quote, id_at + 4);
        std::string id(tag.substr(id_at + 4, id_end - id_at - 4));
        if (selection && !in_xrechnung_selection(id)) continue;
        std::string message;
        if (!tag.ends_with('/')) {
            const std::string closing = "</" + std::string(tag.substr(0, name_end));
            const auto stop = text.find(closing, end);
            if (stop != std::string::npos) {
                message = plain(std::string_view(text).substr(end + 1, stop - end - 1));
            }
        }
        auto& messages = rules[id];
        if (!message.empty()) messages.push_back(std::move(message));
    }
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::vector<std::string>> walk(const SetSources& s) {
    std::map<std::string, std::vector<std::string>> rules;
    const fs::path base = fs::path(TOVIK_ARTEFACTS_DIR) / "rules";
    for (const auto& source : s.sources) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(base / source.dir)) {
            if (entry.path().extension() == ".sch") files.push_back(entry.path());
        }
        std::ranges::sort(files);
        for (const auto& f : files) scan(read(f), rules, source.xrechnung_selection);
    }
    return rules;
}

struct Missing {
    std::string_view set;
    std::string_view rule;
    friend auto operator<=>(const Missing&, const Missing&) = default;
};

// Generated: may be empty once every rule has a text or a reason.
const std::vector<Missing> MISSING = {
#include "missing.inc"
};

// The count of pairs still without text or reason; lower it as texts land,
// never raise it.
constexpr std::size_t MISSING_CEILING = 0;

TEST(Coverage, EveryRuleIdResolvesOrIsListedAsMissing) {
    const std::set<Missing> missing(MISSING.begin(), MISSING.end());
    EXPECT_LE(missing.size(), MISSING_CEILING);

    std::set<std::string> distinct;
    std::size_t total = 0, resolved = 0, reasons = 0;
    std::vector<std::string> gaps, stale, restated;
    for (const auto& s : set_sources()) {
        const auto rules = walk(s);
        const auto rs = data::Ruleset::find(s.set);
        ASSERT_TRUE(rs) << s.set;
        std::size_t here = 0, reasons_here = 0;
        for (const auto& [id, messages] : rules) {
            distinct.insert(id);
            const bool listed = missing.contains(Missing{s.set, id});
            const auto found = look_up(*rs, id, Lang::English);
            if (std::holds_alternative<std::monostate>(found)) {
                if (!listed) gaps.push_back(std::string(s.set) + " " + id);
                continue;
            }
            if (listed) stale.push_back(std::string(s.set) + " " + id);
            if (std::holds_alternative<Reason>(found)) {
                ++reasons_here;
                continue;
            }
            ++here;
            for (const auto lang : {Lang::German, Lang::English}) {
                const auto text = std::get<RuleText>(look_up(*rs, id, lang));
                const auto ours = plain(text.message);
                for (const auto& m : messages) {
                    if (ours == m) restated.push_back(std::string(s.set) + " " + id);
                }
            }
        }
        total += rules.size();
        resolved += here;
        reasons += reasons_here;
        std::printf("[ rule set ] %-24s %5zu rule ids, %5zu with text, %4zu with reason\n",
                    std::string(s.set).c_str(), rules.size(), here, reasons_here);
    }
    std::printf(
        "[ all      ] %zu distinct rule ids; %zu (set, rule) pairs: %zu text, %zu reason, "
        "%zu missing\n",
        distinct.size(), total, resolved, reasons, missing.size());
    EXPECT_EQ(resolved + reasons + missing.size(), total);
    EXPECT_TRUE(gaps.empty()) << "first gap: " << (gaps.empty() ? "" : gaps.front()) << " ("
                              << gaps.size() << ")";
    EXPECT_TRUE(stale.empty()) << "listed as missing but resolved: "
                               << (stale.empty() ? "" : stale.front());
    EXPECT_TRUE(restated.empty()) << "text repeats the rule's message: "
                                  << (restated.empty() ? "" : restated.front());
    // Every rule id of the files is in the table of rule ids.
    for (const auto& id : distinct) {
        EXPECT_TRUE(std::ranges::binary_search(data::RULES, std::string_view(id))) << id;
    }
}

}  // namespace
