// The after-change check.

#include <tovik_commands/meta/framework/verify.hpp>

#include <atomic>
#include <map>
#include <mutex>

#include "framework/text.hpp"

namespace tovik_commands::meta::verify {
namespace {

// The validator of a thread while no validation front is installed: it can
// judge nothing, so it reports one error on every text and is never taken
// for one that found nothing.
class Unavailable final : public SchemaValidator {
  public:
    Report validate_bytes(std::string_view) override {
        return {
            {{"unavailable",
              {{std::string(UNAVAILABLE), std::nullopt, std::nullopt, Finding::Severity::Error}}}}};
    }
    bool available() const override { return false; }
};

std::mutex factory_mutex;
std::function<std::unique_ptr<SchemaValidator>()>& factory() {
    static std::function<std::unique_ptr<SchemaValidator>()> f;
    return f;
}
// Counts the installs: a thread's validator made under an older factory is
// made anew, so a thread that checked edits before the front was installed
// does not stay silent.
std::atomic<std::uint64_t> generation{0};

}  // namespace

Explanation SchemaValidator::explain(const ValidatorReport&, const Finding& finding) const {
    return {original(finding), true};
}

std::unique_ptr<SchemaValidator> SchemaValidator::without_pdfa() {
    std::function<std::unique_ptr<SchemaValidator>()> make;
    {
        std::lock_guard lock(factory_mutex);
        make = factory();
    }
    if (make) {
        if (auto made = make()) return made;
    }
    return std::make_unique<Unavailable>();
}

void install(std::function<std::unique_ptr<SchemaValidator>()> make) {
    std::lock_guard lock(factory_mutex);
    factory() = std::move(make);
    generation.fetch_add(1, std::memory_order_release);
}

SchemaValidator& VALIDATOR() {
    thread_local std::unique_ptr<SchemaValidator> validator;
    thread_local std::uint64_t made_under = 0;
    const std::uint64_t now = generation.load(std::memory_order_acquire);
    if (!validator || made_under != now) {
        made_under = now;
        validator = SchemaValidator::without_pdfa();
    }
    return *validator;
}

std::string original(const Finding& finding) {
    std::string_view message = finding.message;
    if (finding.rule && !finding.rule->empty()) {
        const std::string marker = "[" + *finding.rule + "]";
        if (message.starts_with(marker)) {
            message.remove_prefix(marker.size());
            if (message.starts_with('-')) message.remove_prefix(1);
            // Only the white space after the marker goes; the end stays.
            auto rest = text::trim(message);
            message.remove_prefix(static_cast<std::size_t>(rest.data() - message.data()));
        }
    }
    return std::string(message);
}

std::optional<std::string> place(const Finding& finding) {
    if (!finding.location) return std::nullopt;
    const std::string& loc = *finding.location;
    std::string out;
    for (std::size_t i = 0; i < loc.size();) {
        const bool q = loc[i] == 'Q' && i + 1 < loc.size() && loc[i + 1] == '{';
        if (loc[i] == '{' || q) {
            auto close = loc.find('}', i);
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        }
        out += loc[i++];
    }
    return out;
}

namespace {

// The error findings of a report, explained.
std::vector<Broken> broken_in(Report report, const SchemaValidator& validator) {
    std::vector<Broken> out;
    for (auto& step : report.reports) {
        for (auto& finding : step.findings) {
            if (finding.severity != Finding::Severity::Error) continue;
            Broken b;
            b.rule = finding.rule ? *finding.rule : "?";
            auto explanation = finding.explained ? std::move(*finding.explained)
                                                 : validator.explain(step, finding);
            b.text = std::move(explanation.text);
            if (!explanation.own) b.message = original(finding);
            b.place = place(finding);
            out.push_back(std::move(b));
        }
    }
    return out;
}

}  // namespace

std::vector<Broken> against(std::string_view text, SchemaValidator& validator) {
    return broken_in(validator.validate_bytes(text), validator);
}

std::vector<Broken> added(std::string_view before, std::string_view after,
                          SchemaValidator& validator) {
    if (auto cut = validator.added_errors(before, after))
        return broken_in(std::move(*cut), validator);
    auto now = against(after, validator);
    if (now.empty()) return now;
    // Without a validator the old text cannot answer for the error: the
    // change is not passed on the strength of the same non-answer before.
    if (!validator.available()) return now;
    std::map<std::string, std::size_t> counts;
    for (const auto& b : against(before, validator)) ++counts[b.rule];
    std::vector<Broken> out;
    for (auto& b : now) {
        auto it = counts.find(b.rule);
        if (it != counts.end() && it->second > 0) {
            --it->second;
            continue;
        }
        out.push_back(std::move(b));
    }
    return out;
}

std::vector<Broken> added(std::string_view before, std::string_view after) {
    return added(before, after, VALIDATOR());
}

}  // namespace tovik_commands::meta::verify
