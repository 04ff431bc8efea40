#include <tovik_print_core/terms.hpp>

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>

#include <fmt/format.h>
#include <morvelpdf_core/format.hpp>
#include <tovik_common/text.hpp>
#include <tovik_format_en16931/date.hpp>
#include <tovik_print_core/invoice.hpp>

namespace tovik_print_core::terms {

namespace en = tovik_format_en16931;
using tovik_common::text::trim_ascii;
using tovik_format_en16931::terms::OptValue;

namespace {

constexpr std::string_view BLANKS = " \t\r\n\f\v";

// Whether the text is already split at single blanks: no other white space,
// none at either end, no two blanks in a row.
bool is_normalised(std::string_view text) {
    if (text.empty()) return true;
    if (text.front() == ' ' || text.back() == ' ') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' ? text[i + 1] == ' ' : BLANKS.find(c) != std::string_view::npos) return false;
    }
    return true;
}

// Split at white space and joined with single blanks.
std::string normalised(std::string_view text) {
    if (is_normalised(text)) return std::string(text);
    std::string out;
    std::size_t at = 0;
    constexpr std::string_view blanks = " \t\r\n\f\v";
    while (at < text.size()) {
        const auto start = text.find_first_not_of(blanks, at);
        if (start == std::string_view::npos) break;
        const auto end = std::min(text.find_first_of(blanks, start), text.size());
        if (!out.empty()) out += ' ';
        out.append(text.substr(start, end - start));
        at = end;
    }
    return out;
}

}  // namespace

std::string binary_value(std::size_t n) {
    const std::size_t s = n / 4 * 3;
    std::string size;
    if (n < 1368)
        size = fmt::format("{} Bytes", s);
    else if (n < 1398104)
        size = fmt::format("{} KB", s / 1024);
    else
        size = fmt::format("{} MB", s / 1048576);
    return fmt::format("embedded file, {}", size);
}

namespace {

// The currencies an invoice's amounts are printed in: the document's (BT-5)
// and, for the VAT total in accounting currency, the accounting one (BT-6).
struct Currencies {
    morvelpdf_core::Currency document;
    morvelpdf_core::Currency accounting;
};

Currencies currencies_of(const en::terms::invoice::Invoice& document) {
    const auto code = [](const OptValue& value) {
        return value ? std::string_view(value->text) : std::string_view();
    };
    Currencies out{invoice::currency(code(document.currency)), {}};
    const auto accounting = code(document.vat_accounting_currency);
    out.accounting = accounting.empty() ? out.document : invoice::currency(accounting);
    return out;
}

// An amount as the print writes amounts ("628,62 DKK"), every decimal it is
// given kept; a text that is no decimal number stays as it is.
std::string amount_text(std::string_view text, const morvelpdf_core::Currency& currency) {
    const auto point = text.find('.');
    const std::size_t given = point == std::string_view::npos ? 0 : text.size() - point - 1;
    const auto decimals =
        static_cast<std::uint32_t>(std::clamp<std::size_t>(given, currency.decimals, 18));
    const auto units = invoice::minor_units(text, decimals);
    if (!units) return std::string(text);
    return morvelpdf_core::format_price({*units, decimals}, currency);
}

// One value of a term as printed: its key, label, group and text.
void append_value(const en::term_meta::TermMeta& meta, const std::string& key, std::size_t index,
                  std::string_view raw, const std::string& group, const Currencies* currencies,
                  std::vector<Term>& out) {
    auto text = normalised(raw);
    if (text.empty()) return;
    Term term;
    term.id = std::string(meta.id);
    term.key.reserve(key.size() + 4);
    term.key += key;
    term.key += '#';
    term.key += std::to_string(index);
    term.label = std::string(meta.name_en);
    term.group = group;
    switch (meta.semantic) {
        case en::term_meta::SemanticType::Date:
            if (auto date = en::date::parse(text))
                term.value = fmt::format("{:02}.{:02}.{}", date->day, date->month, date->year);
            else
                term.value = std::move(text);
            break;
        case en::term_meta::SemanticType::BinaryObject:
            term.value = binary_value(text.size());
            break;
        case en::term_meta::SemanticType::Amount:
        case en::term_meta::SemanticType::UnitPriceAmount:
            if (currencies)
                term.value = amount_text(
                    text, meta.id == "BT-111" ? currencies->accounting : currencies->document);
            else
                term.value = std::move(text);
            break;
        // In the print's German digits, as the position rows and the VAT
        // breakdown write them: "3,5", "19".
        case en::term_meta::SemanticType::Quantity:
        case en::term_meta::SemanticType::Percentage:
            term.value = invoice::de_decimal_text(text);
            break;
        default:
            term.value = std::move(text);
    }
    out.push_back(std::move(term));
}

}  // namespace

namespace {

void walk_with(const en::form::FormGroup& group, const std::string& path,
               const std::string& root_name, const Currencies& currencies, std::vector<Term>& out) {
    for (const auto& field : group.fields) {
        for (std::size_t i = 0; i < field.values.size(); ++i) {
            append_value(*field.meta, field.key, i, field.values[i].text,
                         path.empty() ? root_name : path, &currencies, out);
        }
    }
    for (const auto& sub : group.groups) {
        const auto title = sub.title();
        walk_with(sub, path.empty() ? title : path + " \u00b7 " + title, root_name, currencies,
                  out);
    }
}

}  // namespace

void walk(const en::form::FormGroup& group, const std::string& path, const std::string& root_name,
          std::vector<Term>& out) {
    // The currencies are the invoice's own fields (BT-5, BT-6), on the root.
    std::string_view document, accounting;
    for (const auto& field : group.fields) {
        if (field.values.empty()) continue;
        if (field.meta->id == "BT-5") document = field.values.front().text;
        if (field.meta->id == "BT-6") accounting = field.values.front().text;
    }
    Currencies currencies{invoice::currency(trim_ascii(document)), {}};
    currencies.accounting =
        accounting.empty() ? currencies.document : invoice::currency(trim_ascii(accounting));
    walk_with(group, path, root_name, currencies, out);
}

namespace {

using en::term_meta::ChildKind;
using en::term_meta::GroupMeta;
using en::term_meta::TermMeta;

// The terms in the form's order, with its keys and titles, made as the
// invoice is walked: the walk meets an instance's terms in table order, then
// its subgroups in table order with their instances in order, which is the
// order the form shows them in. A group the invoice does not have carries no
// value and gives no term; a group that is not repeatable is read from its
// first instance. Nothing of an instance is kept once it is walked (a long
// invoice's raw tree would take several times its text), and the form's
// bound paths, which printing does not need, are not made.
class Gather final : public en::term_meta::Visitor {
  public:
    Gather(std::vector<Term>& out, const Currencies& currencies, std::size_t lines)
        : out_(out), currencies_(currencies), lines_(lines) {
        const auto& root = en::terms::invoice::Invoice::meta();
        open_.push_back({&root, "", "", std::string(root.name_en), {}});
    }

    void term(const TermMeta& term, std::span<const en::value::Value> values) override {
        if (skipped_ > 0 || values.empty()) return;
        const Open& at = open_.back();
        field_key_.assign(at.key).append("/").append(term.id);
        for (std::size_t i = 0; i < values.size(); ++i)
            append_value(term, field_key_, i, values[i].text, at.group, &currencies_, out_);
    }

    void group_start(const GroupMeta& group, std::optional<std::size_t>) override {
        if (skipped_ > 0) {
            ++skipped_;
            return;
        }
        Open& parent = open_.back();
        bool repeatable = false;
        for (const auto& child : parent.meta->children)
            if (child.kind != ChildKind::Term && &child.group() == &group) {
                repeatable = child.repeatable;
                break;
            }
        std::size_t& met = parent.met[&group];
        if (!repeatable && met > 0) {
            skipped_ = 1;
            return;
        }
        const std::size_t index = met++;
        if (open_.size() == 1 && index >= lines_ && group.id == "BG-25") {
            skipped_ = 1;
            return;
        }
        std::string title(group.name_en);
        std::string key = parent.key;
        key.append("/").append(group.id);
        if (repeatable) {
            title += ' ';
            title += std::to_string(index + 1);
            key += '[';
            key += std::to_string(index);
            key += ']';
        }
        std::string path = parent.path.empty() ? title : parent.path + " \u00b7 " + title;
        std::string shown = path;
        open_.push_back({&group, std::move(key), std::move(path), std::move(shown), {}});
    }

    void group_end(const GroupMeta&) override {
        if (skipped_ > 0) {
            --skipped_;
            return;
        }
        if (open_.size() > 1) open_.pop_back();
    }

  private:
    struct Open {
        const GroupMeta* meta;
        std::string key;    // the instance's form key
        std::string path;   // its titles from the root down
        std::string group;  // what its terms are shown under
        // How many instances of each subgroup the walk has met.
        std::unordered_map<const GroupMeta*, std::size_t> met;
    };

    std::vector<Term>& out_;
    const Currencies& currencies_;
    // Invoice lines from this one on are not read.
    std::size_t lines_;
    std::vector<Open> open_;
    // How deep the walk is inside an instance that is not read.
    std::size_t skipped_ = 0;
    std::string field_key_;
};

}  // namespace

std::vector<Term> collect(const en::terms::invoice::Invoice& invoice,
                          const en::binding::SyntaxBinding& binding) {
    return collect(invoice, binding, SIZE_MAX);
}

std::vector<Term> collect(const en::terms::invoice::Invoice& invoice,
                          const en::binding::SyntaxBinding&, std::size_t lines) {
    std::vector<Term> out;
    const auto currencies = currencies_of(invoice);
    Gather gather(out, currencies, lines);
    invoice.visit(gather);
    return out;
}

}  // namespace tovik_print_core::terms
