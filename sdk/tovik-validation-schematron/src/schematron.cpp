#include <tovik_validation_schematron/schematron.hpp>

#include <einvoice_rules_core/rule_schema.hpp>
#include <schematron/schematron.hpp>
#include <tovik_common/text.hpp>
#include <tovik_common/utf8.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <variant>

namespace tovik_validation_schematron {

namespace core = tovik_validation_core;
using core::Cause;
using core::CauseKind;
using core::Finding;
using core::SharedString;
using core::ValidatorKind;
using core::ValidatorStatus;
namespace event = schematron_engine::event;

namespace {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

using tovik_common::text::trim_ascii;

// The text without ASCII white space at its ends, in its own room.
std::string trimmed(std::string text) {
    const std::string_view kept = trim_ascii(text);
    if (kept.size() == text.size()) return text;
    const auto from = static_cast<std::size_t>(kept.data() - text.data());
    text.erase(from + kept.size());
    text.erase(0, from);
    return text;
}

// The offset of the first byte that does not start a well-formed UTF-8
// sequence, or none.
std::optional<std::size_t> first_bad_utf8(std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = begin; p < end;) {
        char32_t cp = 0;
        const std::size_t len = tovik_common::utf8::decode(p, end, cp);
        if (len == 0) return static_cast<std::size_t>(p - begin);
        p += len;
    }
    return std::nullopt;
}

// Whether the rule set is one the program carries (einvoice_rules_core::all),
// not one a caller built.
bool carried(const einvoice_rules_core::RuleSchema& rules) {
    const auto all = einvoice_rules_core::all();
    return std::find(all.begin(), all.end(), &rules) != all.end();
}

ValidatorReport blocked(std::string message, core::clock::Stopwatch started) {
    return ValidatorReport::finish(
        ValidatorKind::Schematron,
        ValidatorStatus::blocked(Cause{CauseKind::EngineFailed, std::move(message)}), {}, started);
}

}  // namespace

Severity severity_of(std::optional<std::string_view> flag, std::optional<std::string_view> role,
                     bool is_report) {
    const std::optional<std::string_view> said = flag ? flag : role;
    if (said) {
        const std::string text = lower_ascii(*said);
        if (text.find("warn") != std::string::npos) return Severity::Warning;
        if (text.find("info") != std::string::npos) return Severity::Info;
        if (text.find("fatal") != std::string::npos || text.find("error") != std::string::npos) {
            return Severity::Error;
        }
    }
    return is_report ? Severity::Info : Severity::Error;
}

namespace {

// A rule set compiled once in the process, by whichever thread needs it
// first; a failure keeps its text for every later use.
struct Compiled {
    std::once_flag once;
    std::variant<std::monostate, schematron::Schematron, std::string> result;
};

const Compiled& compiled_rules(const einvoice_rules_core::RuleSchema& rules) {
    // Never destroyed: a preparing thread may still be at work while the
    // program ends.
    static auto* const mutex = new std::mutex();
    static auto* const cells =
        new std::unordered_map<std::string_view, std::unique_ptr<Compiled>>();
    Compiled* cell = nullptr;
    {
        std::lock_guard lock(*mutex);
        auto& slot = (*cells)[rules.label];
        if (!slot) slot = std::make_unique<Compiled>();
        cell = slot.get();
    }
    std::call_once(cell->once, [cell, &rules] {
        // Includes and the documents the rules open resolve inside the rule
        // set's own embedded files, nowhere else.
        schematron::Reader reader = [&rules](std::string_view path) -> std::optional<std::string> {
            const auto text = rules.file(path);
            if (!text) return std::nullopt;
            return std::string(*text);
        };
        auto loaded = schematron::Schematron::from_files(rules.entry, std::move(reader));
        if (loaded) {
            cell->result.emplace<schematron::Schematron>(std::move(*loaded));
        } else {
            cell->result.emplace<std::string>(loaded.error().display());
        }
    });
    return *cell;
}

}  // namespace

void prepare(const einvoice_rules_core::RuleSchema& rules) { compiled_rules(rules); }

// A rule set's cell in one validator: set on its first use.
struct SchematronValidator::Entry {
    const einvoice_rules_core::RuleSchema* rules = nullptr;
    std::once_flag once;
    const Compiled* compiled = nullptr;
    std::atomic<bool> ready{false};
};

SchematronValidator::SchematronValidator(std::span<const einvoice_core::Format> formats) {
    for (const einvoice_core::Format& format : formats) {
        for (const einvoice_core::Step& step : format.steps) {
            auto& slot = entries_[step.rules->label];
            if (!slot) {
                slot = std::make_unique<Entry>();
                slot->rules = step.rules;
            }
        }
    }
}

SchematronValidator::~SchematronValidator() = default;

std::size_t SchematronValidator::compiled() const {
    std::size_t n = 0;
    for (const auto& [label, entry] : entries_) {
        if (entry->ready.load(std::memory_order_acquire)) ++n;
    }
    return n;
}

ValidatorReport SchematronValidator::run(const einvoice_core::Step& step, std::string_view xml,
                                         bool with_rules) const {
    const core::clock::Stopwatch started = core::clock::Stopwatch::start();
    const std::string label(step.label());

    const auto found = entries_.find(step.rules->label);
    if (found == entries_.end()) {
        return blocked(fmt::format("{} was not built into this step", step.rules->label), started)
            .with_label(label);
    }
    Entry& entry = *found->second;
    std::call_once(entry.once, [&entry] {
        entry.compiled = &compiled_rules(*entry.rules);
        entry.ready.store(true, std::memory_order_release);
    });
    if (const auto* failure = std::get_if<std::string>(&entry.compiled->result)) {
        return blocked(*failure, started).with_label(label);
    }
    const schematron::Schematron& compiled =
        std::get<schematron::Schematron>(entry.compiled->result);

    const auto allowed = [&step](const event::CheckFired& fired) {
        return step.selection == nullptr || (fired.id() && step.allows(**fired.id()));
    };
    const auto text_of = [](const schematron_engine::OptShared& text) {
        return text ? std::optional<std::string_view>(**text) : std::nullopt;
    };
    // The findings are made as the checks fire, so that an invoice that breaks
    // rules on each of many lines does not hold every text twice. They are
    // gathered in chunks, each in its own room and given back once moved to
    // the step's list, so that the list is not held twice either.
    constexpr std::size_t CHUNK = std::size_t{1} << 16;
    std::vector<std::vector<Finding>> gathered;
    // What the findings of one check share: its severity and rule, the same
    // every time it fires, and its message, the same as the last time more
    // often than not.
    struct OfCheck {
        Severity severity = Severity::Error;
        std::optional<SharedString> rule_id;
        SharedString message;
    };
    std::unordered_map<const event::CheckTexts*, OfCheck> of_checks;
    const event::CheckTexts* last_check = nullptr;
    OfCheck* last = nullptr;
    schematron_engine::RunOptions options;
    options.record_rules = false;
    // The carried rule sets take steps that grow with the document and no
    // faster: the largest invoice the program opens stays within their
    // budget. A caller's rule set keeps the cap that bounds its time.
    options.cap_node_steps = !carried(*step.rules);
    options.on_fired = [&](event::CheckFired&& fired) {
        if (!allowed(fired)) return;
        if (fired.texts.get() != last_check) {
            last_check = fired.texts.get();
            const auto [it, added] = of_checks.try_emplace(last_check);
            last = &it->second;
            if (added) {
                last->severity =
                    severity_of(text_of(fired.flag()), text_of(fired.role()), fired.is_report());
                if (fired.id()) last->rule_id = SharedString(**fired.id());
            }
        }
        const std::string message = trimmed(std::move(fired.text));
        if (last->message != message) last->message = SharedString(message);
        Finding f;
        f.message = last->message;
        f.rule_id = last->rule_id;
        if (!fired.location.empty()) f.location = std::move(fired.location);
        f.severity = last->severity;
        if (gathered.empty() || gathered.back().size() == CHUNK) {
            gathered.emplace_back();
            gathered.back().reserve(CHUNK);
        }
        gathered.back().push_back(std::move(f));
    };
    auto validated = compiled.validate_str_with(xml, std::nullopt, options);
    if (!validated) {
        return ValidatorReport::finish(ValidatorKind::Schematron,
                                       ValidatorStatus::errored(Cause{CauseKind::EngineFailed,
                                                                      validated.error().display()}),
                                       {}, started)
            .with_label(label);
    }
    const schematron_engine::ValidationReport& report = *validated;

    std::vector<Finding> findings;
    std::size_t count = 0;
    for (const auto& chunk : gathered) count += chunk.size();
    findings.reserve(count);
    for (auto& chunk : gathered) {
        std::move(chunk.begin(), chunk.end(), std::back_inserter(findings));
        chunk = {};
    }
    // A run stopped by its budget keeps what fired before the stop; the stop
    // is one finding of its own, first, and the evaluations it made fail are
    // no further errors. The step did not run to the end, so it errored:
    // what it found is not all there is, and it checked nothing after.
    const std::string* budget_error = nullptr;
    if (report.budget_spent && !report.events.empty())
        if (const auto* error = schematron_engine::event_as<event::Error>(report.events.back()))
            budget_error = &error->message;
    // The report keeps the first errors of a run and counts the rest.
    std::uint64_t error_events = report.errors_left_out;
    const std::string* first_error = nullptr;
    for (const schematron_engine::Event& e : report.events) {
        if (const auto* error = schematron_engine::event_as<event::Error>(e)) {
            if (budget_error && error->message == *budget_error) continue;
            if (!first_error) first_error = &error->message;
            ++error_events;
        }
    }
    if (budget_error) {
        Finding f;
        f.message = SharedString(*budget_error);
        f.severity = Severity::Error;
        findings.insert(findings.begin(), std::move(f));
    }

    ValidatorStatus status = ValidatorStatus::passed();
    if (budget_error || first_error) {
        std::string why;
        if (budget_error) why = fmt::format("the check did not run to the end: {}", *budget_error);
        if (first_error)
            why += fmt::format("{}{} XPath runtime errors, first: {}", why.empty() ? "" : "; ",
                               error_events, *first_error);
        status = ValidatorStatus::errored(Cause{CauseKind::EngineFailed, std::move(why)});
    } else if (std::ranges::any_of(
                   findings, [](const Finding& f) { return f.severity == Severity::Error; })) {
        status = ValidatorStatus::failed();
    }

    std::vector<core::Rule> rules;
    if (with_rules && report.inventory) {
        const auto& checks = report.inventory->checks;
        for (std::size_t i = 0; i < checks.size(); ++i) {
            if (!checks[i].id || !step.allows(**checks[i].id)) continue;
            const schematron_engine::CheckCoverage counts =
                i < report.coverage.checks.size() ? report.coverage.checks[i]
                                                  : schematron_engine::CheckCoverage{};
            core::Rule r;
            r.id = **checks[i].id;
            r.checks = std::uint64_t{counts.passed} + counts.fired;
            r.result = counts.fired > 0     ? core::RuleResult::Fail
                       : counts.passed == 0 ? core::RuleResult::NotApplicable
                                            : core::RuleResult::Pass;
            rules.push_back(std::move(r));
        }
    }

    return ValidatorReport::finish(ValidatorKind::Schematron, std::move(status),
                                   std::move(findings), started)
        .with_label(label)
        .with_rules(std::move(rules));
}

std::vector<ValidatorReport> SchematronValidator::validate(std::string_view xml,
                                                           const einvoice_core::Format& format,
                                                           bool with_rules) const {
    std::vector<ValidatorReport> out;
    if (const auto bad = first_bad_utf8(xml)) {
        out.push_back(ValidatorReport::finish(
            ValidatorKind::Schematron,
            ValidatorStatus::errored(
                Cause{CauseKind::NotReadable, fmt::format("invalid UTF-8 at byte {}", *bad)}),
            {}));
        return out;
    }
    for (const einvoice_core::Step& step : format.steps) {
        ValidatorReport r = run(step, xml, with_rules);
        r.ruleset = format.id;
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace tovik_validation_schematron
