#pragma once

// What the server says about a document after something happened to it: the
// check line, the short verdict, the full description of a report, and the
// editing actions that put a finding, a rule or a term right.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_commands/suggest.hpp>
#include <tovik_mcp/session.hpp>
#include <tovik_sdk_validator/validator.hpp>

namespace tovik_mcp::check {

using tovik_sdk_validator::report::Issue;
using tovik_sdk_validator::report::Report;
using Tool = tovik_commands::meta::tool::Tool;

tovik_sdk_validator::Document snapshot(const session::Open& document);
// The verdict of the document's check: an XML document's from the thread's
// validation front, a PDF's from the thread's validator (English, PDF/A, no
// rule lists).
std::string line(const session::Open& document);
// The same, short, and a PDF's without PDF/A.
std::string short_verdict(const session::Open& document);
std::string verdict(const Report& report);
std::string short_of(const Report& report);
// What a check looks at and says: by default an English report with the
// pages of a PDF checked against PDF/A, without the list of every rule.
struct Checks {
    bool english = true;
    bool pdfa = true;
    // Every rule with what became of it, not only the ones that broke.
    bool rules = false;
};
// Validates a document with the thread's validator.
Report run(tovik_sdk_validator::Document document, const Checks& checks = {});
// The same of an open document; an XML text is read where it is, not copied.
Report run(const session::Open& document, const Checks& checks = {});
Report with_engine(std::string bytes, const Checks& checks = {});
// Which findings one answer names: those after the first `skipped`, in the
// order the steps ran.
struct Page {
    std::size_t skipped = 0;
    // The `from` argument as the caller wrote it, cited when it lies past
    // the last finding; empty without one.
    std::string from = {};
    // The call that gives the next page.
    std::string_view tool = "validate_document";
};
// The page a call's `from` asks for (a whole number from 1, as the call's
// types were checked); the first without one.
Page page_of(const nlohmann::ordered_json& arguments, std::string_view tool);
// The worded report naming `text::ANSWER_FINDINGS` findings of the page;
// past them, counts per rule and where the next are.
std::string describe(const Report& report, const Page& page = {});
// The report as answer data: the same findings as `describe` names from the
// same `skipped`, in its steps and in the flat list, with the count of all
// of them and per rule under "findings".
nlohmann::ordered_json bounded(Report report, std::size_t skipped = 0);
std::vector<const Tool*> fixes(const Issue& finding);
nlohmann::ordered_json fixes_in(const Report& report);
std::vector<const Tool*> by_terms(std::span<const std::string> terms);
// The process's offers table, built on first use.
const tovik_commands::suggest::Offers& offers();

}  // namespace tovik_mcp::check
