// set_delivery on every published CII sample: most write the delivery group
// as an empty-element tag, which is opened for the new children.

#include <gtest/gtest.h>

#include <filesystem>

#include <tovik_commands/meta.hpp>
#include <tovik_formats.hpp>

#include "support.hpp"

namespace {

using Json = nlohmann::ordered_json;

TEST(DeliverySamples, SetDeliveryOnEveryCiiSample) {
    namespace fs = std::filesystem;
    const auto set = commands_test::meta("set_delivery",
                                         Json{{"deliver_to_name", "Dock 7"},
                                              {"actual_delivery_date", "2024-05-17"},
                                              {"address", {{"city", "Lyon"}, {"country", "FR"}}}});
    std::size_t written = 0, opened = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(TOVIK_ARTEFACTS_DIR) / "samples")) {
        if (entry.path().extension() != ".xml") continue;
        const std::string text = commands_test::read_file(entry.path().string());
        if (text.find("CrossIndustryInvoice") == std::string::npos) continue;
        if (!tovik_formats::read(text)) continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto applied = tovik_commands::meta::apply(text, set);
        ASSERT_TRUE(applied) << applied.error().message();
        const auto read = tovik_formats::read(applied->text);
        ASSERT_TRUE(read);
        const auto& delivery = read->invoice.delivery;
        ASSERT_TRUE(delivery.deliver_to_name);
        EXPECT_EQ(delivery.deliver_to_name->text, "Dock 7");
        ASSERT_TRUE(delivery.actual_delivery_date);
        EXPECT_EQ(delivery.actual_delivery_date->text, "20240517");
        ASSERT_TRUE(delivery.deliver_to_address && delivery.deliver_to_address->city);
        EXPECT_EQ(delivery.deliver_to_address->city->text, "Lyon");
        ++written;
        if (text.find("<ram:ApplicableHeaderTradeDelivery/>") != std::string::npos) ++opened;
    }
    // The published CII examples that read as invoices, eight of them with
    // an empty-element delivery.
    EXPECT_GE(written, 15u);
    EXPECT_GE(opened, 8u);
}

}  // namespace
