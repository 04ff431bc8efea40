#pragma once

// Shared pieces of the form view's tests: sample invoices, the form model of a
// text, and a headless application with one window.

#include <tovik_document/testing/headless.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fixture {

// A sample of the CEN examples: "ubl/examples/…" or "cii/examples/…".
inline std::string sample(const std::string& name) {
    const auto path = std::filesystem::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931" / name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
inline std::string ubl1() { return sample("ubl/examples/ubl-tc434-example1.xml"); }

// The form model of a text, with its binding.
struct Model {
    const tovik_format_en16931::binding::SyntaxBinding* binding = nullptr;
    tovik_format_en16931::form::FormGroup root;
};
inline Model model(const std::string& text) {
    auto read = tovik_formats::read(text);
    EXPECT_TRUE(read.has_value());
    if (!read) return {};
    return {&read->binding,
            tovik_format_en16931::form::FormGroup::build(read->invoice, read->binding)};
}

using tovik_document::testing::check_edits;
using tovik_document::testing::Headless;

}  // namespace fixture
