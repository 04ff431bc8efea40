// What a command's headline and summary say it writes: the value as it is
// written, and a scheme given alone as the scheme, not as the identifier
// going.

#include <string>

#include <gtest/gtest.h>

#include "support.hpp"

namespace {

using commands_test::apply;
using commands_test::fixture;
using commands_test::Json;
using commands_test::read;
using commands_test::text_of;

// The headline with the summary, as a log line shows them.
std::string said(std::string_view tool, const Json& arguments) {
    auto meta = tovik_commands::meta::Meta::from_tool(tool, arguments);
    EXPECT_TRUE(meta) << tool << " " << arguments.dump();
    if (!meta) return {};
    std::string out = meta->headline();
    std::string joined;
    for (const auto& argument : meta->arguments())
        joined += (joined.empty() ? "" : ", ") + argument.text;
    if (!joined.empty()) out += " — " + joined;
    return out;
}

TEST(ArgumentSummaries, SayWhatIsWritten) {
    const struct {
        std::string tool;
        Json arguments;
        std::string said;
    } cases[] = {
        {"set_line_quantity", Json{{"line", "1"}, {"quantity", "-0"}}, "Change line 1 — Menge 0"},
        {"set_line_quantity", Json{{"line", "1"}, {"quantity", " 3.50 "}},
         "Change line 1 — Menge 3.50"},
        {"set_line_quantity", Json{{"line", "1"}, {"quantity", "+2"}}, "Change line 1 — Menge 2"},
        // Not written at all: as it was sent.
        {"set_line_quantity", Json{{"line", "1"}, {"quantity", "zwei"}},
         "Change line 1 — Menge zwei"},
        {"set_line_object", Json{{"line", "2"}, {"object_identifier_scheme", "AAB"}},
         "Set the object identifier of line 2 — Schema AAB"},
        {"set_line_object", Json{{"line", "2"}, {"object_identifier_scheme", " "}},
         "Set the object identifier of line 2 — Schema entfernt"},
        {"set_line_object",
         Json{{"line", "2"}, {"object_identifier", " M-77 "}, {"object_identifier_scheme", "AAB"}},
         "Set the object identifier of line 2 — M-77"},
        {"set_line_object", Json{{"line", "2"}, {"object_identifier", ""}},
         "Set the object identifier of line 2 — Objektkennung entfernt"},
        {"set_line_standard_item_id", Json{{"line", "1"}, {"standard_identifier_scheme", "0160"}},
         "Set the item identifier of line 1 — Schema 0160"},
        {"set_line_standard_item_id", Json{{"line", "1"}, {"standard_identifier", ""}},
         "Set the item identifier of line 1 — Artikelkennung entfernt"},
        {"set_buyer_identifier", Json{{"identifier_scheme", "0060"}},
         "Set the buyer identifier — Schema 0060"},
        {"set_buyer_identifier", Json{{"identifier_scheme", ""}},
         "Set the buyer identifier — Schema entfernt"},
        {"set_buyer_identifier", Json{{"identifier", " B-1 "}, {"identifier_scheme", "0060"}},
         "Set the buyer identifier — B-1, Schema 0060"},
        {"set_buyer_identifier", Json{{"identifier", ""}, {"identifier_scheme", "0060"}},
         "Empty the buyer identifier — —, Schema 0060"},
        {"set_buyer_legal_registration", Json{{"legal_registration_scheme", "0002"}},
         "Set the buyer's registration number — Register 0002"},
        {"set_buyer_electronic_address", Json{{"electronic_address_scheme", "EM"}},
         "Change the buyer's electronic address — Schema EM"},
        {"set_seller_electronic_address", Json{{"electronic_address_scheme", "EM"}},
         "Change the seller's electronic address — Schema EM"},
        {"set_seller_electronic_address",
         Json{{"electronic_address", "a@b.de"}, {"electronic_address_scheme", "EM"}},
         "Change the seller's electronic address — a@b.de, Schema EM"},
    };
    for (const auto& c : cases) EXPECT_EQ(said(c.tool, c.arguments), c.said) << c.arguments.dump();
}

// The summaries above stand beside what the calls write: "-0" is written as
// 0, and a scheme alone leaves the identifier where it was.
TEST(ArgumentSummaries, StandBesideTheWrittenValues) {
    auto zero = apply(fixture(), "set_line_quantity", Json{{"line", "1"}, {"quantity", "-0"}});
    ASSERT_TRUE(zero.ok) << zero.error;
    EXPECT_EQ(text_of(read(zero.text).lines[0].quantity), "0");

    auto meter =
        apply(fixture(), "set_line_object", Json{{"line", "2"}, {"object_identifier", "M-77"}});
    ASSERT_TRUE(meter.ok) << meter.error;
    auto schemed = apply(meter.text, "set_line_object",
                         Json{{"line", "2"}, {"object_identifier_scheme", "AAB"}});
    ASSERT_TRUE(schemed.ok) << schemed.error;
    const auto line = read(schemed.text).lines[1];
    EXPECT_EQ(text_of(line.object_identifier), "M-77");
    EXPECT_EQ(text_of(line.object_identifier_scheme), "AAB");
}

}  // namespace
