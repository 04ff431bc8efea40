#include "support.hpp"

#include <memory>

#include <gtest/gtest.h>

#include <tovik_commands/meta/framework/verify.hpp>

namespace commands_test {
namespace {

namespace verify = tovik_commands::meta::verify;

class FindsNothing final : public verify::SchemaValidator {
  public:
    verify::Report validate_bytes(std::string_view) override { return {}; }
};

class FindsNothingEverywhere : public ::testing::Environment {
  public:
    void SetUp() override { install_finds_nothing(); }
};

[[maybe_unused]] const auto* const ENVIRONMENT =
    ::testing::AddGlobalTestEnvironment(new FindsNothingEverywhere);

}  // namespace

void install_finds_nothing() {
    verify::install([] { return std::make_unique<FindsNothing>(); });
}

}  // namespace commands_test
