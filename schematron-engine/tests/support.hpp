#pragma once

// Fixtures of the engine tests: rule sets from inline texts, and the checks
// every finished report must pass.

#include <schematron/schematron.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace schematron_test {

using schematron_engine::Event;
using schematron_engine::event_as;
using schematron_engine::ValidationReport;
namespace event = schematron_engine::event;

inline constexpr std::string_view ISO = "http://purl.oclc.org/dsdl/schematron";

// A schema element around `body` with the prefixes of the fixtures bound.
inline std::string schema(std::string_view body, std::string_view attrs = "") {
    return fmt::format(
        "<schema xmlns=\"{}\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" xmlns:x=\"urn:x\" "
        "{}>"
        "<ns prefix=\"x\" uri=\"urn:x\"/>{}</schema>",
        ISO, attrs, body);
}

inline schematron::Reader reader_of(std::map<std::string, std::string> files) {
    return [files = std::move(files)](std::string_view path) -> std::optional<std::string> {
        auto it = files.find(std::string(path));
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
}

// Loads a one-file rule set (plus further files), failing the test on an error.
inline schematron::Schematron load(std::string text, std::map<std::string, std::string> more = {}) {
    more["main.sch"] = std::move(text);
    auto s = schematron::Schematron::from_files("main.sch", reader_of(std::move(more)));
    if (!s) {
        ADD_FAILURE() << s.error().display();
        return *schematron::Schematron::from_files(
            "main.sch", reader_of({{"main.sch", fmt::format("<schema xmlns=\"{}\"/>", ISO)}}));
    }
    return std::move(*s);
}

// The invariants of a finished report (counters against events and coverage).
void check_invariants(const ValidationReport& r, bool include_passed);

inline ValidationReport run(const schematron::Schematron& s, std::string_view xml,
                            std::optional<std::string> phase = std::nullopt,
                            bool include_passed = false) {
    auto r =
        s.validate_str_with(xml, phase, {.include_passed = include_passed, .on_fired = nullptr});
    if (!r) {
        ADD_FAILURE() << r.error().display();
        return {};
    }
    check_invariants(*r, include_passed);
    return std::move(*r);
}

template <typename T>
std::vector<T> events_of(const ValidationReport& r) {
    std::vector<T> out;
    for (const Event& e : r.events) {
        if (const auto* x = event_as<T>(e)) out.push_back(*x);
    }
    return out;
}

// "id@location" of every CheckFired event, in order (the test text when there is no id).
std::vector<std::string> fired(const ValidationReport& r);
// "place | message" of every Error event.
std::vector<std::string> errors(const ValidationReport& r);
// One letter per event: P pattern, F fired rule, S suppressed, C check fired,
// K check passed, E error.
std::string shape(const ValidationReport& r);

}  // namespace schematron_test
