// A call is weighed by the size of the text it works on, its own request
// included, so that calls on small documents never share workers with calls
// on big texts; the sizes are known while another call holds the session.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>
#include <tovik_common/large.hpp>

#include "mcp.hpp"
#include "tools_fixture.hpp"

using tovik_mcp::server::Json;
using tovik_mcp::server::Weight;

namespace {

// The example with as many lines as make about `bytes`.
std::string of_size(std::size_t bytes) {
    const auto one = tools_fixture::many_lines(1).size();
    const auto each = tools_fixture::many_lines(2).size() - one;
    return tools_fixture::many_lines(bytes > one ? (bytes - one) / each + 1 : 1);
}

Json request(std::string_view name, Json arguments) {
    return {{"jsonrpc", "2.0"},
            {"id", 1},
            {"method", "tools/call"},
            {"params", {{"name", name}, {"arguments", std::move(arguments)}}}};
}

struct Lanes : ::testing::Test {
    tovik_mcp::server::Server server =
        tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::unrestricted(), nullptr);

    void open(const std::string& xml, std::string_view name) {
        auto answer = Json::parse(tovik_mcp::server::call_tool(server, "open_document",
                                                               Json{{"xml", xml}, {"name", name}}, 1));
        ASSERT_FALSE(answer["result"]["isError"].template get<bool>()) << answer.dump().substr(0, 400);
    }
};

}  // namespace

TEST_F(Lanes, ACallWeighsTheTextItWorksOn) {
    open(tools_fixture::example("en16931-ubl"), "small");
    open(of_size(std::size_t{2} << 20), "big");
    open(of_size(tovik_common::large::LARGE - (std::size_t{100} << 10)), "just-under");
    const std::string note(std::size_t{2} << 20, 'n');
    struct Case {
        std::string_view what;
        Json request;
        std::size_t bytes;
        Weight weight;
    };
    const std::vector<Case> cases = {
        {"reading a small document",
         request("read_field", {{"document", "small"}, {"term", "BT-1"}}), 200, Weight::Light},
        {"checking a small document", request("validate_document", {{"document", "small"}}), 200,
         Weight::Heavy},
        {"reading a 2 MiB document", request("read_field", {{"document", "big"}, {"term", "BT-1"}}),
         200, Weight::Big},
        {"reading a text just under the large ones",
         request("read_field", {{"document", "just-under"}, {"term", "BT-1"}}), 200, Weight::Big},
        {"checking a text just under the large ones",
         request("validate_document", {{"document", "just-under"}}), 200, Weight::Big},
        {"a 2 MiB note on a small document",
         request("add_note", {{"document", "small"}, {"note", note}}), note.size() + 100,
         Weight::Big},
        {"a 9 MiB request", request("read_field", {{"document", "small"}, {"term", "BT-1"}}),
         std::size_t{9} << 20, Weight::Large},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tovik_mcp::server::weight_of(server, c.request, c.bytes), c.weight) << c.what;
}

// While a save holds the session, a call on a large document is still
// weighed large, and one on a small document light.
TEST_F(Lanes, SizesAreKnownWhileACallHoldsTheSession) {
    open(tools_fixture::example("en16931-ubl"), "small");
    open(of_size(tovik_common::large::LARGE + (std::size_t{100} << 10)), "large");
    const auto file = [](int i) {
        return std::filesystem::temp_directory_path() /
               fmt::format("lanes-{}-{}.xml", static_cast<long>(::getpid()), i);
    };
    std::atomic<bool> saved{false};
    std::thread save([&] {
        for (int i = 0; i < 3; ++i) {
            auto answer = Json::parse(tovik_mcp::server::call_tool(
                server, "save_document", Json{{"document", "large"}, {"path", file(i).string()}}, 2));
            EXPECT_FALSE(answer["result"]["isError"].template get<bool>()) << answer.dump().substr(0, 400);
        }
        saved = true;
    });
    std::size_t asked = 0, large = 0, light = 0;
    const auto on_large = request("read_field", {{"document", "large"}, {"term", "BT-1"}});
    const auto on_small = request("read_field", {{"document", "small"}, {"term", "BT-1"}});
    while (!saved) {
        ++asked;
        large += tovik_mcp::server::weight_of(server, on_large, 200) == Weight::Large;
        light += tovik_mcp::server::weight_of(server, on_small, 200) == Weight::Light;
    }
    save.join();
    for (int i = 0; i < 3; ++i) std::filesystem::remove(file(i));
    EXPECT_GT(asked, 0u);
    EXPECT_EQ(large, asked);
    EXPECT_EQ(light, asked);
}
