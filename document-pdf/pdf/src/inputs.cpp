#include "inputs.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include <morvelpdf_core/format.hpp>
#include <tovik_common/text.hpp>
#include <tovik_common/utf8.hpp>

#include <fmt/format.h>

namespace morvelpdf_pdf::inputs {

using morvelpdf_core::format_de_number;
using morvelpdf_core::format_money;

namespace {

Json optional_text(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

using tovik_common::text::trim_ascii;

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_colour(std::string_view text) {
    if (text.size() < 2 || text.front() != '#') return false;
    const auto digits = text.substr(1);
    if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8)
        return false;
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

Json bytes_file(std::string path, std::string_view bytes, Files& files) {
    Json ref = Json::object();
    ref["$bytes"] = "/" + path;
    files.emplace_back(std::move(path), bytes);
    return ref;
}

std::string_view as_view(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Json money_or_none(const std::optional<std::int64_t>& amount, const morvelpdf_core::Currency& c) {
    return amount ? Json(format_money(*amount, c)) : Json(nullptr);
}

Json currency_value(const morvelpdf_core::Currency& c) {
    Json out = Json::object();
    out["symbol"] = c.symbol;
    out["decimals"] = c.decimals;
    out["scale"] = c.scale();
    out["symbol_before"] = c.symbol_before;
    return out;
}

Json payment_value(const morvelpdf_core::Payment& payment) {
    Json out = Json::object();
    out["account_holder"] = payment.account_holder;
    out["iban"] = payment.iban;
    out["bic"] = payment.bic;
    out["bank"] = payment.bank;
    out["due_date"] = payment.due_date;
    return out;
}

// The net price as the invoice gives it, every decimal kept.
std::string price_text(const morvelpdf_core::LineItem& item, const morvelpdf_core::Currency& c) {
    return item.price ? morvelpdf_core::format_price(*item.price, c)
                      : format_money(item.unit_price, c);
}

// "100 litre": what the price is for, when that is not one unit.
Json price_base(const morvelpdf_core::LineItem& item) {
    if (!item.base_quantity) return nullptr;
    if (item.base_unit.empty()) return *item.base_quantity;
    return fmt::format("{} {}", *item.base_quantity, item.base_unit);
}

// A position's allowances and charges as printed under it, each with the
// keys of its amount and its reason among the line's terms ("BG-25[0]"
// holds "BG-27[0]" and "BG-28[0]").
Json adjustments(const morvelpdf_core::LineItem& item, std::int64_t pos,
                 const morvelpdf_core::Currency& c) {
    Json out = Json::array();
    std::size_t allowances = 0, charges = 0;
    for (const auto& adjustment : item.adjustments) {
        const auto group = adjustment.charge ? "BG-28" : "BG-27";
        const auto index = adjustment.charge ? charges++ : allowances++;
        const auto prefix = fmt::format("/BG-25[{}]/{}[{}]/", pos - 1, group, index);
        Json entry = Json::object();
        entry["label"] = adjustment.charge ? "Zuschlag" : "Nachlass";
        entry["reason"] = optional_text(adjustment.reason);
        entry["amount"] = format_money(adjustment.amount, c);
        entry["key"] = prefix + (adjustment.charge ? "BT-141#0" : "BT-136#0");
        entry["reason_key"] = prefix + (adjustment.charge ? "BT-144#0" : "BT-139#0");
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace

Json party_value(const morvelpdf_core::Party& party) {
    Json out = Json::object();
    out["name"] = party.name;
    out["address"] = party.address;
    out["address_oneline"] = party.address_oneline();
    out["email"] = optional_text(party.email);
    out["vat_id"] = optional_text(party.vat_id);
    return out;
}

Json subtotal_row(const std::string& title, std::int64_t sum,
                  const morvelpdf_core::Currency& currency) {
    Json row = Json::object();
    row["kind"] = "subtotal";
    row["label"] = fmt::format("Zwischensumme {}", title);
    row["amount"] = format_money(sum, currency);
    return row;
}

Json rows(const morvelpdf_core::Invoice& invoice) {
    Json out = Json::array();
    const auto& currency = invoice.currency;
    std::optional<std::string> current;
    std::int64_t sum = 0;
    std::int64_t pos = 1;
    for (const auto& item : invoice.items) {
        if (item.section != current) {
            if (current) out.push_back(subtotal_row(*current, sum, currency));
            if (item.section) {
                Json section = Json::object();
                section["kind"] = "section";
                section["title"] = *item.section;
                out.push_back(std::move(section));
            }
            current = item.section;
            sum = 0;
        }
        const auto amount = item.amount();
        Json row = Json::object();
        row["kind"] = "item";
        row["pos"] = pos;
        row["description"] = item.description;
        row["detail"] = optional_text(item.detail);
        row["quantity"] = format_de_number(item.quantity);
        row["unit"] = item.unit;
        row["unit_price"] = price_text(item, currency);
        row["price_base"] = price_base(item);
        row["adjustments"] = adjustments(item, pos, currency);
        row["amount"] = format_money(amount, currency);
        row["amount_cents"] = amount;
        out.push_back(std::move(row));
        sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(sum) +
                                        static_cast<std::uint64_t>(amount));
        ++pos;
    }
    if (current) out.push_back(subtotal_row(*current, sum, currency));
    return out;
}

// The sums as the invoice states them; computed ones only where it states none.
Json summary(const morvelpdf_core::Invoice& invoice) {
    const auto& c = invoice.currency;
    const auto& t = invoice.totals;
    const auto subtotal = t.line_net_total.value_or(invoice.subtotal_cents());
    const auto tax = t.vat_total.value_or(invoice.tax_cents());
    const auto total = t.total_with_vat.value_or(invoice.total_cents());
    Json out = Json::object();
    out["subtotal"] = format_money(subtotal, c);
    out["tax_rate"] = format_de_number(invoice.tax_rate);
    out["tax_amount"] = format_money(tax, c);
    out["total"] = format_money(total, c);
    out["allowances"] = money_or_none(t.allowance_total, c);
    out["charges"] = money_or_none(t.charge_total, c);
    out["net"] = format_money(t.total_without_vat.value_or(subtotal), c);
    out["paid"] = money_or_none(t.paid_amount, c);
    out["rounding"] = money_or_none(t.rounding_amount, c);
    out["due"] = format_money(t.amount_due.value_or(total), c);
    Json vat = Json::array();
    for (const auto& row : invoice.vat) {
        Json entry = Json::object();
        entry["category"] = row.category;
        entry["rate"] = optional_text(row.rate);
        entry["taxable"] = format_money(row.taxable, c);
        entry["tax"] = format_money(row.tax, c);
        vat.push_back(std::move(entry));
    }
    out["vat"] = std::move(vat);
    return out;
}

Json fields(const theme::Theme& theme, const FieldValues& values, Files& files) {
    Json out = Json::object();
    std::size_t index = 0;
    for (const auto& field : theme.fields) {
        const FieldValue* value = values.get(field.key);
        std::optional<std::string> text;
        if (value)
            if (const auto* t = std::get_if<FieldValue::Text>(&value->value))
                text = std::string(trim_ascii(t->text));
        if (field.default_value && (!text || text->empty())) text = *field.default_value;
        Json entry = nullptr;
        switch (field.kind) {
            case theme::FieldKind::Text:
            case theme::FieldKind::MultiLine:
                if (text && !text->empty()) entry = *text;
                break;
            case theme::FieldKind::Colour:
                if (text && is_colour(*text)) entry = *text;
                break;
            case theme::FieldKind::Image:
                if (value)
                    if (const auto* b = std::get_if<Bytes>(&value->value); b && !b->empty())
                        entry =
                            bytes_file(fmt::format(".inputs/field-{}", index), as_view(*b), files);
                break;
            case theme::FieldKind::Switch: {
                const auto word = text ? lower_ascii(*text) : std::string();
                entry = word == "true" || word == "ja" || word == "an" || word == "1";
                break;
            }
        }
        out[field.key] = std::move(entry);
        ++index;
    }
    return out;
}

namespace {

// Where each term's first key is found: by id, and per group instance (the
// key's first step, "BG-25[3]") by id. Built in hashed tables: a 1,000-line
// invoice has some 3,000 instances.
struct KeyIndex {
    using Firsts = std::vector<std::pair<std::string_view, std::string_view>>;
    Firsts by_id;
    std::vector<std::pair<std::string_view, Firsts>> instances;
    std::unordered_map<std::string_view, std::size_t> instance_at;

    const Firsts* instance(std::string_view name) const {
        const auto found = instance_at.find(name);
        return found == instance_at.end() ? nullptr : &instances[found->second].second;
    }
};

KeyIndex key_index(const std::vector<terms::Term>& terms) {
    KeyIndex index;
    std::unordered_set<std::string_view> ids;
    // A term's instance is mostly the one of the term before it; an
    // instance's ids are a group's few, looked through in a row.
    std::string_view last_instance;
    KeyIndex::Firsts* last = nullptr;
    for (const auto& term : terms) {
        if (ids.insert(term.id).second) index.by_id.emplace_back(term.id, term.key);
        if (!term.key.starts_with('/')) continue;
        const auto path = std::string_view(term.key).substr(1);
        const auto instance = path.substr(0, path.find('/'));
        if (!last || instance != last_instance) {
            const auto [at, added] = index.instance_at.emplace(instance, index.instances.size());
            if (added) index.instances.emplace_back(instance, KeyIndex::Firsts{});
            last = &index.instances[at->second].second;
            last_instance = instance;
        }
        const bool seen =
            std::ranges::any_of(*last, [&](const auto& first) { return first.first == term.id; });
        if (!seen) last->emplace_back(term.id, term.key);
    }
    return index;
}

Json object_of(const KeyIndex::Firsts& firsts) {
    Json out = Json::object();
    for (const auto& [id, key] : firsts) out.emplace(id, key);
    return out;
}

// How a layout tells the kinds apart.
std::string_view kind_name(morvelpdf_core::DocumentKind kind) {
    switch (kind) {
        case morvelpdf_core::DocumentKind::Invoice:
            break;
        case morvelpdf_core::DocumentKind::CreditNote:
            return "credit-note";
        case morvelpdf_core::DocumentKind::Correction:
            return "correction";
        case morvelpdf_core::DocumentKind::SelfBilled:
            return "self-billed";
    }
    return "invoice";
}

// The name of a position's group instance: "BG-25[0]" for the first.
std::string line_instance(std::int64_t pos) { return fmt::format("BG-25[{}]", pos - 1); }

}  // namespace

Json term_keys(const std::vector<terms::Term>& terms) {
    const auto index = key_index(terms);
    Json out = Json::object();
    out["by-id"] = object_of(index.by_id);
    Json& by_instance = out["instances"] = Json::object();
    for (const auto& [instance, firsts] : index.instances)
        by_instance.emplace(instance, object_of(firsts));
    return out;
}

Json build(const morvelpdf_core::Invoice& invoice, const theme::Theme& theme,
           const FieldValues& values, const std::vector<terms::Term>& terms, const Extra& extra,
           Files& files) {
    const auto& c = invoice.currency;
    Json d = Json::object();
    d["seller"] = party_value(invoice.seller);
    d["buyer"] = party_value(invoice.buyer);
    Json meta = Json::object();
    meta["kind"] = std::string(kind_name(invoice.kind));
    meta["title"] = std::string(morvelpdf_core::document_title(invoice.kind));
    meta["number"] = invoice.number;
    meta["date"] = invoice.date;
    meta["service_period"] = optional_text(invoice.service_period);
    d["meta"] = std::move(meta);

    Json items = Json::array();
    std::int64_t pos = 1;
    for (const auto& item : invoice.items) {
        Json entry = Json::object();
        entry["pos"] = pos++;
        entry["description"] = item.description;
        entry["quantity"] = format_de_number(item.quantity);
        entry["unit"] = item.unit;
        entry["unit_price"] = price_text(item, c);
        entry["line_total"] = format_money(item.amount(), c);
        items.push_back(std::move(entry));
    }
    d["items"] = std::move(items);
    d["rows"] = rows(invoice);
    d["summary"] = summary(invoice);
    d["currency"] = currency_value(c);
    d["payment"] = payment_value(invoice.payment);
    d["note"] = optional_text(invoice.note);
    // Thousands of terms: each record's members are appended, not looked up
    // one by one among those already there.
    Json term_list = Json::array();
    term_list.get_ref<Json::array_t&>().reserve(terms.size());
    for (const auto& term : terms) {
        Json entry = Json::object();
        auto& members = entry.get_ref<Json::object_t&>();
        members.reserve(5);
        members.emplace_back("id", term.id);
        members.emplace_back("key", term.key);
        members.emplace_back("label", term.label);
        members.emplace_back("value", term.value);
        members.emplace_back("group", term.group);
        term_list.push_back(std::move(entry));
    }
    d["terms"] = std::move(term_list);
    d["term_keys"] = term_keys(terms);
    // Each position row carries the keys of its own line's terms.
    std::unordered_map<std::string_view, const Json*> instances;
    for (const auto& [instance, keys] : d["term_keys"]["instances"].items())
        instances.emplace(instance, &keys);
    for (auto& row : d["rows"]) {
        if (row["kind"] != "item") continue;
        const auto found = instances.find(line_instance(row["pos"].get<std::int64_t>()));
        row["keys"] = found == instances.end() ? Json::object() : *found->second;
    }
    if (auto date = parse_de_date(invoice.date))
        d["doc_date"] = {date->year, date->month, date->day};
    else
        d["doc_date"] = nullptr;
    d["attachment"] = *extra.attachment
                          ? bytes_file(".inputs/attachment", as_view(**extra.attachment), files)
                          : Json(nullptr);
    d["attachment_name"] = "factur-x.xml";
    d["background"] = *extra.background
                          ? bytes_file(".inputs/background", as_view(**extra.background), files)
                          : Json(nullptr);
    d["reserve"] = extra.reserve;
    d["fields"] = fields(theme, values, files);
    return d;
}

namespace {

std::string dumped(const Json& value) {
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// What a byte asks of a JSON string in ASCII: nothing, an escape of its own,
// or (from 0x7f, as the library escapes) the escape of the character it
// starts.
enum class ByteKind : std::uint8_t { Plain, Escape, Wide };
constexpr auto BYTE_KINDS = [] {
    std::array<ByteKind, 256> kinds{};
    for (std::size_t c = 0; c < 0x20; ++c) kinds[c] = ByteKind::Escape;
    kinds['"'] = kinds['\\'] = ByteKind::Escape;
    for (std::size_t c = 0x7f; c < 0x100; ++c) kinds[c] = ByteKind::Wide;
    return kinds;
}();

// "\u00e9": one UTF-16 unit in lower-case hex.
void write_unit(std::string& out, unsigned unit) {
    constexpr std::string_view HEX = "0123456789abcdef";
    const char text[6] = {'\\',
                          'u',
                          HEX[(unit >> 12) & 0xf],
                          HEX[(unit >> 8) & 0xf],
                          HEX[(unit >> 4) & 0xf],
                          HEX[unit & 0xf]};
    out.append(text, sizeof text);
}

// How many bytes from the start of `s` a JSON string in ASCII takes as they
// are, eight at a time: a word that holds a control character, a quote, a
// backslash or a byte from 0x7f on is looked at byte by byte.
std::size_t plain_prefix(std::string_view s) {
    constexpr std::uint64_t ONES = 0x0101010101010101u, HIGH = 0x8080808080808080u;
    const auto has_zero = [](std::uint64_t w) { return (w - ONES) & ~w & HIGH; };
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        // Below 0x20: the high bit is clear and subtracting 0x20 borrows.
        const auto special = ((w - ONES * 0x20) & ~w & HIGH) | (w & HIGH) |
                             has_zero(w ^ (ONES * '"')) | has_zero(w ^ (ONES * '\\')) |
                             has_zero(w ^ (ONES * 0x7f));
        if (special) break;
    }
    while (i < s.size() && BYTE_KINDS[bytes[i]] == ByteKind::Plain) ++i;
    return i;
}

// A string as `dump()` with ASCII output escapes it: the quote, the
// backslash and control characters, and every character beyond ASCII as its
// UTF-16 units; the rest as it is. Text in ASCII only, the common case, is
// copied in one piece.
void write_string(std::string& out, std::string_view s) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t i = plain_prefix(s);
    if (i == s.size()) {
        // Grown once, then filled: `"`, the text, `"`.
        const auto at = out.size();
        out.append(s.size() + 2, '"');
        if (!s.empty()) std::memcpy(out.data() + at + 1, s.data(), s.size());
        return;
    }
    out += '"';
    if (!tovik_common::utf8::valid(s.substr(i))) {
        out.pop_back();
        out += dumped(Json(std::string(s)));
        return;
    }
    std::size_t run = 0;
    while (i < s.size()) {
        const auto c = bytes[i];
        const auto kind = BYTE_KINDS[c];
        if (kind == ByteKind::Plain) {
            ++i;
            continue;
        }
        out.append(s, run, i - run);
        if (kind == ByteKind::Wide) {
            char32_t cp = 0;
            i += tovik_common::utf8::decode(s.data() + i, s.data() + s.size(), cp);
            if (cp <= 0xffff) {
                write_unit(out, cp);
            } else {
                cp -= 0x10000;
                write_unit(out, 0xd800 + (cp >> 10));
                write_unit(out, 0xdc00 + (cp & 0x3ff));
            }
            run = i;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                write_unit(out, c);
        }
        run = ++i;
    }
    out.append(s, run, s.size() - run);
    out += '"';
}

void write_value(std::string& out, const Json& value) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ',';
            first = false;
            write_string(out, it.key());
            out += ':';
            write_value(out, it.value());
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ',';
            first = false;
            write_value(out, element);
        }
        out += ']';
    } else if (value.is_string()) {
        write_string(out, value.get_ref<const std::string&>());
    } else if (value.is_null()) {
        out += "null";
    } else if (value.is_boolean()) {
        out += value.get<bool>() ? "true" : "false";
    } else if (value.is_number_integer()) {
        // Signed and unsigned alike, in plain decimal digits.
        out += value.is_number_unsigned() ? fmt::format_int(value.get<std::uint64_t>()).str()
                                          : fmt::format_int(value.get<std::int64_t>()).str();
    } else {
        out += dumped(value);  // floating-point numbers
    }
}

}  // namespace

std::string text(const Json& d) {
    std::string out;
    write_value(out, d);
    return out;
}

namespace {

// Writes one object member after the others: `,"name":`.
struct Members {
    std::string& out;
    bool first = true;

    std::string& operator()(std::string_view name) {
        out += first ? '{' : ',';
        first = false;
        write_string(out, name);
        out += ':';
        return out;
    }
    // A name of our own, plain ASCII: written as it is.
    template <std::size_t N>
    std::string& operator()(const char (&name)[N]) {
        const auto at = out.size();
        out.append(N + 3, '"');
        out[at] = first ? '{' : ',';
        std::memcpy(out.data() + at + 2, name, N - 1);
        out.back() = ':';
        first = false;
        return out;
    }
    void close() { out += first ? "{}" : "}"; }
};

void write_int(std::string& out, std::int64_t n) { out += fmt::format_int(n).str(); }

void write_optional(std::string& out, const std::optional<std::string>& text) {
    if (text)
        write_string(out, *text);
    else
        out += "null";
}

void write_firsts(std::string& out, const KeyIndex::Firsts& firsts) {
    Members member{out};
    for (const auto& [id, key] : firsts) write_string(member(id), key);
    member.close();
}

// A position's figures as printed, which both the items and the rows show.
struct Figures {
    std::string quantity, unit_price, amount;
};

std::vector<Figures> figures_of(const morvelpdf_core::Invoice& invoice) {
    std::vector<Figures> out;
    out.reserve(invoice.items.size());
    for (const auto& item : invoice.items)
        out.push_back({format_de_number(item.quantity), price_text(item, invoice.currency),
                       format_money(item.amount(), invoice.currency)});
    return out;
}

void write_items(std::string& out, const morvelpdf_core::Invoice& invoice,
                 const std::vector<Figures>& figures) {
    out += '[';
    std::int64_t pos = 1;
    for (std::size_t i = 0; i < invoice.items.size(); ++i) {
        const auto& item = invoice.items[i];
        if (pos > 1) out += ',';
        Members member{out};
        write_int(member("pos"), pos++);
        write_string(member("description"), item.description);
        write_string(member("quantity"), figures[i].quantity);
        write_string(member("unit"), item.unit);
        write_string(member("unit_price"), figures[i].unit_price);
        write_string(member("line_total"), figures[i].amount);
        member.close();
    }
    out += ']';
}

// The rows as `rows` makes them, each position row with its line's keys.
void write_rows(std::string& out, const morvelpdf_core::Invoice& invoice,
                const std::vector<Figures>& figures, const KeyIndex& keys) {
    const auto& currency = invoice.currency;
    bool first = true;
    const auto next = [&] {
        out += first ? '[' : ',';
        first = false;
    };
    const auto subtotal = [&](const std::string& title, std::int64_t sum) {
        next();
        Members member{out};
        write_string(member("kind"), "subtotal");
        write_string(member("label"), fmt::format("Zwischensumme {}", title));
        write_string(member("amount"), format_money(sum, currency));
        member.close();
    };
    std::optional<std::string> current;
    std::int64_t sum = 0;
    std::int64_t pos = 1;
    for (std::size_t i = 0; i < invoice.items.size(); ++i) {
        const auto& item = invoice.items[i];
        if (item.section != current) {
            if (current) subtotal(*current, sum);
            if (item.section) {
                next();
                Members member{out};
                write_string(member("kind"), "section");
                write_string(member("title"), *item.section);
                member.close();
            }
            current = item.section;
            sum = 0;
        }
        const auto amount = item.amount();
        next();
        Members member{out};
        write_string(member("kind"), "item");
        write_int(member("pos"), pos);
        write_string(member("description"), item.description);
        write_optional(member("detail"), item.detail);
        write_string(member("quantity"), figures[i].quantity);
        write_string(member("unit"), item.unit);
        write_string(member("unit_price"), figures[i].unit_price);
        write_value(member("price_base"), price_base(item));
        if (item.adjustments.empty())
            member("adjustments") += "[]";
        else
            write_value(member("adjustments"), adjustments(item, pos, currency));
        write_string(member("amount"), figures[i].amount);
        write_int(member("amount_cents"), amount);
        const auto* own = keys.instance(line_instance(pos));
        write_firsts(member("keys"), own ? *own : KeyIndex::Firsts{});
        member.close();
        sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(sum) +
                                        static_cast<std::uint64_t>(amount));
        ++pos;
    }
    if (current) subtotal(*current, sum);
    out += first ? "[]" : "]";
}

void write_terms(std::string& out, const std::vector<terms::Term>& terms) {
    // A group's terms stand together, and its path is seldom plain ASCII
    // ("Seller · Seller postal address"): written once for them all.
    std::string_view group;
    std::string group_text;
    out += '[';
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (i > 0) out += ',';
        const auto& term = terms[i];
        Members member{out};
        write_string(member("id"), term.id);
        write_string(member("key"), term.key);
        write_string(member("label"), term.label);
        write_string(member("value"), term.value);
        if (i == 0 || term.group != group) {
            group = term.group;
            group_text.clear();
            write_string(group_text, group);
        }
        member("group") += group_text;
        member.close();
    }
    out += ']';
}

void write_term_keys(std::string& out, const KeyIndex& keys) {
    Members member{out};
    write_firsts(member("by-id"), keys.by_id);
    Members instances{member("instances")};
    for (const auto& [instance, firsts] : keys.instances) write_firsts(instances(instance), firsts);
    instances.close();
    member.close();
}

}  // namespace

std::string write(const morvelpdf_core::Invoice& invoice, const theme::Theme& theme,
                  const FieldValues& values, const std::vector<terms::Term>& terms,
                  const Extra& extra, Files& files) {
    const auto& c = invoice.currency;
    const auto keys = key_index(terms);
    std::string out;
    // Some 700 bytes a term and a line: grown once or twice, not a dozen times.
    out.reserve(4096 + 300 * terms.size() + 400 * invoice.items.size());
    Members member{out};
    write_value(member("seller"), party_value(invoice.seller));
    write_value(member("buyer"), party_value(invoice.buyer));
    {
        Members meta{member("meta")};
        write_string(meta("kind"), kind_name(invoice.kind));
        write_string(meta("title"), morvelpdf_core::document_title(invoice.kind));
        write_string(meta("number"), invoice.number);
        write_string(meta("date"), invoice.date);
        write_optional(meta("service_period"), invoice.service_period);
        meta.close();
    }
    const auto figures = figures_of(invoice);
    write_items(member("items"), invoice, figures);
    write_rows(member("rows"), invoice, figures, keys);
    write_value(member("summary"), summary(invoice));
    write_value(member("currency"), currency_value(c));
    write_value(member("payment"), payment_value(invoice.payment));
    write_optional(member("note"), invoice.note);
    write_terms(member("terms"), terms);
    write_term_keys(member("term_keys"), keys);
    if (auto date = parse_de_date(invoice.date))
        write_value(member("doc_date"), Json{date->year, date->month, date->day});
    else
        member("doc_date") += "null";
    write_value(member("attachment"),
                *extra.attachment
                    ? bytes_file(".inputs/attachment", as_view(**extra.attachment), files)
                    : Json(nullptr));
    write_string(member("attachment_name"), "factur-x.xml");
    write_value(member("background"),
                *extra.background
                    ? bytes_file(".inputs/background", as_view(**extra.background), files)
                    : Json(nullptr));
    member("reserve") += extra.reserve ? "true" : "false";
    write_value(member("fields"), fields(theme, values, files));
    member.close();
    return out;
}

}  // namespace morvelpdf_pdf::inputs
