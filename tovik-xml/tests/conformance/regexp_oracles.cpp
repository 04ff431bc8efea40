// Regular expressions and Unicode tables judged from outside: the table of
// pattern cases against Xerces-C's pattern facets (SAX2Count), and every code
// point of every category and block against npm @unicode/unicode-4.0.1.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <tovik_common/utf8.hpp>

#include "../regexp_cases.hpp"
#include "tovik_xml/regexp.hpp"
#include "tovik_xml/regexp/unicode.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tovik_xml::regexp;

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 65536> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

bool on_path(const char* tool) {
    return std::system(fmt::format("command -v {} >/dev/null 2>&1", tool).c_str()) == 0;
}

// Text as XML character data or attribute content: every character outside
// printable ASCII, and the markup characters, as references.
std::string xml_escape(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = tovik_common::utf8::next_loose(text, pos);
        if (c >= 0x20 && c < 0x7F && c != '<' && c != '&' && c != '"' && c != '>') {
            out.push_back(static_cast<char>(c));
        } else {
            out += fmt::format("&#x{:X};", static_cast<std::uint32_t>(c));
        }
    }
    return out;
}

enum class Verdict { Match, NoMatch, BadPattern };

const char* name(Verdict v) {
    return v == Verdict::Match ? "match" : v == Verdict::NoMatch ? "no match" : "bad pattern";
}

struct OracleCase {
    std::string pattern;
    std::string text;
    Verdict expected;
};

TEST(XercesPatterns, SameVerdicts) {
    if (!on_path("SAX2Count")) GTEST_SKIP() << "SAX2Count (libxerces-c-samples) is not installed";
    std::vector<OracleCase> rows;
    for (const auto& c : cases::MATCH_CASES) {
        if (c.oracle != cases::Oracle::Same) continue;
        rows.push_back({std::string(c.pattern), std::string(c.text),
                        c.match ? Verdict::Match : Verdict::NoMatch});
    }
    rows.push_back({std::string(50, '(') + "a" + std::string(50, ')'), "a", Verdict::Match});
    // Patterns both must refuse. Departures: a bound above 2147483647 and 51
    // nested groups are refused here only (Xerces-C has no such limits).
    for (const char* bad : {"a{,3}", "a**", "a)", "(a|b", "[a", "[b-a]", "\\q", "\\pL", "\\p{Xx}",
                            "[a-\\d]", "a{2", "[a-", "[a-[b]", "\\p{Ix}", "\\p{Lx}"}) {
        rows.push_back({bad, "a", Verdict::BadPattern});
    }
    fs::path dir = fs::temp_directory_path() / fmt::format("tovik-xerces-{}", ::getpid());
    fs::create_directories(dir);
    std::ofstream list(dir / "list");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::ofstream(dir / fmt::format("s{}.xsd", i))
            << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:t"
            << i << "\"><xs:element name=\"v\"><xs:simpleType><xs:restriction base=\"xs:string\">"
            << "<xs:pattern value=\"" << xml_escape(rows[i].pattern) << "\"/>"
            << "</xs:restriction></xs:simpleType></xs:element></xs:schema>";
        std::ofstream(dir / fmt::format("i{}.xml", i))
            << "<v xmlns=\"urn:t" << i
            << "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xsi:schemaLocation=\"urn:t"
            << i << " s" << i << ".xsd\">" << xml_escape(rows[i].text) << "</v>";
        list << (dir / fmt::format("i{}.xml", i)).string() << "\n";
    }
    list.close();
    std::string out =
        run(fmt::format("cd '{}' && SAX2Count -v=always -l list 2>&1 >/dev/null", dir.string()));
    // One section per file, from its "==Parsing==" line on.
    std::map<std::size_t, std::string> sections;
    std::size_t at = 0;
    while ((at = out.find("==Parsing== ", at)) != std::string::npos) {
        std::size_t end = out.find("==Parsing== ", at + 1);
        std::string section = out.substr(at, end == std::string::npos ? end : end - at);
        std::size_t i_pos = section.find("/i");
        std::size_t index = std::strtoul(section.c_str() + i_pos + 2, nullptr, 10);
        sections[index] = section;
        at = end == std::string::npos ? out.size() : end;
    }
    int passed = 0, failed = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(sections.contains(i)) << "no Xerces answer for row " << i;
        const std::string& s = sections[i];
        Verdict xerces = s.find(".xsd, line") != std::string::npos ? Verdict::BadPattern
                         : s.find("Error at") != std::string::npos ? Verdict::NoMatch
                                                                   : Verdict::Match;
        // Ours.
        Verdict ours;
        auto r = Regexp::compile(rows[i].pattern);
        if (!r) {
            ours = Verdict::BadPattern;
        } else {
            auto m = (*r)->exec(rows[i].text);
            ours = m && *m ? Verdict::Match : Verdict::NoMatch;
        }
        EXPECT_EQ(ours, rows[i].expected) << rows[i].pattern;
        if (xerces == ours) {
            ++passed;
        } else {
            ++failed;
            ADD_FAILURE() << "pattern " << rows[i].pattern << " on \"" << rows[i].text
                          << "\": Xerces " << name(xerces) << ", ours " << name(ours) << "\n"
                          << s;
        }
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    fs::remove_all(dir);
}

fs::path unicode_package() { return fs::path(TOVIK_NODE_MODULES_DIR) / "@unicode/unicode-4.0.1"; }

// Ranges of every general category and block of the package, one per line:
// "cat Lu 65 90" or "block Basic_Latin 0 127".
std::string dump_package_ranges() {
    std::string script = fmt::format(R"(
const base = '{}';
const fs = require('fs');
for (const [kind, dir] of [['cat', 'General_Category'], ['block', 'Block']]) {{
  for (const name of fs.readdirSync(base + '/' + dir)) {{
    if (!fs.statSync(base + '/' + dir + '/' + name).isDirectory()) continue;
    const pts = require(base + '/' + dir + '/' + name + '/code-points.js');
    let out = [];
    let start = -1, prev = -2;
    for (const c of pts) {{
      if (c !== prev + 1) {{ if (start >= 0) out.push(kind + ' ' + name + ' ' + start + ' ' + prev); start = c; }}
      prev = c;
    }}
    if (start >= 0) out.push(kind + ' ' + name + ' ' + start + ' ' + prev);
    process.stdout.write(out.join('\n') + '\n');
  }}
}})",
                                     unicode_package().string());
    fs::path file = fs::temp_directory_path() / fmt::format("tovik-ucd-{}.js", ::getpid());
    std::ofstream(file) << script;
    std::string out = run(fmt::format("node '{}'", file.string()));
    fs::remove(file);
    return out;
}

std::string normalise(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '_' || c == '-' || c == ' ') continue;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

TEST(UnicodeTables, EveryCodePointAsTheDataPackage) {
    if (!fs::exists(unicode_package()) || !on_path("node")) {
        GTEST_SKIP() << "npm @unicode/unicode-4.0.1 or node is missing (scripts/setup installs it)";
    }
    std::istringstream in(dump_package_ranges());
    std::map<std::string, std::vector<std::pair<std::uint32_t, std::uint32_t>>> cats, blocks;
    std::string kind, name;
    std::uint32_t a, b;
    while (in >> kind >> name >> a >> b) (kind == "cat" ? cats : blocks)[name].push_back({a, b});
    ASSERT_FALSE(cats.empty());
    ASSERT_FALSE(blocks.empty());

    constexpr std::uint32_t LIMIT = 0x110000;
    auto members = [&](std::initializer_list<const char*> dirs) {
        std::vector<bool> set(LIMIT, false);
        for (const char* d : dirs) {
            for (auto [lo, hi] : cats[d]) {
                for (std::uint32_t c = lo; c <= hi; ++c) set[c] = true;
            }
        }
        return set;
    };
    struct Cat {
        std::uint32_t kind;
        std::initializer_list<const char*> dirs;
    };
    const Cat categories[] = {
        {100,
         {"Uppercase_Letter", "Lowercase_Letter", "Titlecase_Letter", "Modifier_Letter",
          "Other_Letter"}},
        {101, {"Uppercase_Letter"}},
        {102, {"Lowercase_Letter"}},
        {103, {"Titlecase_Letter"}},
        {104, {"Modifier_Letter"}},
        {105, {"Other_Letter"}},
        {106, {"Nonspacing_Mark", "Spacing_Mark", "Enclosing_Mark"}},
        {107, {"Nonspacing_Mark"}},
        {108, {"Spacing_Mark"}},
        {109, {"Enclosing_Mark"}},
        {110, {"Decimal_Number", "Letter_Number", "Other_Number"}},
        {111, {"Decimal_Number"}},
        {112, {"Letter_Number"}},
        {113, {"Other_Number"}},
        {114,
         {"Connector_Punctuation", "Dash_Punctuation", "Open_Punctuation", "Close_Punctuation",
          "Initial_Punctuation", "Final_Punctuation", "Other_Punctuation"}},
        {115, {"Connector_Punctuation"}},
        {116, {"Dash_Punctuation"}},
        {117, {"Open_Punctuation"}},
        {118, {"Close_Punctuation"}},
        {119, {"Initial_Punctuation"}},
        {120, {"Final_Punctuation"}},
        {121, {"Other_Punctuation"}},
        {122, {"Space_Separator", "Line_Separator", "Paragraph_Separator"}},
        {123, {"Space_Separator"}},
        {124, {"Line_Separator"}},
        {125, {"Paragraph_Separator"}},
        {126, {"Math_Symbol", "Currency_Symbol", "Modifier_Symbol", "Other_Symbol"}},
        {127, {"Math_Symbol"}},
        {128, {"Currency_Symbol"}},
        {129, {"Modifier_Symbol"}},
        {130, {"Other_Symbol"}},
        {131, {"Control", "Format", "Surrogate", "Private_Use"}},
        {132, {"Control"}},
        {133, {"Format"}},
        {134, {"Private_Use"}},
        {135, {}},  // Cn holds nothing
    };
    for (const Cat& cat : categories) {
        std::vector<bool> expected = members(cat.dirs);
        std::uint32_t wrong = 0, first_wrong = 0;
        for (std::uint32_t c = 0; c < LIMIT; ++c) {
            if (unicode::is_category(cat.kind, c) != expected[c]) {
                if (wrong++ == 0) first_wrong = c;
            }
        }
        EXPECT_EQ(wrong, 0u) << "category kind " << cat.kind << ", first at U+" << std::hex
                             << first_wrong;
    }
    // Blocks by name; the older names stand for the same ranges.
    std::map<std::string, std::string> by_norm;
    for (const auto& [n, r] : blocks) by_norm[normalise(n)] = n;
    const std::map<std::string, std::vector<std::string>> aliases = {
        {"Greek", {"Greek_And_Coptic"}},
        {"CombiningMarksforSymbols", {"Combining_Diacritical_Marks_For_Symbols"}},
        {"PrivateUse",
         {"Private_Use_Area", "Supplementary_Private_Use_Area_A",
          "Supplementary_Private_Use_Area_B"}},
    };
    std::vector<std::string> names;
    for (const char* n :
         {"AegeanNumbers", "BasicLatin", "Latin-1Supplement", "GreekandCoptic", "Greek",
          "CombiningMarksforSymbols", "PrivateUse", "PrivateUseArea", "HighSurrogates",
          "CJKUnifiedIdeographsExtensionB", "SupplementaryPrivateUseArea-B", "Tags",
          "YijingHexagramSymbols", "ArabicPresentationForms-A", "Specials"}) {
        names.emplace_back(n);
    }
    for (const auto& [n, r] : blocks) {
        (void)r;
        std::string ours;
        for (char c : n) {
            if (c != '_') ours.push_back(c);
        }
        names.push_back(ours);
    }
    int checked = 0;
    for (const std::string& ours : names) {
        std::vector<std::string> theirs;
        if (auto it = aliases.find(ours); it != aliases.end()) {
            theirs = it->second;
        } else if (auto it2 = by_norm.find(normalise(ours)); it2 != by_norm.end()) {
            theirs = {it2->second};
        }
        ASSERT_FALSE(theirs.empty()) << ours;
        // Spelled as the block table spells it (case of "and", "for" and hyphens).
        std::string spelled = ours;
        if (!unicode::is_known_block(spelled)) {
            std::string alt;
            std::string norm = normalise(ours);
            // Find the table's spelling by normalised comparison.
            for (const std::string& tn : names) {
                if (normalise(tn) == norm && unicode::is_known_block(tn)) alt = tn;
            }
            if (alt.empty()) continue;  // spelled by the package only
            spelled = alt;
        }
        std::vector<bool> expected(LIMIT, false);
        for (const std::string& t : theirs) {
            for (auto [lo, hi] : blocks[t]) {
                for (std::uint32_t c = lo; c <= hi; ++c) expected[c] = true;
            }
        }
        std::uint32_t wrong = 0;
        for (std::uint32_t c = 0; c < LIMIT; ++c) {
            auto in = unicode::ucs_is_block(c, spelled);
            ASSERT_TRUE(in.has_value()) << spelled;
            if (*in != expected[c]) ++wrong;
        }
        EXPECT_EQ(wrong, 0u) << spelled;
        ++checked;
    }
    EXPECT_GE(checked, 15);
    std::cout << checked << " block names and " << std::size(categories)
              << " categories checked over U+0000..U+10FFFF\n";
}

}  // namespace
