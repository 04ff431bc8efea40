// The editing context of one application, its steps and errors, and the
// folding of the steps into text edits.

#include <algorithm>
#include <limits>

#include <fmt/core.h>
#include <fmt/ranges.h>
#include <money/decimal.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_common/fatal.hpp>
#include <tovik_formats.hpp>

#include "codec.hpp"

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

Run::Run(std::string text, bool raw) : text_(std::move(text)), raw_(raw) {}

std::expected<tovik_xml_patch::Change, MetaError> Run::exec(tovik_xml_patch::Command command,
                                                            Subject subject) {
    auto outcome = command.apply(text_);
    if (!outcome) return std::unexpected(MetaError{MetaError::Patch{outcome.error(), subject}});
    text_ = std::move(outcome->text);
    std::optional<tovik_xml_patch::remap::Remap> remap;
    if (!std::holds_alternative<tovik_xml_patch::remap::Remap::Unchanged>(outcome->remap.value))
        remap = std::move(outcome->remap);
    auto change = outcome->change;
    steps_.push_back(Step{subject, std::move(command), std::move(outcome->change), std::move(remap),
                          outcome->old_range, outcome->new_range});
    return change;
}

std::expected<void, MetaError> Run::set(std::string key, std::string_view value, Subject subject) {
    auto done = exec(tovik_xml_patch::Command{tovik_xml_patch::Command::SetValue{
                         std::move(key), std::string(value)}},
                     subject);
    if (!done) return std::unexpected(std::move(done).error());
    return {};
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
    auto done =
        exec(tovik_xml_patch::Command{tovik_xml_patch::Command::CreateInstance{std::move(key)}},
             Subject::structure());
    if (!done) return std::unexpected(std::move(done).error());
    if (auto* created = std::get_if<tovik_xml_patch::Change::Created>(&done->value))
        return created->key;
    return std::unexpected(MetaError{MetaError::Unreadable{}});
}

std::expected<tovik_format_en16931::terms::invoice::Invoice, MetaError> Run::invoice() const {
    auto read = tovik_formats::read(text_);
    if (!read) return std::unexpected(MetaError{MetaError::Unreadable{}});
    return std::move(read->invoice);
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
