#pragma once

// Verdicts: a validation report reduced to what the commands view shows of a
// text (its first errors, its error keys, its counts and a short label), the
// check state of one text of the log, and the look-ahead state of a drafted
// command.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tovik_validation_core {
struct Report;
}

namespace tovik_document_view_commands::check {

// One named error: "{rule} · {headline}" or the headline, with the finding's
// own message below it when the headline is our explanation.
struct Named {
    std::string message;
    std::optional<std::string> detail;
    friend bool operator==(const Named&, const Named&) = default;
};

struct Verdict {
    std::vector<Named> named;                                // the first three errors
    std::vector<std::pair<std::string, std::string>> terms;  // (headline, term id)
    std::vector<std::pair<std::string, std::string>> rules;  // (headline, rule id)
    // One key per distinct error: its rule, place and message made into a
    // number (`key`), sorted. An invoice may have hundreds of thousands.
    std::vector<std::uint64_t> keys;
    std::uint64_t errors = 0;
    std::uint64_t warnings = 0;

    static Verdict of(const tovik_validation_core::Report& report);
    // The key of an error with this rule, place and message.
    static std::uint64_t key(std::string_view rule, std::string_view place,
                             std::string_view message);
    // "1 error", "{} errors", "valid", "valid, {} warnings".
    static std::string label(const Verdict& verdict);
};

// What is known of the validity of one text of the log.
struct Checking {};
struct Done {
    Verdict verdict;
};
struct NotChecked {
    std::string reason;  // the pool's error text
};
using Check = std::variant<Checking, Done, NotChecked>;

}  // namespace tovik_document_view_commands::check

namespace tovik_document_view_commands {

// The look-ahead of the drafted command.
namespace ahead {
struct Idle {};
struct Refused {
    std::string text;  // why it cannot be built or would be refused
};
struct Failed {
    std::string text;  // the validator pool's error
};
struct Checking {};
struct Counted {
    std::uint64_t fixed = 0, broken = 0, errors = 0;
};
}  // namespace ahead
using Ahead =
    std::variant<ahead::Idle, ahead::Refused, ahead::Failed, ahead::Checking, ahead::Counted>;

// The look-ahead counts of a command: errors of `before` gone in `after`,
// errors new in `after`, and the errors `after` has.
ahead::Counted compare(const std::vector<std::uint64_t>& before, const check::Verdict& after);

}  // namespace tovik_document_view_commands
