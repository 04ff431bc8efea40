// The apply pipeline: read, test the VAT categories, act, read again,
// recalculate, write back what differs, and check what the change added.

#include <array>

#include <tovik_common/expected.hpp>

#include <money/decimal.hpp>
#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/shared/implied.hpp>
#include <tovik_commands/recalculate.hpp>
#include <tovik_common/fatal.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta {
namespace {

using tovik_format_en16931::terms::invoice::Invoice;

constexpr std::array<std::string_view, 9> VAT_CATEGORIES = {"S", "Z", "E", "AE", "K",
                                                            "G", "O", "L", "M"};

// The first VAT category code outside the allowed set: lines, document
// allowances, document charges, VAT breakdowns, each in document order.
std::optional<MetaError> vat_gate(const Invoice& invoice) {
    auto test = [](const tovik_format_en16931::terms::OptValue& code,
                   std::string_view term) -> std::optional<MetaError> {
        if (!code) return std::nullopt;
        auto trimmed = text::trim(code->text);
        if (trimmed.empty()) return std::nullopt;
        for (auto allowed : VAT_CATEGORIES) {
            if (trimmed == allowed) return std::nullopt;
        }
        return MetaError{MetaError::NotOnList{term, std::string(trimmed)}};
    };
    for (const auto& line : invoice.lines) {
        if (!line.vat) continue;
        if (auto e = test(line.vat->category_code, "BT-151")) return e;
    }
    for (const auto& a : invoice.allowances) {
        if (auto e = test(a.vat_category, "BT-95")) return e;
    }
    for (const auto& c : invoice.charges) {
        if (auto e = test(c.vat_category, "BT-102")) return e;
    }
    for (const auto& b : invoice.vat_breakdowns) {
        if (auto e = test(b.category_code, "BT-118")) return e;
    }
    return std::nullopt;
}

bool passed_over_in_raw(const MetaError& error) {
    const auto* patch = std::get_if<MetaError::Patch>(&error.value);
    if (patch == nullptr) return false;
    using K = tovik_xml_patch::PatchError::Kind;
    const auto k = patch->error.kind;
    return k == K::NoElement || k == K::NotWritable || k == K::Requires || k == K::NotCreatable;
}

std::expected<Applied, MetaError> apply_read(tovik_xml_patch::SnapshotPtr before,
                                             std::string_view text, const action::Action& action,
                                             action::Family family, const Pipeline& pipeline);

}  // namespace

std::expected<Applied, MetaError> apply(std::string_view text, const Meta& action) {
    return apply(text, action, Pipeline{});
}

std::expected<Applied, MetaError> apply(std::string_view text, const Meta& action,
                                        const Pipeline& pipeline) {
    return apply(text, action.action(), action.family(), pipeline);
}

std::expected<Applied, MetaError> apply(std::string_view text, const action::Action& action,
                                        action::Family family, const Pipeline& pipeline) {
    auto before = tovik_xml_patch::Snapshot::read(text);
    if (!before) return std::unexpected(MetaError{MetaError::Unreadable{}});
    return apply_read(std::move(before), text, action, family, pipeline);
}

std::expected<Applied, MetaError> apply(tovik_xml_patch::SnapshotPtr reading, const Meta& action,
                                        const Pipeline& pipeline) {
    // The reading holds the text the check compares with.
    const auto text = reading->shared_text();
    return apply_read(std::move(reading), *text, action.action(), action.family(), pipeline);
}

namespace {

std::expected<Applied, MetaError> apply_read(tovik_xml_patch::SnapshotPtr before,
                                             std::string_view text, const action::Action& action,
                                             action::Family family, const Pipeline& pipeline) {
    const bool raw = family == action::Family::Raw;
    // The VAT categories as they stand before the action decide where a
    // stated tax amount may keep the issuer's rounding.
    const auto categories = recalculate::Before::of(before->invoice());
    Run run(std::move(before), raw);
    run.set_creates_first(pipeline.creates_first);

    TOVIK_TRY_VOID(action.apply(run));
    // A raw edit of a line's quantity or price carries the line's net amount
    // along as the typed line actions do, so that the totals below follow
    // the new figures rather than the stale amount.
    std::vector<std::string> notes;
    if (raw) notes = TOVIK_TRY(implied::follow_line_figures(run));

    auto after = TOVIK_TRY(run.snapshot());
    // The VAT categories are tested on the text the action produced: a
    // document that holds a code outside the set refuses every action except
    // one that takes the code away, so that it stays repairable.
    if (auto refused = vat_gate(after->invoice())) return std::unexpected(std::move(*refused));

    auto recalculated = pipeline.recalculate ? pipeline.recalculate(after->invoice())
                                             : recalculate::run(after->invoice(), categories);
    if (!recalculated)
        return std::unexpected(MetaError{MetaError::Command{std::move(recalculated).error()}});

    // Every derived amount is checked before anything is written.
    for (const auto& derived : recalculated->derived) {
        auto value = amount::parse(derived.term, derived.value);
        if (!value) tovik_common::fatal("we formatted this ourselves");
        auto bounded = amount::within(derived.term, *value);
        if (!bounded)
            return std::unexpected(MetaError{MetaError::Command{std::move(bounded).error()}});
    }
    // The amounts that differ, written from the one reading of the text.
    std::vector<ValueWrite> writes;
    for (const auto& derived : recalculated->derived) {
        if (derived.differs())
            writes.push_back(ValueWrite{derived.key, derived.value, Subject::rule(derived.rule)});
    }
    // The run alone holds the reading from here on, and lets it go with the
    // text it writes.
    after.reset();
    TOVIK_TRY_VOID(run.set_all(writes, raw ? &passed_over_in_raw : nullptr));

    // The run lets its readings go with the text before the check, unless
    // the reading is to be kept.
    Applied applied;
    if (pipeline.keep_reading) {
        auto reading = run.snapshot();
        if (reading) applied.reading = std::move(*reading);
    }
    applied.effect.steps = run.take_steps();
    applied.text = run.take_text();
    auto& validator = pipeline.validator != nullptr ? *pipeline.validator : verify::VALIDATOR();
    auto broken = verify::added(text, applied.text, validator);
    if (!raw && !broken.empty())
        return std::unexpected(MetaError{MetaError::Broken{std::move(broken)}});

    applied.effect.recalculation = std::move(*recalculated);
    applied.effect.broken = std::move(broken);
    applied.effect.notes = std::move(notes);
    return applied;
}

}  // namespace

}  // namespace tovik_commands::meta
