#include <tovik_einvoice_helpertexts/lookup.hpp>

#include <algorithm>
#include <array>

namespace tovik_einvoice_helpertexts {
namespace data {
namespace {

constexpr std::array<std::string_view, Ruleset::COUNT> RULESET_IDS = {
    "en16931-cii",
    "en16931-ubl",
    "facturx-basic",
    "facturx-basic-wl",
    "facturx-en16931",
    "facturx-extended",
    "facturx-minimum",
    "fr-ctc-cdar",
    "fr-ctc-cii-en16931",
    "fr-ctc-cii-extended",
    "fr-ctc-facturx-basicwl",
    "fr-ctc-facturx-en16931",
    "fr-ctc-facturx-extended",
    "fr-ctc-ubl-en16931",
    "fr-ctc-ubl-extended",
    "peppol-bis3",
    "peppol-bis3-cii",
    "xrechnung-cii",
    "xrechnung-ubl",
};
static_assert(std::ranges::is_sorted(RULESET_IDS));

constexpr auto ALL_VALUES = [] {
    std::array<Ruleset, Ruleset::COUNT> all{};
    for (std::uint8_t i = 0; i < Ruleset::COUNT; ++i) all[i] = Ruleset{i};
    return all;
}();

}  // namespace

const std::span<const std::string_view> RULESETS{RULESET_IDS};
const std::span<const Ruleset> ALL{ALL_VALUES};

std::optional<Ruleset> Ruleset::find(std::string_view id) {
    const auto* it = std::lower_bound(RULESET_IDS.begin(), RULESET_IDS.end(), id);
    if (it == RULESET_IDS.end() || *it != id) return std::nullopt;
    return Ruleset{static_cast<std::uint8_t>(it - RULESET_IDS.begin())};
}

std::string_view Ruleset::id() const {
    return value < COUNT ? RULESET_IDS[value] : std::string_view{};
}

}  // namespace data

namespace {

const data::Block& block(const data::TextRecord& record, Lang lang) {
    return lang == Lang::German ? record.de : record.en;
}

}  // namespace

LookUp look_up(data::Ruleset rule_set, std::string_view rule, Lang lang) {
    const auto rules = data::RULES;
    const auto found = std::lower_bound(rules.begin(), rules.end(), rule);
    if (found == rules.end() || *found != rule) return std::monostate{};
    const auto rule_no = static_cast<std::uint16_t>(found - rules.begin());

    const auto index = data::INDEX;
    const auto key = std::pair{rule_set.value, rule_no};
    const auto entry = std::lower_bound(index.begin(), index.end(), key,
                                        [](const data::IndexEntry& e, const auto& k) {
                                            return std::pair{e.rule_set.value, e.rule} < k;
                                        });
    if (entry == index.end() || entry->rule_set != rule_set || entry->rule != rule_no) {
        return std::monostate{};
    }
    if (entry->text == data::NO_TEXT) {
        if (entry->reason < data::REASONS.size()) return Reason{data::REASONS[entry->reason]};
        return std::monostate{};
    }
    if (entry->status > 1 || entry->text >= data::TEXTS.size()) return std::monostate{};
    const auto& record = data::TEXTS[entry->text];
    const auto& texts = block(record, lang);
    return RuleText{texts.title,   texts.about,  texts.message,
                    texts.purpose, record.terms, static_cast<data::Status>(entry->status)};
}

Explanation explain(data::Ruleset rule_set, std::string_view rule, std::string_view original,
                    Lang lang) {
    const auto found = look_up(rule_set, rule, lang);
    Explanation e{};
    if (const auto* text = std::get_if<RuleText>(&found)) {
        e.source.kind = Source::Kind::Ours;
        e.source.written = text->status == data::Status::Written;
        e.message = text->message;
        e.terms = text->terms;
        e.title = text->title;
        e.about = text->about;
        e.purpose = text->purpose;
        return e;
    }
    e.message = original;
    if (const auto* reason = std::get_if<Reason>(&found)) e.source.reason = reason->text;
    return e;
}

std::optional<FieldText> field(std::string_view id, Lang lang) {
    const auto by_id = fields::BY_ID;
    const auto& all = fields::FIELDS;
    const auto found =
        std::lower_bound(by_id.begin(), by_id.end(), id,
                         [&](std::uint16_t i, std::string_view key) { return all[i].id < key; });
    if (found == by_id.end() || all[*found].id != id) return std::nullopt;
    const auto& r = all[*found];
    const bool de = lang == Lang::German;
    return FieldText{
        .id = r.id,
        .what = de ? r.what_de : r.what_en,
        .why = de ? r.why_de : r.why_en,
        .example = de ? r.example_de : r.example_en,
        .label = de ? r.label_de : r.label_en,
        .parent = r.parent,
        .data_type = r.data_type,
        .code_list = r.code_list,
        .notes = de ? r.notes_de : r.notes_en,
        .rules = r.rules,
        .source_note = r.source_note,
    };
}

}  // namespace tovik_einvoice_helpertexts
