#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <tovik_validation_core/report.hpp>

// How the step reads the schema processor's answer for one instance.
namespace tovik_validation_xsd::judge {

// Levels of the processor: 1 warning, 2 error, 3 fatal.
struct Diagnostic {
    std::uint8_t level = 2;
    std::int64_t line = 0;  // 0 or below: unknown
    std::string message;
};

// Why a resource the document points at was not opened.
enum class Refusal : std::uint8_t { NotLocal = 0, OutsidePermitted = 1, ExternalEntity = 2 };

struct Refused {
    std::string url;
    Refusal reason = Refusal::NotLocal;
};

enum class Outcome : std::uint8_t { Valid = 0, Invalid = 1, NotWellFormed = 2, Internal = 3 };

struct Answer {
    std::vector<Diagnostic> diagnostics;
    std::vector<Refused> refused;
    Outcome outcome = Outcome::Valid;
};

// The step's status (by the outcome, never by the findings' severities) and
// its findings: the diagnostics in order, then one per refused resource.
std::pair<tovik_validation_core::ValidatorStatus, std::vector<tovik_validation_core::Finding>>
judge(const Answer& answer);

}  // namespace tovik_validation_xsd::judge
