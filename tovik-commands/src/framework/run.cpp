// The editing context of one application, its steps and errors, and the
// folding of the steps into text edits.

#include <algorithm>
#include <limits>

#include <fmt/core.h>
#include <fmt/ranges.h>
#include <money/decimal.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_common/fatal.hpp>

#include "framework/codec.hpp"
#include "framework/text.hpp"

namespace tovik_commands {

CommandError CommandError::not_an_amount(std::string_view term, std::string text) {
    return {Kind::NotAnAmount, term, std::move(text), {}};
}
CommandError CommandError::too_large(std::string_view term, std::string text) {
    return {Kind::TooLarge, term, std::move(text), {}};
}
CommandError CommandError::not_a_date(std::string_view term, std::string text) {
    return {Kind::NotADate, term, std::move(text), {}};
}
CommandError CommandError::calculation(calc_graph::graph::CalcError error) {
    return {Kind::Calc, {}, {}, std::move(error)};
}
CommandError CommandError::too_precise(std::string_view term, std::string text) {
    return {Kind::TooPrecise, term, std::move(text), {}};
}
CommandError CommandError::exponent(std::string_view term, std::string text) {
    return {Kind::Exponent, term, std::move(text), {}};
}

std::string CommandError::message() const {
    switch (kind) {
        case Kind::NotAnAmount:
            return fmt::format("{} is not a number: {}", term, codec::quote_text(text));
        case Kind::TooLarge:
            return fmt::format("{} is too large to work out: {}", term, text);
        case Kind::NotADate:
            return fmt::format("{} is not a date: {}", term, codec::quote_text(text));
        case Kind::Calc:
            return fmt::format("the calculation failed: {}", calc.message());
        case Kind::Exponent:
            return fmt::format("{} is not a decimal number: write it without an exponent ({})",
                               term, codec::quote_text(text));
        case Kind::TooPrecise: {
            // Either more places than the scale goes to, or more digits in all
            // than the mantissa holds.
            const std::string_view number = text::trim(text);
            const auto point = number.find('.');
            if (point != std::string_view::npos &&
                number.size() - point - 1 > money::decimal::Decimal::MAX_SCALE)
                return fmt::format("{} has more than 28 decimals: {}", term,
                                   codec::quote_text(text));
            return fmt::format("{} has more digits than can be kept exactly: {}", term,
                               codec::quote_text(text));
        }
    }
    return {};
}

bool Derived::differs() const {
    auto computed = money::decimal::Decimal::parse(value);
    if (!computed) tovik_common::fatal("we formatted this ourselves");
    if (!stated) return always || !computed->is_zero();
    auto written = money::decimal::Decimal::parse(*stated);
    if (!written) return true;
    return *written != *computed;
}

}  // namespace tovik_commands

namespace tovik_commands::meta {

namespace action {
std::string_view title(Family family) {
    switch (family) {
        case Family::Document:
            return "Header";
        case Family::Kind:
            return "Document kind";
        case Family::Parties:
            return "Parties";
        case Family::Delivery:
            return "Delivery";
        case Family::Lines:
            return "Lines";
        case Family::AllowancesCharges:
            return "Allowances and charges";
        case Family::Totals:
            return "Totals and tax";
        case Family::VatTreatment:
            return "VAT breakdown";
        case Family::Payment:
            return "Payment";
        case Family::Attachments:
            return "Attachments";
        case Family::Raw:
            return "Raw";
    }
    return {};
}
}  // namespace action

std::string Subject::debug() const {
    switch (kind) {
        case Kind::Structure:
            return "Structure";
        case Kind::Given:
            return fmt::format("Given({})", codec::quote_text(id));
        case Kind::Implied:
            return fmt::format("Implied({})", codec::quote_text(id));
        case Kind::Rule:
            return fmt::format("Rule({})", codec::quote_text(id));
    }
    return {};
}

namespace {

std::string_view patch_case(tovik_xml_patch::PatchError::Kind kind) {
    using K = tovik_xml_patch::PatchError::Kind;
    switch (kind) {
        case K::Unreadable:
            return "Unreadable";
        case K::UnknownKey:
            return "UnknownKey";
        case K::NotPresent:
            return "NotPresent";
        case K::Required:
            return "Required";
        case K::NoElement:
            return "NoElement";
        case K::NotWritable:
            return "NotWritable";
        case K::Requires:
            return "Requires";
        case K::NotRepresentable:
            return "NotRepresentable";
        case K::Exists:
            return "Exists";
        case K::NotCreatable:
            return "NotCreatable";
        case K::NotMovable:
            return "NotMovable";
        case K::LastValue:
            return "LastValue";
        case K::Stale:
            return "Stale";
    }
    return "?";
}

std::string patch_debug(const tovik_xml_patch::PatchError& error) {
    if (error.kind == tovik_xml_patch::PatchError::Kind::Requires)
        return fmt::format("Requires({})", codec::quote_text(error.element));
    return std::string(patch_case(error.kind));
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

std::string MetaError::message() const {
    return std::visit(
        Overloaded{
            [](const Patch& p) {
                return fmt::format("{} failed: {}", p.subject.debug(), patch_debug(p.error));
            },
            [](const Unreadable&) {
                return std::string("the document is no longer readable after the change");
            },
            [](const NoLine& n) {
                if (n.lines.empty())
                    return fmt::format("there is no line {} — this invoice has no lines", n.line);
                return fmt::format("there is no line {} — there is {}", n.line,
                                   fmt::join(n.lines, ", "));
            },
            [](const DuplicateLine& d) {
                return fmt::format("line {} is there more than once", d.line);
            },
            [](const Missing& m) { return fmt::format("{} is missing", m.term); },
            [](const NotOnList& n) {
                return fmt::format("{} is on no list for {}", codec::quote_text(n.code), n.term);
            },
            [](const Broken& b) {
                std::string out;
                for (const auto& e : b.broken) {
                    if (!out.empty()) out += '\n';
                    out += fmt::format("{}: {}", e.rule, e.text);
                    if (e.place) out += fmt::format(" [{}]", *e.place);
                    if (e.message) out += fmt::format("\nRegeltext: {}", *e.message);
                }
                return out;
            },
            [](const Refused& r) { return r.refusal->message(); },
            [](const Command& c) { return c.error.message(); },
        },
        value);
}

Run::Run(std::string text, bool raw)
    : text_(std::make_shared<std::string>(std::move(text))), raw_(raw) {}

Run::Run(tovik_xml_patch::SnapshotPtr snapshot, bool raw)
    : text_(snapshot->shared_text()), snapshot_(std::move(snapshot)), raw_(raw) {}

const tovik_xml_patch::SnapshotPtr& Run::current() const {
    if (!snapshot_) {
        snapshot_ = earlier_ ? tovik_xml_patch::Snapshot::read_after(std::move(earlier_), text_)
                             : tovik_xml_patch::Snapshot::read(text_);
        earlier_.reset();
    }
    return snapshot_;
}

void Run::changed() {
    if (snapshot_) earlier_ = std::move(snapshot_);
    snapshot_.reset();
}

std::expected<tovik_xml_patch::SnapshotPtr, MetaError> Run::snapshot() const {
    if (!current()) return std::unexpected(MetaError{MetaError::Unreadable{}});
    return snapshot_;
}

std::string Run::take_text() {
    snapshot_.reset();
    earlier_.reset();
    if (text_.use_count() == 1) return std::move(const_cast<std::string&>(*text_));
    return *text_;
}

std::expected<tovik_xml_patch::Change, MetaError> Run::exec(tovik_xml_patch::Command command,
                                                            Subject subject) {
    current();
    tovik_xml_patch::SnapshotPtr next;
    // An unreadable text gives the command's own refusal.
    auto outcome = snapshot_ ? command.apply(*snapshot_, &next, &snapshot_) : command.apply(*text_);
    if (!outcome) return std::unexpected(MetaError{MetaError::Patch{outcome.error(), subject}});
    const bool nothing =
        std::holds_alternative<tovik_xml_patch::Change::Nothing>(outcome->change.value);
    if (!nothing) {
        if (next) {
            text_ = next->shared_text();
            snapshot_ = std::move(next);
            earlier_.reset();
        } else {
            text_ = std::make_shared<std::string>(std::move(outcome->text));
            changed();
        }
    }
    std::optional<tovik_xml_patch::remap::Remap> remap;
    if (!std::holds_alternative<tovik_xml_patch::remap::Remap::Unchanged>(outcome->remap.value))
        remap = std::move(outcome->remap);
    auto change = outcome->change;
    steps_.push_back(Step{subject, std::move(command), std::move(outcome->change), std::move(remap),
                          outcome->old_range, outcome->new_range});
    return change;
}

std::expected<void, MetaError> Run::set(std::string key, std::string_view value, Subject subject) {
    TOVIK_TRY(exec(tovik_xml_patch::Command{tovik_xml_patch::Command::SetValue{std::move(key),
                                                                               std::string(value)}},
                   subject));
    return {};
}

void Run::splice(
    std::vector<std::pair<const ValueWrite*, tovik_xml_patch::value::PlannedWrite>>& planned) {
    if (planned.empty()) return;
    const std::string& old = *text_;
    // The steps in write order: each range moves by what the writes before it
    // in that order changed in front of it.
    using Kind = tovik_xml_patch::value::PlannedWrite::Kind;
    for (std::size_t i = 0; i < planned.size(); ++i) {
        const auto& plan = planned[i].second;
        const ValueWrite& w = *planned[i].first;
        tovik_xml_patch::Command command{tovik_xml_patch::Command::SetValue{w.key, w.text}};
        if (plan.kind == Kind::Nothing) {
            steps_.push_back(Step{w.subject,
                                  std::move(command),
                                  {tovik_xml_patch::Change::Nothing{}},
                                  std::nullopt,
                                  {0, 0},
                                  {0, 0}});
            continue;
        }
        std::ptrdiff_t shift = 0;
        for (std::size_t j = 0; j < i; ++j) {
            const auto& earlier = planned[j].second;
            if (earlier.kind == Kind::InPlace && earlier.range.start < plan.range.start)
                shift += static_cast<std::ptrdiff_t>(earlier.replacement.size()) -
                         static_cast<std::ptrdiff_t>(earlier.range.end - earlier.range.start);
        }
        const std::size_t start = plan.range.start + static_cast<std::size_t>(shift);
        const std::size_t end = plan.range.end + static_cast<std::size_t>(shift);
        steps_.push_back(Step{w.subject,
                              std::move(command),
                              {tovik_xml_patch::Change::Written{plan.slot_key}},
                              std::nullopt,
                              {start, end},
                              {start, start + plan.replacement.size()}});
    }
    // The text, spliced from the front in text order.
    std::vector<const tovik_xml_patch::value::PlannedWrite*> order;
    order.reserve(planned.size());
    std::size_t grows = 0;
    for (const auto& p : planned) {
        if (p.second.kind != Kind::InPlace) continue;
        order.push_back(&p.second);
        grows += p.second.replacement.size();
    }
    std::sort(order.begin(), order.end(),
              [](const auto* a, const auto* b) { return a->range.start < b->range.start; });
    if (order.empty()) {
        planned.clear();
        return;
    }
    auto out = std::make_shared<std::string>();
    out->reserve(old.size() + grows);
    std::size_t at = 0;
    for (const auto* p : order) {
        out->append(old, at, p->range.start - at);
        out->append(p->replacement);
        at = p->range.end;
    }
    out->append(old, at);
    text_ = std::move(out);
    changed();
    planned.clear();
}

struct Run::Batch {
    struct Pending {
        const ValueWrite* write;
        tovik_xml_patch::value::PlannedWrite plan;
        // The new elements made ahead before it was planned.
        std::size_t made_before;
        // Its range as planned, then in the text after each new element made
        // ahead since.
        std::vector<tovik_xml_patch::ByteRange> ranges;
    };
    struct Ahead {
        Step step;          // its ranges in the text without the pending values
        std::size_t after;  // how many pending values come before it
    };
    std::vector<Pending> pending;
    std::vector<Ahead> ahead;
};

namespace {

using PlannedKind = tovik_xml_patch::value::PlannedWrite::Kind;

// Whether a value is read by the bound paths of other terms (the currencies
// pick the tax totals and give new amounts their currency, an identifier's
// scheme picks the identifier): such a value is written before any new
// element is placed.
bool read_by_paths(std::string_view key) {
    std::string_view term = key.substr(key.rfind('/') + 1);
    term = term.substr(0, term.find('#'));
    if (term == "BT-5" || term == "BT-6") return true;
    const auto dash = term.find('-');
    return dash != std::string_view::npos && term.find('-', dash + 1) != std::string_view::npos;
}

std::ptrdiff_t growth(const tovik_xml_patch::value::PlannedWrite& plan) {
    if (plan.kind != PlannedKind::InPlace) return 0;
    return static_cast<std::ptrdiff_t>(plan.replacement.size()) -
           static_cast<std::ptrdiff_t>(plan.range.end - plan.range.start);
}

tovik_xml_patch::ByteRange shifted(tovik_xml_patch::ByteRange r, std::ptrdiff_t by) {
    return {static_cast<std::size_t>(static_cast<std::ptrdiff_t>(r.start) + by),
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(r.end) + by)};
}

}  // namespace

std::expected<void, MetaError> Run::set_all(std::span<const ValueWrite> writes,
                                            bool (*pass_over)(const MetaError&)) {
    using Kind = tovik_xml_patch::value::PlannedWrite::Kind;
    auto refused = [&](MetaError error) -> std::expected<void, MetaError> {
        if (pass_over != nullptr && pass_over(error)) return {};
        return std::unexpected(std::move(error));
    };
    std::vector<const ValueWrite*> order;
    order.reserve(writes.size());
    for (const ValueWrite& w : writes) order.push_back(&w);
    if (auto first = creates_first_ ? creating_first(writes) : std::nullopt) {
        // The new elements one after another, each read once; then the values
        // in place, moved by what the new elements changed in front of them.
        // A value the bytes of a new element touch is planned again.
        bool moved = true;
        for (const ValueWrite* w : first->creating) {
            auto done = set(w->key, w->text, w->subject);
            if (!done) {
                TOVIK_TRY_VOID(refused(std::move(done).error()));
                continue;
            }
            const Step& step = steps_.back();
            if (std::holds_alternative<tovik_xml_patch::Change::Nothing>(step.change.value))
                continue;
            moved = moved && move_past(first->planned, step.old_range, step.new_range);
        }
        if (moved) {
            splice(first->planned);
            return {};
        }
        order.clear();
        for (const auto& [w, plan] : first->planned) order.push_back(w);
    }
    Batch batch;
    for (const ValueWrite* each : order) {
        const ValueWrite& w = *each;
        if (!current()) {
            // Nothing to plan on: the write goes alone and refuses as it would.
            flush(batch);
            auto done = set(w.key, w.text, w.subject);
            if (!done) TOVIK_TRY_VOID(refused(std::move(done).error()));
            continue;
        }
        auto plan = tovik_xml_patch::value::plan_set_value(*snapshot_, w.key, w.text);
        if (!plan) {
            TOVIK_TRY_VOID(refused(MetaError{MetaError::Patch{plan.error(), w.subject}}));
            continue;
        }
        if (plan->kind == Kind::InPlace || plan->kind == Kind::Nothing) {
            // A value the batch already changes is planned again on the text
            // with the batch written.
            bool again = false;
            for (const auto& other : batch.pending) {
                const auto r = other.ranges.back();
                again = again || other.write->key == w.key ||
                        (plan->kind == Kind::InPlace && other.plan.kind == Kind::InPlace &&
                         plan->range.start <= r.end && r.start <= plan->range.end);
            }
            if (!again) {
                const auto range = plan->range;
                batch.pending.push_back({&w, std::move(*plan), batch.ahead.size(), {range}});
                continue;
            }
        }
        // A new element goes ahead of the values in place planned before it,
        // on the reading it has, so that the text is read once for it and not
        // once more for the values; otherwise what is planned goes first, then
        // this one alone.
        if (plan->kind == Kind::Create && create_ahead(batch, w)) continue;
        flush(batch);
        auto done = set(w.key, w.text, w.subject);
        if (!done) TOVIK_TRY_VOID(refused(std::move(done).error()));
    }
    flush(batch);
    return {};
}

bool Run::create_ahead(Batch& batch, const ValueWrite& write) {
    // With nothing pending the text read for the new element is the text
    // as it stands.
    if (batch.pending.empty()) return false;
    for (const auto& p : batch.pending)
        if (p.plan.kind == PlannedKind::InPlace && read_by_paths(p.write->key)) return false;
    const std::size_t steps_before = steps_.size();
    const auto text_before = text_;
    if (!set(write.key, write.text, write.subject)) return false;
    Step& step = steps_.back();
    const bool nothing =
        std::holds_alternative<tovik_xml_patch::Change::Nothing>(step.change.value);
    std::vector<tovik_xml_patch::ByteRange> moved;
    moved.reserve(batch.pending.size());
    const auto old = step.old_range;
    const auto by = static_cast<std::ptrdiff_t>(step.new_range.end - step.new_range.start) -
                    static_cast<std::ptrdiff_t>(old.end - old.start);
    for (const auto& p : batch.pending) {
        const auto r = p.ranges.back();
        if (nothing || p.plan.kind != PlannedKind::InPlace || r.end < old.start) {
            moved.push_back(r);
        } else if (r.start <= old.end) {
            // The new element touches a value still to be written: the run
            // goes back to the text before it, which the values go into first.
            text_ = text_before;
            earlier_ = std::move(snapshot_);
            snapshot_.reset();
            steps_.resize(steps_before);
            return false;
        } else {
            moved.push_back(shifted(r, by));
        }
    }
    for (std::size_t i = 0; i < batch.pending.size(); ++i)
        batch.pending[i].ranges.push_back(moved[i]);
    batch.ahead.push_back({std::move(step), batch.pending.size()});
    steps_.pop_back();
    return true;
}

void Run::flush(Batch& batch) {
    if (batch.ahead.empty()) {
        std::vector<std::pair<const ValueWrite*, tovik_xml_patch::value::PlannedWrite>> planned;
        planned.reserve(batch.pending.size());
        for (auto& p : batch.pending) planned.emplace_back(p.write, std::move(p.plan));
        batch.pending.clear();
        splice(planned);
        return;
    }
    // The steps in the order of the writes. Every text between them is the
    // text as the run has it now (the new elements made) with the new
    // elements that come later taken out and the values that come earlier
    // written; the values and the new elements they went ahead of never touch,
    // so each one's range moves by what the values before it in the text
    // changed.
    const auto range_after = [](const Batch::Pending& p, std::size_t made) {
        return p.ranges[made - p.made_before];
    };
    std::size_t next = 0;
    const auto values_until = [&](std::size_t until) {
        for (; next < until; ++next) {
            const auto& p = batch.pending[next];
            tovik_xml_patch::Command command{
                tovik_xml_patch::Command::SetValue{p.write->key, p.write->text}};
            if (p.plan.kind == PlannedKind::Nothing) {
                steps_.push_back(Step{p.write->subject,
                                      std::move(command),
                                      {tovik_xml_patch::Change::Nothing{}},
                                      std::nullopt,
                                      {0, 0},
                                      {0, 0}});
                continue;
            }
            const auto at = p.ranges.front();
            std::ptrdiff_t shift = 0;
            for (std::size_t q = 0; q < next; ++q)
                if (range_after(batch.pending[q], p.made_before).start < at.start)
                    shift += growth(batch.pending[q].plan);
            const auto old = shifted(at, shift);
            steps_.push_back(Step{p.write->subject,
                                  std::move(command),
                                  {tovik_xml_patch::Change::Written{p.plan.slot_key}},
                                  std::nullopt,
                                  old,
                                  {old.start, old.start + p.plan.replacement.size()}});
        }
    };
    for (std::size_t i = 0; i < batch.ahead.size(); ++i) {
        auto& made = batch.ahead[i];
        values_until(made.after);
        if (!std::holds_alternative<tovik_xml_patch::Change::Nothing>(made.step.change.value)) {
            std::ptrdiff_t shift = 0;
            for (std::size_t q = 0; q < made.after; ++q)
                if (range_after(batch.pending[q], i).start < made.step.old_range.start)
                    shift += growth(batch.pending[q].plan);
            made.step.old_range = shifted(made.step.old_range, shift);
            made.step.new_range = shifted(made.step.new_range, shift);
        }
        steps_.push_back(std::move(made.step));
    }
    values_until(batch.pending.size());
    // The text: the values spliced into it from the front.
    std::vector<std::pair<tovik_xml_patch::ByteRange, const std::string*>> order;
    std::size_t grows = 0;
    for (const auto& p : batch.pending) {
        if (p.plan.kind != PlannedKind::InPlace) continue;
        order.emplace_back(p.ranges.back(), &p.plan.replacement);
        grows += p.plan.replacement.size();
    }
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first.start < b.first.start; });
    if (!order.empty()) {
        const std::string& old = *text_;
        auto out = std::make_shared<std::string>();
        out->reserve(old.size() + grows);
        std::size_t at = 0;
        for (const auto& [range, replacement] : order) {
            out->append(old, at, range.start - at);
            out->append(*replacement);
            at = range.end;
        }
        out->append(old, at);
        text_ = std::move(out);
        changed();
    }
    batch.pending.clear();
    batch.ahead.clear();
}

// A batch planned on the current reading with the writes that need a new
// element taken out, in their order; nothing when the batch is to go in its
// own order: a write that cannot be planned, a value removed, a value written
// twice or two values in place that touch.
std::optional<Run::Creating> Run::creating_first(std::span<const ValueWrite> writes) const {
    using Kind = tovik_xml_patch::value::PlannedWrite::Kind;
    if (writes.empty() || !current()) return std::nullopt;
    Creating out;
    // A field's key without the slot: a new value of a field may stand before
    // its other values and renumber them.
    const auto field = [](std::string_view key) { return key.substr(0, key.rfind('#')); };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const ValueWrite& w = writes[i];
        for (std::size_t j = 0; j < i; ++j)
            if (field(writes[j].key) == field(w.key)) return std::nullopt;
        auto plan = tovik_xml_patch::value::plan_set_value(*snapshot_, w.key, w.text);
        if (!plan || plan->kind == Kind::Delete) return std::nullopt;
        if (plan->kind == Kind::Create) {
            out.creating.push_back(&w);
            continue;
        }
        for (const auto& [earlier, other] : out.planned)
            if (plan->kind == Kind::InPlace && other.kind == Kind::InPlace &&
                plan->range.start <= other.range.end && other.range.start <= plan->range.end)
                return std::nullopt;
        out.planned.emplace_back(&w, std::move(*plan));
    }
    return out;
}

// Moves the planned values in place past one change of the text (`old` in
// the text before it, `now` in the text after it): a value wholly before the
// change stays, one wholly after it moves by what it added; false when the
// change touches one, which must be planned on the new text.
bool Run::move_past(
    std::vector<std::pair<const ValueWrite*, tovik_xml_patch::value::PlannedWrite>>& planned,
    tovik_xml_patch::ByteRange old, tovik_xml_patch::ByteRange now) {
    using Kind = tovik_xml_patch::value::PlannedWrite::Kind;
    const auto by = static_cast<std::ptrdiff_t>(now.end - now.start) -
                    static_cast<std::ptrdiff_t>(old.end - old.start);
    for (auto& [w, plan] : planned) {
        if (plan.kind != Kind::InPlace || plan.range.end < old.start) continue;
        if (plan.range.start <= old.end) return false;
        plan.range.start =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(plan.range.start) + by);
        plan.range.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(plan.range.end) + by);
    }
    return true;
}

std::expected<void, MetaError> Run::cut(std::string key) {
    auto done =
        exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{std::move(key)}},
             Subject::structure());
    if (!done) {
        const auto* patch = std::get_if<MetaError::Patch>(&done.error().value);
        if (patch != nullptr && patch->error.kind == tovik_xml_patch::PatchError::Kind::NotPresent)
            return {};
        return std::unexpected(std::move(done).error());
    }
    return {};
}

std::expected<std::string, MetaError> Run::create(std::string key) {
    auto done = TOVIK_TRY(
        exec(tovik_xml_patch::Command{tovik_xml_patch::Command::CreateInstance{std::move(key)}},
             Subject::structure()));
    if (auto* created = std::get_if<tovik_xml_patch::Change::Created>(&done.value))
        return created->key;
    return std::unexpected(MetaError{MetaError::Unreadable{}});
}

std::expected<InvoiceRef, MetaError> Run::invoice() const {
    return InvoiceRef(TOVIK_TRY(snapshot()));
}

namespace {

std::size_t sat_add(std::size_t a, std::ptrdiff_t d) {
    if (d >= 0) {
        auto u = static_cast<std::size_t>(d);
        return a > std::numeric_limits<std::size_t>::max() - u
                   ? std::numeric_limits<std::size_t>::max()
                   : a + u;
    }
    auto u = static_cast<std::size_t>(-(d + 1)) + 1;
    return a < u ? 0 : a - u;
}

std::size_t sat_sub(std::size_t a, std::size_t b) { return a < b ? 0 : a - b; }

}  // namespace

std::vector<TextEdit> Effect::edit() const {
    std::vector<TextEdit> edits;
    for (const auto& step : steps) {
        if (std::holds_alternative<tovik_xml_patch::Change::Nothing>(step.change.value)) continue;
        const std::size_t c = step.old_range.start, e = step.old_range.end;
        const std::size_t f = step.new_range.start, g = step.new_range.end;
        if (c == e && f == g) continue;
        const auto d = static_cast<std::ptrdiff_t>(g - f) - static_cast<std::ptrdiff_t>(e - c);
        std::size_t lo = 0;
        while (lo < edits.size() && edits[lo].new_range.end < c) ++lo;
        std::size_t hi = lo;
        for (std::size_t i = lo; i < edits.size(); ++i) {
            if (edits[i].new_range.start <= e) hi = i + 1;
        }
        std::ptrdiff_t s = 0;
        for (std::size_t i = 0; i < lo; ++i) {
            s += static_cast<std::ptrdiff_t>(edits[i].new_range.end - edits[i].new_range.start) -
                 static_cast<std::ptrdiff_t>(edits[i].old_range.end - edits[i].old_range.start);
        }
        std::size_t placed = lo;
        if (lo == hi) {
            edits.insert(edits.begin() + static_cast<std::ptrdiff_t>(lo),
                         TextEdit{{sat_add(c, -s), sat_add(e, -s)}, {f, g}});
        } else {
            const TextEdit first = edits[lo];
            const TextEdit last = edits[hi - 1];
            TextEdit merged{
                {std::min(sat_add(c, -s), first.old_range.start),
                 last.old_range.end + sat_sub(e, last.new_range.end)},
                {std::min(f, first.new_range.start), std::max(g, sat_add(last.new_range.end, d))}};
            edits.erase(edits.begin() + static_cast<std::ptrdiff_t>(lo),
                        edits.begin() + static_cast<std::ptrdiff_t>(hi));
            edits.insert(edits.begin() + static_cast<std::ptrdiff_t>(lo), merged);
        }
        for (std::size_t i = placed + 1; i < edits.size(); ++i) {
            edits[i].new_range.start = sat_add(edits[i].new_range.start, d);
            edits[i].new_range.end = sat_add(edits[i].new_range.end, d);
        }
    }
    return edits;
}

std::vector<tovik_xml_patch::remap::Remap> Effect::remap() const {
    std::vector<tovik_xml_patch::remap::Remap> out;
    for (const auto& step : steps) {
        if (step.remap) out.push_back(*step.remap);
    }
    return out;
}

}  // namespace tovik_commands::meta
