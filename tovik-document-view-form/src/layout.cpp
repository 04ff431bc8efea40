#include <tovik_document_view_form/layout.hpp>

#include <tovik_common/fatal.hpp>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>

namespace tovik_document_view_form::layout {

namespace {

// The shapes, one group a line: the group id ("-" for the root), its kind and
// its content. Card and table detail items are separated by ";": a row of
// cells "BT-x[+companion]/W|H|T|N" joined by ",", a heading in double quotes,
// a slot ">BG-n". A table gives its columns "term:label:width" joined by ","
// before "||" and its detail after it. A sum gives "term:sign:emphasis".
constexpr std::string_view TABLE =
    R"(- card BT-1/H,BT-3/H;BT-2/H,BT-9/H;BT-5/H,BT-6/H;BT-7/H,BT-8/H;"References";BT-10/H,BT-13/H;BT-14/H,BT-12/H;BT-11/H,BT-17/H;BT-15/H,BT-16/H;BT-18+BT-18-1/H,BT-19/H;"Payment terms";BT-20/W
BG-1 card BT-21/N,BT-22/W
BG-2 card BT-24/H,BT-23/H
BG-3 card BT-25/H,BT-26/H
BG-4 card BT-27/H,BT-28/H;>BG-5;"Identifiers";BT-31/H,BT-32/H;BT-30+BT-30-1/H,BT-29+BT-29-1/H;BT-34+BT-34-1/H;BT-33/W;>BG-6
BG-5 card BT-35/W;BT-36/W;BT-162/W;BT-38/N,BT-37/H,BT-39/N;BT-40/H
BG-6 card BT-41/T,BT-42/T,BT-43/T
BG-7 card BT-44/H,BT-45/H;>BG-8;"Identifiers";BT-48/H,BT-47+BT-47-1/H;BT-46+BT-46-1/H,BT-49+BT-49-1/H;>BG-9
BG-8 card BT-50/W;BT-51/W;BT-163/W;BT-53/N,BT-52/H,BT-54/N;BT-55/H
BG-9 card BT-56/T,BT-57/T,BT-58/T
BG-10 card BT-59/W;BT-60+BT-60-1/H,BT-61+BT-61-1/H
BG-11 card BT-62/H,BT-63/H;>BG-12
BG-12 card BT-64/W;BT-65/W;BT-164/W;BT-67/N,BT-66/H,BT-68/N;BT-69/H
BG-13 card BT-70/H,BT-72/H;BT-71+BT-71-1/H;>BG-14;>BG-15
BG-14 card BT-73/H,BT-74/H
BG-15 card BT-75/W;BT-76/W;BT-165/W;BT-78/N,BT-77/H,BT-79/N;BT-80/H
BG-16 card BT-81/H,BT-82/H;BT-83/W;>BG-17;>BG-18;>BG-19
BG-17 table BT-84:IBAN:220,BT-85:Account name:180,BT-86:BIC:120||
BG-18 card BT-87/H,BT-88/H
BG-19 card BT-89/T,BT-90/T,BT-91/T
BG-20 table BT-92:Amount:120,BT-94:%:80,BT-93:Base amount:120,BT-95:VAT cat.:140,BT-96:VAT %:80,BT-97:Reason:180||BT-98/H
BG-21 table BT-99:Amount:120,BT-101:%:80,BT-100:Base amount:120,BT-102:VAT cat.:140,BT-103:VAT %:80,BT-104:Reason:180||BT-105/H
BG-22 sum BT-106::0,BT-107:−:0,BT-108:+:0,BT-109::1,BT-110:+:0,BT-111::0,BT-112::1,BT-113:−:0,BT-114:±:0,BT-115::2
BG-23 table BT-118:Category:150,BT-119:Rate:80,BT-116:Taxable amount:130,BT-117:VAT amount:130||BT-120/H,BT-121/H
BG-24 table BT-122:Identifier:160,BT-123:Description:220,BT-124:External location:220||BT-125/W,BT-125-1/H,BT-125-2/H
BG-25 table BT-126:No:70,BT-153:Item:220,BT-129:Qty:90,BT-130:Unit:130,BT-146:Unit price:120,BT-152:VAT:80,BT-131:Net amount:120||"Line";BT-127/W;BT-128+BT-128-1/H,BT-132/H;BT-133/H;>BG-29;>BG-30;>BG-31;>BG-26;>BG-27;>BG-28
BG-26 card BT-134/H,BT-135/H
BG-27 table BT-136:Allowance:120,BT-138:%:80,BT-137:Base amount:120,BT-139:Reason:180||BT-140/H
BG-28 table BT-141:Charge:120,BT-143:%:80,BT-142:Base amount:120,BT-144:Reason:180||BT-145/H
BG-29 card BT-146/T,BT-148/T,BT-147/T;BT-149/T,BT-150/T
BG-30 card BT-151/H,BT-152/H
BG-31 card BT-153/W;BT-154/W;BT-155/T,BT-156/T,BT-159/T;BT-157+BT-157-1/H;BT-158/H,BT-158-1/N,BT-158-2/N;>BG-32
BG-32 table BT-160:Property:200,BT-161:Value:240||)";

std::vector<std::string_view> split(std::string_view s, std::string_view by) {
    std::vector<std::string_view> out;
    if (s.empty()) return out;
    for (;;) {
        const auto at = s.find(by);
        out.push_back(s.substr(0, at));
        if (at == std::string_view::npos) break;
        s.remove_prefix(at + by.size());
    }
    return out;
}

WidthClass width_of(char c) {
    switch (c) {
        case 'W':
            return WidthClass::Wide;
        case 'H':
            return WidthClass::Half;
        case 'T':
            return WidthClass::Third;
        case 'N':
            return WidthClass::Narrow;
    }
    tovik_common::fatal("a layout cell has a width class");
}

float number(std::string_view s) {
    float v = 0;
    for (char c : s) v = v * 10 + static_cast<float>(c - '0');
    return v;
}

// The parsed table. The containers are filled completely before any span is
// taken, and never grow afterwards.
struct Parsed {
    std::deque<std::vector<Cell>> cells;
    std::deque<std::vector<LayoutItem>> items;
    std::deque<std::vector<Column>> columns;
    std::deque<std::vector<SumLine>> sums;
    std::vector<GroupLayout> layouts;
};

std::vector<LayoutItem> parse_items(std::string_view text, Parsed& p) {
    std::vector<LayoutItem> items;
    for (std::string_view item : split(text, ";")) {
        if (item.front() == '"') {
            items.push_back({LayoutItem::Kind::Heading, item.substr(1, item.size() - 2), {}});
        } else if (item.front() == '>') {
            items.push_back({LayoutItem::Kind::Slot, item.substr(1), {}});
        } else {
            auto& row = p.cells.emplace_back();
            for (std::string_view cell : split(item, ",")) {
                const auto slash = cell.rfind('/');
                const std::string_view name = cell.substr(0, slash);
                const auto plus = name.find('+');
                row.push_back(
                    {name.substr(0, plus),
                     plus == std::string_view::npos ? std::string_view{} : name.substr(plus + 1),
                     width_of(cell[slash + 1])});
            }
            items.push_back({LayoutItem::Kind::Row, {}, row});
        }
    }
    return items;
}

const Parsed& parsed() {
    static const std::unique_ptr<Parsed> table = [] {
        auto p = std::make_unique<Parsed>();
        for (std::string_view line : split(TABLE, "\n")) {
            const auto a = line.find(' ');
            const auto b = line.find(' ', a + 1);
            GroupLayout g;
            g.group = line.substr(0, a) == "-" ? std::string_view{} : line.substr(0, a);
            const std::string_view kind = line.substr(a + 1, b - a - 1);
            const std::string_view rest = line.substr(b + 1);
            if (kind == "card") {
                g.kind = GroupLayout::Kind::Card;
                g.items = p->items.emplace_back(parse_items(rest, *p));
            } else if (kind == "table") {
                g.kind = GroupLayout::Kind::Table;
                const auto bar = rest.find("||");
                auto& cols = p->columns.emplace_back();
                for (std::string_view c : split(rest.substr(0, bar), ",")) {
                    const auto parts = split(c, ":");
                    cols.push_back({parts[0], parts[1], number(parts[2])});
                }
                g.columns = cols;
                g.items = p->items.emplace_back(parse_items(rest.substr(bar + 2), *p));
            } else {
                g.kind = GroupLayout::Kind::Sum;
                auto& sums = p->sums.emplace_back();
                for (std::string_view s : split(rest, ",")) {
                    const auto parts = split(s, ":");
                    sums.push_back(
                        {parts[0], parts[1], static_cast<std::uint8_t>(parts[2].front() - '0')});
                }
                g.sums = sums;
            }
            p->layouts.push_back(g);
        }
        return p;
    }();
    return *table;
}

}  // namespace

CellSize size_of(WidthClass width) {
    switch (width) {
        case WidthClass::Wide:
            return {260, 2.6f, 572};
        case WidthClass::Half:
            return {190, 1.9f, 280};
        case WidthClass::Third:
            return {150, 1.5f, 548.0f / 3.0f};
        case WidthClass::Narrow:
            return {130, 1.3f, 134};
    }
    return {};
}

std::span<const GroupLayout> all() { return parsed().layouts; }

const GroupLayout* of(std::string_view group_id) {
    for (const auto& g : all())
        if (g.group == group_id) return &g;
    return nullptr;
}

std::vector<std::string_view> unplaced_terms(const tovik_format_en16931::form::FormGroup& group,
                                             const GroupLayout& layout) {
    std::vector<std::string_view> placed;
    auto rows = [&](std::span<const LayoutItem> items) {
        for (const auto& item : items)
            if (item.kind == LayoutItem::Kind::Row)
                for (const auto& c : item.cells) {
                    placed.push_back(c.term);
                    if (!c.companion.empty()) placed.push_back(c.companion);
                }
    };
    switch (layout.kind) {
        case GroupLayout::Kind::Card:
            rows(layout.items);
            break;
        case GroupLayout::Kind::Sum:
            for (const auto& s : layout.sums) placed.push_back(s.term);
            break;
        case GroupLayout::Kind::Table:
            for (const auto& c : layout.columns) placed.push_back(c.term);
            rows(layout.items);
            break;
    }
    std::vector<std::string_view> out;
    for (const auto& f : group.fields)
        if (std::find(placed.begin(), placed.end(), f.meta->id) == placed.end())
            out.push_back(f.meta->id);
    return out;
}

std::vector<std::string_view> unplaced_groups(const tovik_format_en16931::form::FormGroup& group,
                                              const GroupLayout& layout) {
    std::vector<std::string_view> out;
    if (!group.meta || group.meta->id.empty()) return out;
    std::vector<std::string_view> placed;
    if (layout.kind != GroupLayout::Kind::Sum)
        for (const auto& item : layout.items)
            if (item.kind == LayoutItem::Kind::Slot) placed.push_back(item.text);
    for (const auto& g : group.groups) {
        const std::string_view id = g.meta->id;
        if (std::find(placed.begin(), placed.end(), id) != placed.end()) continue;
        if (std::find(out.begin(), out.end(), id) != out.end()) continue;
        out.push_back(id);
    }
    return out;
}

bool is_prose(std::string_view term_id) {
    static constexpr std::array<std::string_view, 7> PROSE{"BT-20",  "BT-22",  "BT-33", "BT-120",
                                                           "BT-123", "BT-127", "BT-154"};
    if (std::find(PROSE.begin(), PROSE.end(), term_id) == PROSE.end()) return false;
    for (const auto& g : all())
        for (const auto& c : g.columns)
            if (c.term == term_id) return false;
    return true;
}

}  // namespace tovik_document_view_form::layout
