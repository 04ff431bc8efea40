#include "tools/read.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <tovik_examples/examples.hpp>
#include <tovik_format_cii.hpp>
#include <tovik_format_ubl.hpp>

#include "tools/tools.hpp"
#include "tools_fixture.hpp"

namespace reading = tovik_mcp::tools::read;
namespace tools = tovik_mcp::tools;
namespace fs = std::filesystem;
using tools_fixture::example;
using tools_fixture::slurp;
using tools_fixture::ToolCalls;
using tovik_mcp::root::Roots;
using tovik_mcp::session::Session;
using tovik_mcp::tools::Json;

namespace {

std::string sample(std::string_view relative) {
    return slurp(fs::path(TOVIK_ARTEFACTS_DIR) / "samples" / relative);
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

constexpr std::string_view EXAMPLE1 = "cen-en16931/ubl/examples/ubl-tc434-example1.xml";

struct Read : ToolCalls {
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              fmt::format("tovik-mcp-read-{}-{}", ::getpid(),
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Session& called() override { return session; }
    void open_text(std::string_view name, const std::string& xml) {
        ok("open_document", {{"xml", xml}, {"name", name}});
    }
    fs::path write(std::string_view file, std::string_view bytes) {
        auto path = dir / file;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

}  // namespace

TEST(ReadTools, DefinitionsAndTheirPlaceInTheList) {
    std::vector<std::string> names;
    for (const auto& tool : reading::tools()) {
        names.push_back(tool.name);
        EXPECT_EQ(tool.reach, tools::Reach::Reads);
        EXPECT_NE(reading::handler(tool.name), nullptr);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"read_field", "term_info", "code_list",
                                               "explain_amount", "document_diff"}));
    EXPECT_EQ(
        reading::tools()[0].schema.dump(),
        R"({"type":"object","additionalProperties":false,"required":["document","term"],"properties":{"document":{"type":"string","description":"Which open document: a name from `list_documents`, or a path."},"term":{"type":"string","description":"The business term, as `BT-1`, `BT-18-1`, `BT-129`."},"from":{"type":"integer","description":"Where a long answer goes on: the number of the first instance to give, counted from 1. A term of many lines is given a few hundred instances at a time."},"whole":{"type":"boolean","description":"The value of one instance whole — the one `from` names, the first without it — in pieces of 128 KiB. Without it a value above 500 characters is cited with its length."},"offset":{"type":"integer","description":"With `whole`: the byte of the value the piece starts at, counted from 0. The answer before says which `offset` gives the next piece.","minimum":0}}})");
    EXPECT_EQ(
        reading::tools()[2].schema.dump(),
        R"({"type":"object","additionalProperties":false,"required":["term"],"properties":{"term":{"type":"string","description":"The coded business term, as `BT-118`, `BT-8`, `BT-130`."},"code":{"type":"string","description":"Look up a single code instead of listing them all."},"search":{"type":"string","description":"Only codes whose name or code carries this text. Case is ignored. The way in when the word is known and the code is not."}}})");

    // Written tools: document, review, read, print, catalogue.
    std::vector<std::string> all;
    for (const auto& tool : tools::written()) all.push_back(tool.name);
    auto at = [&](std::string_view name) {
        return std::find(all.begin(), all.end(), name) - all.begin();
    };
    EXPECT_LT(at("replace_command"), at("read_field"));
    EXPECT_EQ(at("read_field") + 4, at("document_diff"));
    EXPECT_EQ(at("document_diff") + 1, at("list_print_templates"));
    EXPECT_EQ(at("render_page") + 1, at("list_formats"));
}

TEST(ReadTools, JoinAndPlacesInEachSyntax) {
    struct Case {
        std::optional<std::string> so_far;
        std::string_view segment;
        std::optional<std::string> joined;
    };
    const Case cases[] = {
        {std::nullopt, "cbc:ID", std::nullopt},
        {"", "cbc:ID", "cbc:ID"},
        {"cac:InvoiceLine", "cbc:ID", "cac:InvoiceLine/cbc:ID"},
        {"cac:InvoiceLine", "/cac:Delivery", "cac:Delivery"},
        {std::nullopt, "/cac:Delivery", "cac:Delivery"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reading::join(c.so_far, c.segment), c.joined) << c.segment;

    // The root and what the table lacks; ids compare byte for byte.
    auto root = reading::place("");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->group()->name_en, "Invoice");
    EXPECT_EQ(root->path.size(), 1u);
    for (std::string_view missing : {"bt-1", "BT-1 ", "BT-999", "BG-33"})
        EXPECT_FALSE(reading::place(missing)) << missing;

    // A term below a group with an element of its own, and one below a group
    // without (BG-13 adds nothing to the path, BG-15 does).
    auto line_id = reading::place("BT-126");
    ASSERT_TRUE(line_id);
    EXPECT_EQ(line_id->path.back().group->id, "BG-25");
    EXPECT_EQ(line_id->path_in(tovik_format_ubl::CreditNote::instance()),
              "cac:CreditNoteLine/cbc:ID");
    auto country = reading::place("BT-80");
    ASSERT_TRUE(country);
    ASSERT_EQ(country->path.size(), 3u);
    EXPECT_EQ(country->path[1].group->id, "BG-13");
    EXPECT_EQ(country->path[1].kind, reading::term_meta::ChildKind::Flat);
    EXPECT_EQ(country->path_in(tovik_format_ubl::Invoice::instance()),
              "cac:Delivery/cac:DeliveryLocation/cac:Address/cac:Country/cbc:IdentificationCode");

    // An absolute path restarts: the groups above it add nothing.
    EXPECT_EQ(reading::place("BT-110")->path_in(tovik_format_ubl::Invoice::instance()),
              "cac:TaxTotal/cbc:TaxAmount[@currencyID=$BT-5]");
    EXPECT_EQ(reading::place("BT-84")->path_in(tovik_format_ubl::Invoice::instance()),
              "cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:ID");
}

TEST_F(Read, ReadFieldRefusalsInTheirOrder) {
    open_text("inv", example("en16931-ubl"));
    struct Case {
        Json arguments;
        std::string_view refusal;
    };
    const Case cases[] = {
        {Json::object(), "`document` is missing: which document is meant?"},
        {{{"document", 7}, {"term", "BT-1"}}, "`document` is a name, not 7"},
        {{{"document", "gone"}}, "`term` is missing: which business term is meant?"},
        {{{"document", "inv"}, {"term", 1}}, "read_field: `term` takes a text, not 1."},
        {{{"document", "gone"}, {"term", "BG-25"}},
         "gone is not open. `list_documents` says what is open."},
        {{{"document", "inv"}, {"term", "BG-25"}},
         "BG-25 — Invoice line — is a group and carries no value of its own. `term_info` names "
         "the terms in it."},
        {{{"document", "inv"}, {"term", ""}},
         " — Invoice — is a group and carries no value of its own. `term_info` names the terms "
         "in it."},
        {{{"document", "inv"}, {"term", "bt-1"}},
         "bt-1 is no business term of EN 16931. They are spelled `BT-1` to `BT-165` and `BG-1` "
         "to `BG-32`, with qualifiers as `BT-18-1`."},
        {{{"document", "inv"}, {"term", "BT-1 "}},
         "BT-1  is no business term of EN 16931. They are spelled `BT-1` to `BT-165` and `BG-1` "
         "to `BG-32`, with qualifiers as `BT-18-1`."},
    };
    for (const auto& c : cases) EXPECT_EQ(refused("read_field", c.arguments), c.refusal);
    open_text("broken", "<Invoice/>");
    EXPECT_EQ(refused("read_field", {{"document", "broken"}, {"term", "BT-1"}}),
              "broken: not readable");
}

TEST_F(Read, ReadFieldAnswers) {
    open_text("inv", example("en16931-ubl"));
    auto answer = ok("read_field", {{"document", "inv"}, {"term", "BT-1"}});
    EXPECT_EQ(answer.text, "BT-1 — Invoice number in inv\n  /BT-1: 20150483\n    cbc:ID");
    EXPECT_EQ(
        answer.structured->dump(),
        R"({"document":"inv","term":"BT-1","name":"Invoice number","type":"Identifier","required":true,"repeatable":false,"syntax":"ubl-invoice","set":true,"occurrences":[{"key":"/BT-1","path":"cbc:ID","present":true,"values":["20150483"]}]})");

    // Bound but empty: "not set". A term of a group the document lacks: its
    // occurrence is not present.
    answer = ok("read_field", {{"document", "inv"}, {"term", "BT-59"}});
    EXPECT_EQ(answer.text, "BT-59 — Payee name in inv\nnot set");
    EXPECT_EQ((*answer.structured)["set"], false);
    EXPECT_EQ((*answer.structured)["occurrences"][0]["present"], false);
    EXPECT_EQ((*answer.structured)["occurrences"][0]["values"], Json::array());

    // An empty element counts as not set.
    open_text("empty",
              replaced(example("en16931-ubl"), "<cbc:ID>20150483</cbc:ID>", "<cbc:ID></cbc:ID>"));
    EXPECT_EQ(ok("read_field", {{"document", "empty"}, {"term", "BT-1"}}).text,
              "BT-1 — Invoice number in empty\nnot set");

    // Asked from past the last instance: how many there are.
    EXPECT_TRUE(ok("read_field", {{"document", "inv"}, {"term", "BT-1"}, {"from", 201}})
                    .text.ends_with("\nThere is only 1 instance; `from` 201 lies past the last."));
    // A null `from` is left out: the answer starts at the first instance.
    EXPECT_EQ(ok("read_field", {{"document", "inv"}, {"term", "BT-1"}, {"from", nullptr}}).text,
              ok("read_field", {{"document", "inv"}, {"term", "BT-1"}}).text);
}

TEST_F(Read, ReadFieldOncePerLineAndByPath) {
    auto path = write("four.xml", sample("cen-en16931/ubl/examples/ubl-tc434-example4.xml"));
    ok("open_document", {{"path", path.string()}, {"name", "four"}});
    auto answer = ok("read_field", {{"document", path.string()}, {"term", "BT-153"}});
    const auto& occurrences = (*answer.structured)["occurrences"];
    ASSERT_EQ(occurrences.size(), 3u);
    EXPECT_EQ((*answer.structured)["document"], "four");
    std::string expected = "BT-153 — Item name in four";
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(occurrences[i]["key"], fmt::format("/BG-25[{}]/BG-31/BT-153", i));
        expected += fmt::format(
            "\n  /BG-25[{}]/BG-31/BT-153: {}\n    cac:InvoiceLine[{}]/cac:Item/cbc:Name", i,
            occurrences[i]["values"][0].get<std::string>(), i + 1);
    }
    EXPECT_EQ(answer.text, expected);

    // A term the syntax has no place for.
    std::string unbound;
    for (const auto* term : reading::term_meta::root().terms())
        if (!reading::place(term->id)->path_in(tovik_format_ubl::Invoice::instance())) {
            unbound = term->id;
            break;
        }
    ASSERT_FALSE(unbound.empty());
    answer = ok("read_field", {{"document", "four"}, {"term", unbound}});
    EXPECT_TRUE(
        answer.text.ends_with(fmt::format("\nnot set — {} does not exist in UBL Invoice", unbound)))
        << answer.text;
    EXPECT_EQ((*answer.structured)["set"], false);
    for (const auto& occurrence : (*answer.structured)["occurrences"])
        EXPECT_TRUE(occurrence["path"].is_null());
}

// The instances kept for paging go with the document they were read from.
TEST_F(Read, ClosingLetsGoOfTheInstancesKeptForPaging) {
    open_text("one", sample(EXAMPLE1));
    open_text("two", sample(EXAMPLE1));
    ok("read_field", {{"document", "one"}, {"term", "BT-126"}});
    ok("read_field", {{"document", "two"}, {"term", "BT-153"}});
    ASSERT_EQ(reading::paged_kept(), 2U);
    ok("close_document", {{"document", "one"}});
    EXPECT_EQ(reading::paged_kept(), 1U);
    ok("close_document", {{"document", "two"}});
    EXPECT_EQ(reading::paged_kept(), 0U);
}

TEST_F(Read, TermInfoAnswers) {
    auto answer = ok("term_info", {{"term", "BT-126"}});
    EXPECT_EQ(answer.text,
              "BT-126 — Invoice line identifier\n"
              "Identifier, required, once\n"
              "Written by `add_line` — Add a complete new invoice line\n"
              "In: BG-25 Invoice line\n"
              "UBL Invoice: cac:InvoiceLine/cbc:ID\n"
              "UBL CreditNote: cac:CreditNoteLine/cbc:ID\n"
              "CII: rsm:SupplyChainTradeTransaction/ram:IncludedSupplyChainTradeLineItem/"
              "ram:AssociatedDocumentLineDocument/ram:LineID");
    EXPECT_EQ(
        answer.structured->dump(),
        R"({"id":"BT-126","in_group":{"id":"BG-25","name":"Invoice line"},"path":[{"syntax":"ubl-invoice","label":"UBL Invoice","path":"cac:InvoiceLine/cbc:ID"},{"syntax":"ubl-credit-note","label":"UBL CreditNote","path":"cac:CreditNoteLine/cbc:ID"},{"syntax":"cii","label":"CII","path":"rsm:SupplyChainTradeTransaction/ram:IncludedSupplyChainTradeLineItem/ram:AssociatedDocumentLineDocument/ram:LineID"}],"name":"Invoice line identifier","kind":"term","type":"Identifier","required":true,"repeatable":false,"written_by":{"tool":"add_line","label":"Add a complete new invoice line"}})");

    // A coded term directly under the root: no "In:" line, the root as group.
    answer = ok("term_info", {{"term", "BT-5"}});
    EXPECT_TRUE(
        answer.text.starts_with("BT-5 — Invoice currency code\nCode, required, once\n"
                                "Coded against ISO4217 — `code_list` names the codes.\n"))
        << answer.text;
    EXPECT_EQ(answer.text.find("In:"), std::string::npos);
    EXPECT_EQ((*answer.structured)["in_group"].dump(), R"({"id":"","name":"Invoice"})");
    EXPECT_EQ((*answer.structured)["code_list"], "ISO4217");

    // The root group itself.
    answer = ok("term_info", {{"term", ""}});
    EXPECT_TRUE(answer.text.starts_with(" — Invoice (a group)\n  BT-1 Invoice number\n"));
    EXPECT_TRUE(
        answer.text.ends_with("\n  BG-25 Invoice line\nUBL Invoice: not in this syntax\n"
                              "UBL CreditNote: not in this syntax\nCII: not in this "
                              "syntax"))
        << answer.text;
    EXPECT_EQ((*answer.structured)["children"].back().dump(),
              R"({"id":"BG-25","name":"Invoice line","kind":"group"})");

    // A term one syntax does not bind.
    for (const auto* term : reading::term_meta::root().terms()) {
        if (reading::place(term->id)->path_in(tovik_format_ubl::Invoice::instance())) continue;
        answer = ok("term_info", {{"term", term->id}});
        EXPECT_NE(answer.text.find("\nUBL Invoice: not in this syntax\n"), std::string::npos)
            << answer.text;
        EXPECT_TRUE((*answer.structured)["path"][0]["path"].is_null());
        break;
    }

    EXPECT_EQ(refused("term_info", {{"term", "bt-1"}}), reading::no_term("bt-1"));
    EXPECT_EQ(refused("term_info", Json::object()),
              "`term` is missing: which business term is meant?");
}

TEST_F(Read, CodeListAnswers) {
    auto answer = ok("code_list", {{"term", "BT-3"}, {"code", "380"}, {"search", "zzz"}});
    EXPECT_EQ(answer.text, "BT-3 380 — Commercial invoice");
    EXPECT_EQ(
        answer.structured->dump(),
        R"({"term":"BT-3","list":"UNCL1001","code":"380","known":true,"name":"Commercial invoice"})");

    answer = ok("code_list", {{"term", "BT-5"}, {"code", "eur"}});
    EXPECT_TRUE(
        answer.text.starts_with("eur is not in ISO4217, the list BT-5 is coded against. "
                                "It carries "));
    EXPECT_EQ((*answer.structured)["known"], false);
    EXPECT_TRUE((*answer.structured)["name"].is_null());

    answer = ok("code_list", {{"term", "BT-5"}, {"search", "EURO"}});
    EXPECT_TRUE(answer.text.starts_with(
        "BT-5 — Invoice currency code — is coded against ISO4217, 6 codes carrying \"EURO\"\n"
        "  CHE      WIR Euro\n  EUR      Euro\n"))
        << answer.text;

    answer = ok("code_list", {{"term", "BT-5"}, {"search", "\"zz\\\n"}});
    EXPECT_EQ(answer.text,
              "BT-5 — Invoice currency code — is coded against ISO4217, 0 codes "
              "carrying \"\\\"zz\\\\\\n\"");
    EXPECT_EQ((*answer.structured)["codes"], Json::array());

    // All of them: 40 lines, then how many more; the data has every one.
    answer = ok("code_list", {{"term", "BT-5"}, {"search", ""}});
    const auto all = (*answer.structured)["codes"].size();
    ASSERT_GT(all, 41u);
    std::vector<std::string> lines;
    std::stringstream in(answer.text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 42u);
    EXPECT_EQ(lines.back(), fmt::format("  … and {} more — all of them are in the data. "
                                        "`search` narrows them.",
                                        all - 40));
    EXPECT_EQ(ok("code_list", {{"term", "BT-5"}}).structured, answer.structured);

    EXPECT_EQ(refused("code_list", {{"term", "BT-1"}}),
              "BT-1 — Invoice number — is not coded against a list this server carries. "
              "`term_info` says what it takes.");
    EXPECT_EQ(refused("code_list", {{"term", "BG-22"}}),
              "BG-22 — Document totals — is a group and carries no value of its own. `term_info` "
              "names the terms in it.");
}

TEST_F(Read, DocumentDiffAgainstTheFile) {
    auto path = write("inv.xml", example("en16931-ubl"));
    ok("open_document", {{"path", path.string()}, {"name", "inv"}});
    auto answer = ok("document_diff", {{"document", "inv"}});
    EXPECT_EQ(answer.text, fmt::format("inv against {}\nNothing differs.", path.string()));
    EXPECT_EQ(answer.structured->dump(),
              fmt::format(R"({{"document":"inv","path":{},"changed":false,"readable":true,)"
                          R"("file_changed_since_read":false,"commands":0,"changes":[]}})",
                          Json(path.string()).dump()));

    ok("set_invoice_number", {{"document", "inv"}, {"number", "R-2"}});
    ok("set_buyer_reference", {{"document", "inv"}, {"buyer_reference", "ref 7"}});
    answer = ok("document_diff", {{"document", "inv"}});
    EXPECT_EQ(answer.text, fmt::format("inv against {}\n"
                                       "  ~ {:<28} Invoice number: 20150483 → R-2\n"
                                       "  + {:<28} Buyer reference: ref 7\n"
                                       "\n2 commands in the log.",
                                       path.string(), "/BT-1", "/BT-10"));
    EXPECT_EQ(
        (*answer.structured)["changes"][0].dump(),
        R"({"kind":"changed","key":"/BT-1","id":"BT-1","name":"Invoice number","before":["20150483"],"after":["R-2"]})");

    // Another program rewrites the file: compared against what is on disk now.
    write("inv.xml",
          replaced(example("en16931-ubl"), "<cbc:ID>20150483</cbc:ID>", "<cbc:ID>R-2</cbc:ID>"));
    answer = ok("document_diff", {{"document", "inv"}});
    EXPECT_EQ(answer.text, fmt::format("inv against {}\nThe file has changed since it was read — "
                                       "this compares against what is on disk now, not against "
                                       "what was opened.\n"
                                       "  + {:<28} Buyer reference: ref 7\n"
                                       "\n2 commands in the log.",
                                       path.string(), "/BT-10"));
    EXPECT_EQ((*answer.structured)["file_changed_since_read"], true);

    write("inv.xml", "<Invoice/>");
    answer = ok("document_diff", {{"document", "inv"}});
    EXPECT_TRUE(
        answer.text.ends_with("\nThe two differ, and one of them cannot be read as an "
                              "invoice, so there is nothing to line up term by term."));
    EXPECT_EQ((*answer.structured)["readable"], false);
    EXPECT_FALSE(answer.structured->contains("commands"));

    auto broken = write("broken.xml", "<Invoice/>");
    ok("open_document", {{"path", broken.string()}, {"name", "broken"}});
    EXPECT_EQ(ok("document_diff", {{"document", "broken"}}).text,
              fmt::format("broken against {}\nBoth are the same text; one of them cannot be read "
                          "as an invoice.",
                          broken.string()));

    // A new line: the line and its present subgroups as "present", then its
    // terms with values, all added, in key order; the totals it moves changed.
    auto lines = write("lines.xml", example("en16931-ubl"));
    ok("open_document", {{"path", lines.string()}, {"name", "lines"}});
    ok("add_line", {{"document", "lines"},
                    {"identifier", "2"},
                    {"name", "Pen"},
                    {"quantity", "2"},
                    {"unit", "C62"},
                    {"net_price", "5"},
                    {"vat_category", "S"},
                    {"vat_rate", "21"}});
    answer = ok("document_diff", {{"document", "lines"}});
    std::map<std::string, Json> by_key;
    for (const auto& change : (*answer.structured)["changes"]) by_key[change["key"]] = change;
    EXPECT_EQ(
        by_key["/BG-25[1]"].dump(),
        R"({"kind":"added","key":"/BG-25[1]","id":"BG-25","name":"Invoice line 2","before":[],"after":["present"]})");
    EXPECT_EQ(by_key["/BG-25[1]/BG-31/BT-153"]["after"], Json::array({"Pen"}));
    EXPECT_EQ(by_key["/BG-25[1]/BG-31"]["after"], Json::array({"present"}));
    EXPECT_EQ(by_key["/BG-22/BT-106"]["kind"], "changed");
    EXPECT_NE(answer.text.find(fmt::format("\n  + {:<28} Invoice line 2: present\n", "/BG-25[1]")),
              std::string::npos)
        << answer.text;
    EXPECT_TRUE(answer.text.ends_with("\n\n1 command in the log.")) << answer.text;
    std::vector<std::string> keys;
    for (const auto& change : (*answer.structured)["changes"]) keys.push_back(change["key"]);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    ok("new_document", {{"profile", "en16931"}, {"syntax", "cii"}, {"name", "fresh"}});
    EXPECT_EQ(refused("document_diff", {{"document", "fresh"}}),
              "fresh has no file behind it, so there is nothing to compare it against. "
              "`save_document` gives it one.");
    fs::remove(path);
    EXPECT_TRUE(refused("document_diff", {{"document", "inv"}}).starts_with(path.string() + ": "));
}

TEST(ReadRows, KeysInByteOrderAndAddedLinesWithTheirGroups) {
    // Twenty lines: instance 10 sorts before instance 2.
    auto rows = reading::rows(sample(EXAMPLE1));
    ASSERT_TRUE(rows);
    std::vector<std::string> lines;
    for (const auto& [key, row] : *rows)
        if (key.starts_with("/BG-25[") && row.id == "BG-25") lines.push_back(key);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "/BG-25[0]");
    EXPECT_EQ(lines[1], "/BG-25[10]");
    EXPECT_EQ((*rows)["/BG-25[1]"].name, "Invoice line 2");
    EXPECT_EQ((*rows)["/BG-25[1]"].values, std::vector<std::string>{"present"});
    EXPECT_FALSE(reading::rows("<Invoice/>"));
}

TEST_F(Read, ExplainAmountListsAndExplains) {
    open_text("one", example("en16931-ubl"));
    auto answer = ok("explain_amount", {{"document", "one"}});
    EXPECT_EQ(answer.text,
              "one — 9 amounts the rules work out. Name one as `term` for its calculation.\n"
              "  /BG-22/BT-106                      147.00  BR-CO-10\n"
              "  /BG-22/BT-107                        0.00  BR-CO-11\n"
              "  /BG-22/BT-108                        0.00  BR-CO-12\n"
              "  /BG-23[0]/BT-116                   147.00  BR-S-08\n"
              "  /BG-23[0]/BT-117                    30.87  BR-S-09\n"
              "  /BG-22/BT-109                      147.00  BR-CO-13\n"
              "  /BG-22/BT-110                       30.87  BR-CO-14\n"
              "  /BG-22/BT-112                      177.87  BR-CO-15\n"
              "  /BG-22/BT-115                      177.87  BR-CO-16\n"
              "Every one of them is what the document already says.");
    EXPECT_EQ(
        (*answer.structured)["amounts"][1].dump(),
        R"({"term":"BT-107","key":"/BG-22/BT-107","rule":"BR-CO-11","stated":null,"computed":"0.00","differs":false,"required":false})");

    // A node met twice is drawn again with the arrow and without its inputs.
    answer = ok("explain_amount", {{"document", "one"}, {"term", "BT-112"}});
    EXPECT_EQ(answer.text,
              "BT-112 in one — Invoice total amount with VAT\n\n"
              "177.87, by BR-CO-15. The document says the same.\n"
              "#11 BT-112 · total amount with VAT            =  177.87  [+]  · BT-109 + BT-110\n"
              "├─ #9 BT-109 · total amount without VAT       =  147.00  [+]  · BT-106 − BT-107 "
              "+ BT-108\n"
              "│  ├─ #8 lines less allowances                =  147.00  [−]  · BT-106 − BT-107\n"
              "│  │  ├─ #1 BT-106 · sum of line net amounts  =  147.00  [Σ]  · Σ BT-131\n"
              "│  │  │  └─ #0 Line 1 · net amount            =  147.00  [given]  · BT-131 as the "
              "document states it\n"
              "│  │  └─ #2 BT-107 · sum of allowances        =       0  [fixed]  · nothing to "
              "add, counts as 0\n"
              "│  └─ #3 BT-108 · sum of charges              =       0  [fixed]  · nothing to "
              "add, counts as 0\n"
              "└─ #10 BT-110 · total VAT amount              =   30.87  [Σ]  · Σ BT-117\n"
              "   └─ #7 BT-117 · tax amount (S)              =   30.87  [rounded to 2, HalfUp]  "
              "(rest 0.0000)  · to 2 decimals, half up\n"
              "      └─ #6 BT-117 · tax amount, exact (S)    = 30.8700  [×]  · BT-116 × BT-119 / "
              "100\n"
              "         ├─ #4 BT-116 · taxable amount (S)    =  147.00  [Σ]  · Σ BT-131 − Σ "
              "BT-92 + Σ BT-99 of this category\n"
              "         │  └─ ↩ #0 Line 1 · net amount       =  147.00  (↩ above)\n"
              "         └─ #5 VAT rate S                     =    0.21  [fixed]  · BT-119 = 21 % "
              "→ factor 0.21");
    const auto& nodes = (*answer.structured)["occurrences"][0]["nodes"];
    EXPECT_EQ(nodes.size(), 13u);
    EXPECT_EQ(
        nodes[11].dump(),
        R"({"id":0,"label":"Line 1 · net amount","note":"BT-131 as the document states it","operation":"given","value":"147.00","residual":null,"inputs":[]})");
    EXPECT_EQ(nodes[8]["residual"], "0.0000");

    // Two VAT categories: two explanations, each under its key.
    open_text("two", sample(EXAMPLE1));
    answer = ok("explain_amount", {{"document", "two"}, {"term", "BT-116"}});
    EXPECT_EQ((*answer.structured)["occurrences"].size(), 2u);
    EXPECT_NE(answer.text.find("\n\n/BG-23[0]/BT-116\n"), std::string::npos) << answer.text;
    EXPECT_NE(answer.text.find("\n\n/BG-23[1]/BT-116\n"), std::string::npos) << answer.text;

    // A payable amount the document lacks.
    open_text("unstated",
              replaced(example("en16931-ubl"),
                       R"(<cbc:PayableAmount currencyID="EUR">177.87</cbc:PayableAmount>)", ""));
    answer = ok("explain_amount", {{"document", "unstated"}});
    EXPECT_NE(answer.text.find("  /BG-22/BT-115                      177.87  BR-CO-16 — the "
                               "document does not carry it\n"
                               "One of them differs — `recalculate_totals` writes it."),
              std::string::npos)
        << answer.text;
    EXPECT_EQ((*answer.structured)["differ"], 1);
    answer = ok("explain_amount", {{"document", "unstated"}, {"term", "BT-115"}});
    EXPECT_NE(answer.text.find("\n\n177.87, by BR-CO-16. The document does not carry it.\n"),
              std::string::npos);

    open_text("wrong",
              replaced(example("en16931-ubl"), R"(<cbc:PayableAmount currencyID="EUR">177.87)",
                       R"(<cbc:PayableAmount currencyID="EUR">170.00)"));
    answer = ok("explain_amount", {{"document", "wrong"}, {"term", "BT-115"}});
    EXPECT_NE(answer.text.find("177.87, by BR-CO-16. The document says 170.00 — "
                               "`recalculate_totals` writes what the rule demands."),
              std::string::npos);

    EXPECT_EQ(refused("explain_amount", {{"document", "one"}, {"term", "BT-1"}}),
              "BT-1 — Invoice number — is no amount the rules work out. On this document they "
              "work out BT-106, BT-107, BT-108, BT-116, BT-117, BT-109, BT-110, BT-112, BT-115.");
    EXPECT_EQ(refused("explain_amount", {{"document", "one"}, {"term", "BG-22"}}),
              "BG-22 — Document totals — is a group and carries no value of its own. `term_info` "
              "names the terms in it.");
    open_text("broken", "<Invoice/>");
    EXPECT_EQ(refused("explain_amount", {{"document", "broken"}, {"term", "nothing"}}),
              "broken: not readable");
}

TEST(ReadAmounts, TermsWorkedOutAndFigureColumns) {
    EXPECT_EQ(reading::worked_out_terms({}),
              "nothing — this document carries no amounts they reach");
    std::vector<tovik_commands::Derived> derived(3);
    derived[0].term = "BT-116";
    derived[1].term = "BT-116";
    derived[2].term = "BT-109";
    EXPECT_EQ(reading::worked_out_terms(derived), "BT-116, BT-109");

    // The longest value follows "= " directly; the others end in its column.
    calc_graph::graph::CalcGraph graph;
    using money::decimal::Decimal;
    auto a = graph.push("a", "", calc_graph::graph::Op::input(), {}, *Decimal::parse("1234.5"),
                        std::nullopt);
    auto b = graph.push("bee", "note", calc_graph::graph::Op::constant(), {}, *Decimal::parse("2"),
                        std::nullopt);
    auto sum = graph.add("total", "a + bee + a", a, b);
    ASSERT_TRUE(sum);
    auto twice = graph.add("twice", "", *sum, a);
    ASSERT_TRUE(twice);
    std::set<calc_graph::graph::NodeId> drawn;
    std::vector<reading::Figure> figures;
    reading::tree(graph, *twice, "", true, true, drawn, figures);
    EXPECT_EQ(reading::figure_lines(figures), (std::vector<std::string>{
                                                  "#3 twice      = 2471.0  [+]",
                                                  "├─ #2 total   = 1236.5  [+]  · a + bee + a",
                                                  "│  ├─ #0 a    = 1234.5  [given]",
                                                  "│  └─ #1 bee  =      2  [fixed]  · note",
                                                  "└─ ↩ #0 a     = 1234.5  (↩ above)",
                                              }));
    EXPECT_TRUE(figures.back().repeated);
}

TEST(ReadSamples, EverySampleStatesWhatTheRulesWorkOutAndDiffsToNothing) {
    const fs::path root = fs::path(TOVIK_ARTEFACTS_DIR) / "samples";
    std::vector<fs::path> files;
    for (std::string_view folder :
         {"cen-en16931/ubl/examples", "cen-en16931/cii/examples", "peppol-bis-billing-3/examples"})
        for (const auto& entry : fs::directory_iterator(root / folder)) files.push_back(entry);
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 30u);
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    std::size_t read = 0;
    for (const auto& file : files) {
        auto opened =
            tools::call(session, "open_document", Json{{"path", file.string()}, {"name", "s"}});
        ASSERT_TRUE(opened) << file << ": " << opened.error();
        auto diff = tools::call(session, "document_diff", Json{{"document", "s"}});
        ASSERT_TRUE(diff) << file;
        EXPECT_TRUE(diff->text.ends_with("\nNothing differs.")) << file << "\n" << diff->text;
        auto amounts = tools::call(session, "explain_amount", Json{{"document", "s"}});
        if (amounts) {
            ++read;
            EXPECT_EQ((*amounts->structured)["differ"], 0) << file << "\n" << amounts->text;
        }
        session.documents.clear();
    }
    EXPECT_EQ(read, files.size());
}
