#include <tovik_document_view_form/sections.hpp>

namespace tovik_document_view_form::sections {

namespace {
constexpr std::array<std::string_view, 3> HEADER{"BG-2", "BG-1", "BG-3"};
constexpr std::array<std::string_view, 1> SELLER{"BG-4"};
constexpr std::array<std::string_view, 1> BUYER{"BG-7"};
constexpr std::array<std::string_view, 2> PARTIES{"BG-10", "BG-11"};
constexpr std::array<std::string_view, 1> DELIVERY{"BG-13"};
constexpr std::array<std::string_view, 1> PAYMENT{"BG-16"};
constexpr std::array<std::string_view, 2> ALLOWANCES{"BG-20", "BG-21"};
constexpr std::array<std::string_view, 1> TOTALS{"BG-22"};
constexpr std::array<std::string_view, 1> VAT{"BG-23"};
constexpr std::array<std::string_view, 1> ATTACHMENTS{"BG-24"};
constexpr std::array<std::string_view, 1> LINES{"BG-25"};

constexpr std::array<SectionRecord, 11> SECTIONS{{
    {"Invoice header", HEADER, true},
    {"Seller", SELLER, false},
    {"Buyer", BUYER, false},
    {"Other parties", PARTIES, false},
    {"Delivery", DELIVERY, false},
    {"Payment", PAYMENT, false},
    {"Allowances & charges", ALLOWANCES, false},
    {"Totals", TOTALS, false},
    {"VAT breakdown", VAT, false},
    {"Attachments", ATTACHMENTS, false},
    {"Invoice lines", LINES, false},
}};
}  // namespace

std::span<const SectionRecord> table() { return SECTIONS; }

Section finish(std::string_view title, std::vector<std::size_t> groups, bool top_level,
               const tovik_format_en16931::form::FormGroup& root) {
    Section s;
    s.title = title;
    s.top_level = top_level;
    if (top_level) {
        s.total = root.fields.size();
        for (const auto& f : root.fields)
            if (!f.is_empty()) ++s.filled;
    }
    for (std::size_t i : groups) {
        s.filled += root.groups[i].filled_count();
        s.total += root.groups[i].term_count();
    }
    s.groups = std::move(groups);
    return s;
}

std::vector<Section> split(const tovik_format_en16931::form::FormGroup& root) {
    std::vector<bool> used(root.groups.size(), false);
    std::vector<Section> out;
    for (const auto& record : SECTIONS) {
        std::vector<std::size_t> at;
        for (std::string_view id : record.groups)
            for (std::size_t i = 0; i < root.groups.size(); ++i)
                if (root.groups[i].meta->id == id) {
                    used[i] = true;
                    at.push_back(i);
                }
        out.push_back(finish(record.title, std::move(at), record.top_level, root));
    }
    std::vector<std::size_t> rest;
    for (std::size_t i = 0; i < root.groups.size(); ++i)
        if (!used[i]) rest.push_back(i);
    if (!rest.empty()) out.push_back(finish(OTHER_DETAILS, std::move(rest), false, root));
    return out;
}

}  // namespace tovik_document_view_form::sections
