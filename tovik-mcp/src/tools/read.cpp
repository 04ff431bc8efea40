#include "read.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>
#include <tovik_xmltree/tree.hpp>

#include <tovik_common/expected.hpp>

#include "../line_forms.hpp"
#include "../text.hpp"

namespace tovik_mcp::tools::read {

namespace form = tovik_format_en16931::form;

namespace {

using Found = std::variant<const term_meta::TermMeta*, const term_meta::GroupMeta*>;

// The search of `place`: depth first, child entries in table order, a group
// tested before its children. The table is compiled in and a few levels deep,
// so the recursion is bounded by it, not by any input.
std::optional<Found> descend(const term_meta::GroupMeta& group, std::string_view text,
                             std::vector<Step>& path) {
    for (const auto& child : group.children) {
        if (child.kind == term_meta::ChildKind::Term) {
            if (child.term != nullptr && child.term->id == text) return Found{child.term};
            continue;
        }
        const auto& sub = child.group();
        if (sub.id == text) return Found{&sub};
        path.push_back(Step{&sub, child.kind});
        if (auto found = descend(sub, text, path)) return found;
        path.pop_back();
    }
    return std::nullopt;
}

}  // namespace

std::vector<Tool> tools() {
    std::vector<Tool> out;
    Json offset = property("integer",
                           "With `whole`: the byte of the value the piece starts at, counted from "
                           "0. The answer before says which `offset` gives the next piece.");
    offset["minimum"] = 0;
    out.push_back(Tool{
        "read_field",
        "One business term out of an open invoice: what it says, where it sits in this syntax, "
        "and whether it is set at all. A term inside a repeated group is answered once per "
        "instance.",
        object_schema(
            Json{{"document", document_property()},
                 {"term", property("string", "The business term, as `BT-1`, `BT-18-1`, `BT-129`.")},
                 {"from",
                  property("integer",
                           "Where a long answer goes on: the number of the first instance to "
                           "give, counted from 1. A term of many lines is given a few hundred "
                           "instances at a time.")},
                 {"whole", property("boolean",
                                    "The value of one instance whole — the one `from` names, the "
                                    "first without it — in pieces of 128 KiB. Without it a value "
                                    "above 500 characters is cited with its length.")},
                 {"offset", offset}},
            Json::array({"document", "term"})),
        Reach::Reads, Mode::OnACopy, Load::Light, read_field});
    out.push_back(Tool{
        "term_info",
        "What a business term or group is, without a document in hand: its normative name, "
        "semantic type, whether it is required or repeatable, which group it sits in, and where "
        "it lives in each syntax the server reads.",
        object_schema(
            Json{{"term",
                  property("string", "A business term `BT-1` or a business group `BG-25`.")}},
            Json::array({"term"})),
        Reach::Reads, Mode::OnACopy, Load::Here, term_info});
    out.push_back(Tool{
        "code_list",
        "The codes a term may take, with what each one means. Only terms that are coded against "
        "a list have one; the rest are free text.",
        object_schema(
            Json{{"term",
                  property("string", "The coded business term, as `BT-118`, `BT-8`, `BT-130`.")},
                 {"code", property("string", "Look up a single code instead of listing them all.")},
                 {"search", property("string",
                                     "Only codes whose name or code carries this text. Case is "
                                     "ignored. The way in when the word is known and the code "
                                     "is not.")}},
            Json::array({"term"})),
        Reach::Reads, Mode::OnACopy, Load::Here, code_list});
    out.push_back(Tool{
        "explain_amount",
        "How an amount is arrived at: the equation of EN 16931 that demands it, every figure it "
        "is built from, and what the document says instead where the two disagree. Without a "
        "`term`, every amount the rules work out. Nothing is written — this only says what would "
        "be.",
        object_schema(
            Json{{"document", document_property()},
                 {"term", property("string",
                                   "The derived amount, as `BT-112`, `BT-106`, `BT-117`. Left "
                                   "out, all of them are listed.")}},
            Json::array({"document"})),
        Reach::Reads, Mode::OnACopy, Load::Light, explain_amount});
    out.push_back(Tool{
        "document_diff",
        "What this invoice has become since the file was read — term by term, not line by line. "
        "Also says when the file on disk has moved on underneath it.",
        one_document(), Reach::Reads, Mode::OnACopy, Load::Heavy, document_diff});
    return out;
}

Handler handler(std::string_view name) {
    static const auto all = tools();
    return handler_in(all, name);
}

// ---- the business-term table ------------------------------------------------

const term_meta::TermMeta* Place::term() const {
    const auto* t = std::get_if<const term_meta::TermMeta*>(&found);
    return t == nullptr ? nullptr : *t;
}

const term_meta::GroupMeta* Place::group() const {
    const auto* g = std::get_if<const term_meta::GroupMeta*>(&found);
    return g == nullptr ? nullptr : *g;
}

std::optional<std::string> join(const std::optional<std::string>& so_far,
                                std::string_view segment) {
    if (segment.starts_with('/')) return std::string(segment.substr(1));
    if (!so_far) return std::nullopt;
    if (so_far->empty()) return std::string(segment);
    return fmt::format("{}/{}", *so_far, segment);
}

std::optional<std::string> Place::path_in(
    const tovik_format_en16931::binding::SyntaxBinding& binding) const {
    std::optional<std::string> out = std::string();
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i].kind != term_meta::ChildKind::Group) continue;
        auto segment = binding.group_path(path[i].group->id);
        if (!segment) return std::nullopt;
        out = join(out, *segment);
    }
    auto own = term() != nullptr ? binding.term_path(term()->id) : binding.group_path(group()->id);
    if (!own) return std::nullopt;
    return join(out, *own);
}

std::optional<Place> place(std::string_view text) {
    const auto& root = term_meta::root();
    Place out{&root, {Step{&root, term_meta::ChildKind::Group}}};
    if (text.empty()) return out;
    auto found = descend(root, text, out.path);
    if (!found) return std::nullopt;
    out.found = *found;
    return out;
}

std::string no_term(std::string_view text) {
    return fmt::format(
        "{} is no business term of EN 16931. They are spelled `BT-1` to `BT-165` and `BG-1` to "
        "`BG-32`, with qualifiers as `BT-18-1`.",
        text::cited(text));
}

std::expected<const term_meta::TermMeta*, std::string> only_term(std::string_view text) {
    auto found = place(text);
    if (!found) return std::unexpected(no_term(text));
    if (const auto* group = found->group())
        return std::unexpected(fmt::format(
            "{} — {} — is a group and carries no value of its own. `term_info` names the terms "
            "in it.",
            text, group->name_en));
    return found->term();
}

// ---- occurrences ------------------------------------------------------------

namespace {

void collect_fields(const form::FormGroup& group, bool here, std::string_view term,
                    std::vector<Occurrence>& out) {
    for (const auto& field : group.fields) {
        if (field.meta == nullptr || field.meta->id != term) continue;
        Occurrence occurrence{field.key, {}, field.path, here};
        for (const auto& value : field.values) {
            if (value.text.empty()) continue;
            occurrence.values.push_back(value.text);
            Spot spot{value.element.start};
            if (value.kind == tovik_format_en16931::value::ValueKind::Attribute && value.content)
                spot.attribute = value.content->start;
            occurrence.spots.push_back(spot);
        }
        out.push_back(std::move(occurrence));
    }
}

// Gathers the text of the elements that start at the spots, and the values
// of their attributes, in one pass over the text.
class Gather final : public tovik_xmltree::Handler {
  public:
    explicit Gather(const std::vector<Spot>& spots) : spots_(spots), found_(spots.size()) {}

    void start_element(const tovik_xmltree::StartTag& tag) override {
        ++depth_;
        for (std::size_t at = 0; at < spots_.size(); ++at) {
            const auto& spot = spots_[at];
            if (spot.element != tag.range.start || found_[at]) continue;
            if (!spot.attribute) {
                found_[at].emplace();
                open_.emplace_back(at, depth_);
                continue;
            }
            for (const auto& attribute : tag.attributes)
                if (attribute.value_range.start == *spot.attribute)
                    found_[at] = std::string(attribute.value);
        }
    }
    void end_element() override {
        while (!open_.empty() && open_.back().second == depth_) open_.pop_back();
        --depth_;
    }
    // All text below the element, at any depth, as the model joins it.
    void text(std::string_view text) override {
        for (const auto& [at, depth] : open_) found_[at]->append(text);
    }
    void comment(std::string_view) override {}
    void processing_instruction(std::string_view, std::string_view) override {}

    std::vector<std::optional<std::string>> found() && { return std::move(found_); }

  private:
    const std::vector<Spot>& spots_;
    std::vector<std::optional<std::string>> found_;
    std::vector<std::pair<std::size_t, std::size_t>> open_;  // spot, depth
    std::size_t depth_ = 0;
};

}  // namespace

std::vector<std::optional<std::string>> untrimmed(std::string_view text,
                                                  const std::vector<Spot>& spots) {
    Gather gather(spots);
    if (!tovik_xmltree::read_events(text, gather, tovik_format_en16931::reader_options()))
        return std::vector<std::optional<std::string>>(spots.size());
    return std::move(gather).found();
}

void collect(const form::FormGroup& top, bool present, std::string_view term,
             std::vector<Occurrence>& out) {
    // The form's depth is that of the term table, not of the input; an
    // explicit stack keeps the walk in form order all the same.
    std::vector<std::pair<const form::FormGroup*, bool>> stack{{&top, present}};
    while (!stack.empty()) {
        auto [group, here] = stack.back();
        stack.pop_back();
        collect_fields(*group, here, term, out);
        for (auto it = group->groups.rbegin(); it != group->groups.rend(); ++it)
            stack.emplace_back(&*it, here && it->present);
    }
}

namespace {

// Whether the term sits inside an invoice line, nested groups of a line
// included.
bool in_lines(std::string_view term) {
    const auto found = place(term);
    if (!found) return false;
    const auto* line_meta = &tovik_format_en16931::terms::lines::InvoiceLine::meta();
    return std::any_of(found->path.begin(), found->path.end(),
                       [&](const Step& step) { return step.group == line_meta; });
}

}  // namespace

std::vector<Occurrence> instances(tovik_format_en16931::terms::invoice::Invoice invoice,
                                  const tovik_format_en16931::binding::SyntaxBinding& binding,
                                  std::string_view term) {
    // The lines past the first batch are built a batch at a time and let go,
    // so that a term of many lines never holds the whole form; their
    // instances go where the whole form has them, after the first batch's.
    auto later = line_forms::take_later(invoice);
    if (!in_lines(term)) later.clear();
    const auto shown = invoice.lines.size();
    const auto root = form::FormGroup::build(invoice, binding);
    invoice = {};
    std::vector<Occurrence> out;
    collect_fields(root, true, term, out);
    const auto* line_meta = &tovik_format_en16931::terms::lines::InvoiceLine::meta();
    for (std::size_t at = 0; at < root.groups.size(); ++at) {
        const auto& group = root.groups[at];
        collect(group, group.present, term, out);
        const bool last_line = group.meta == line_meta && (at + 1 == root.groups.size() ||
                                                           root.groups[at + 1].meta != line_meta);
        if (last_line && !later.empty())
            line_forms::each_line(
                std::exchange(later, {}), shown, binding,
                [&](const form::FormGroup& line) { collect(line, line.present, term, out); });
    }
    return out;
}

std::vector<Occurrence> term_in(std::string_view text, std::string_view term) {
    auto read = tovik_formats::read(text);
    if (!read) return {};
    return instances(std::move(read->invoice), read->binding, term);
}

std::optional<std::string> term_key(std::string_view text, std::string_view term) {
    auto found = term_in(text, term);
    if (found.empty()) return std::nullopt;
    return found.front().key;
}

std::vector<std::string> term_values(std::string_view text, std::string_view term) {
    std::vector<std::string> out;
    for (auto& occurrence : term_in(text, term))
        for (auto& value : occurrence.values) out.push_back(std::move(value));
    return out;
}

// ---- read_field -------------------------------------------------------------

namespace {

// The instances of one term in one version of a document's text. Paging
// through a term of many lines asks for the same ones page after page: they
// are read from the text once per version, not once per page.
struct Paged {
    std::weak_ptr<const std::string> text;
    std::string term;
    const tovik_format_en16931::binding::SyntaxBinding* binding;
    std::vector<Occurrence> found;
};

// The last terms paged through; a version no document holds any more goes
// at the next look, and a closed document's at its close.
constexpr std::size_t PAGED_KEPT = 2;
std::mutex paged_mutex;
std::vector<std::shared_ptr<const Paged>> paged;

std::expected<std::shared_ptr<const Paged>, std::string> paged_of(const session::Open& document,
                                                                  const std::string& term) {
    const auto& text = document.history.shared_document();
    {
        std::lock_guard lock(paged_mutex);
        std::erase_if(paged, [](const auto& entry) { return entry->text.expired(); });
        for (const auto& entry : paged)
            if (entry->term == term && entry->text.lock() == text) return entry;
    }
    auto read = tovik_formats::read(*text);
    if (!read) return std::unexpected(fmt::format("{}: not readable", document.name));
    auto entry = std::make_shared<Paged>(Paged{
        text, term, &read->binding, instances(std::move(read->invoice), read->binding, term)});
    std::lock_guard lock(paged_mutex);
    if (paged.size() == PAGED_KEPT) paged.erase(paged.begin());
    paged.push_back(entry);
    return entry;
}

}  // namespace

void forget(const std::shared_ptr<const std::string>& text) {
    std::lock_guard lock(paged_mutex);
    std::erase_if(paged, [&](const auto& entry) {
        return entry->text.expired() || (text && entry->text.lock() == text);
    });
}

std::size_t paged_kept() {
    std::lock_guard lock(paged_mutex);
    return paged.size();
}

namespace {

// How much of one value a piece carries: with the rest of the answer it
// stays far below the bound of an answer, whatever the value's characters.
constexpr std::size_t PIECE = std::size_t{128} << 10;

Answer piece_of(const session::Open& document, const std::string& term,
                const term_meta::TermMeta& meta, const std::vector<Occurrence>& found,
                std::size_t from, const Json& arguments) {
    if (from > found.size())
        return std::unexpected(fmt::format("{} has {} in {}; `from` {} lies past the last.", term,
                                           found.size() == 1
                                               ? std::string("1 instance")
                                               : fmt::format("{} instances", found.size()),
                                           document.name, from));
    const auto& occurrence = found[from - 1];
    // Whole is byte for byte: the values as the text holds them, not as the
    // model trims them.
    std::vector<std::string> values;
    const auto raw = untrimmed(document.history.document(), occurrence.spots);
    for (std::size_t at = 0; at < occurrence.values.size(); ++at)
        values.push_back(at < raw.size() && raw[at] ? *raw[at] : occurrence.values[at]);
    const auto value = text::join(values, "; ");
    std::size_t start = 0;
    if (auto it = arguments.find("offset"); it != arguments.end() && it->is_number())
        start = static_cast<std::size_t>(std::min(it->get<double>(), 1e15));
    start = std::min(start, value.size());
    // An offset inside a character starts the piece with that character, so
    // that pieces from any offsets leave nothing out.
    while (start > 0 && start < value.size() &&
           (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80)
        --start;
    auto end = std::min(value.size(), start + PIECE);
    while (end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    std::string head = fmt::format("{} — {} in {}, {}: bytes {} to {} of {}.", term, meta.name_en,
                                   document.name, occurrence.key, start, end, value.size());
    if (end < value.size())
        head += fmt::format(
            " `read_field` with `whole: true` and `offset` {} gives the next piece.", end);
    Json data;
    data["document"] = document.name;
    data["term"] = term;
    data["key"] = occurrence.key;
    data["bytes"] = value.size();
    data["offset"] = start;
    data["end"] = end;
    data["next"] = end < value.size() ? Json(end) : Json(nullptr);
    return Reply{fmt::format("{}\n{}", head, std::string_view(value).substr(start, end - start)),
                 std::nullopt, std::move(data)};
}

}  // namespace

Answer read_field(session::Session& session, const Json& given) {
    Json arguments = given;
    const auto name = TOVIK_TRY(take_document(arguments));
    auto term = string(arguments, "term");
    if (!term) return std::unexpected(std::string(MISSING_TERM));
    const auto* document = TOVIK_TRY(find_open(session, name));
    const auto* meta = TOVIK_TRY(only_term(*term));
    std::size_t from = 1;
    // null counts as left out, as for every other optional argument.
    if (auto given_from = arguments.find("from");
        given_from != arguments.end() && !given_from->is_null()) {
        if (!given_from->is_number_integer() || given_from->get<std::int64_t>() < 1)
            return std::unexpected(fmt::format("`from` is a number from 1 on, not {}",
                                               text::cited(given_from->dump())));
        from = given_from->get<std::size_t>();
    }
    const auto instances = TOVIK_TRY(paged_of(*document, std::string(meta->id)));
    const auto& found = instances->found;
    const auto& binding = *instances->binding;
    const auto count = found.size();
    const auto first = std::min(from - 1, count);
    const auto last = std::min(count, first + text::ANSWER_VALUES);

    std::vector<std::string> lines{
        fmt::format("{} — {} in {}", *term, meta->name_en, document->name)};
    const bool set = std::any_of(found.begin(), found.end(),
                                 [](const Occurrence& o) { return !o.values.empty(); });
    if (!set) {
        const bool bound = std::any_of(found.begin(), found.end(),
                                       [](const Occurrence& o) { return o.path.has_value(); });
        lines.push_back(
            bound ? std::string("not set")
                  : fmt::format("not set — {} does not exist in {}", *term, binding.label()));
    }
    if (flag(arguments, "whole")) return piece_of(*document, *term, *meta, found, from, arguments);
    if (arguments.contains("offset") && !arguments["offset"].is_null())
        return std::unexpected(
            "`offset` goes with `whole: true`: it is where a piece of one "
            "value starts.");
    Json occurrences = Json::array();
    bool long_value = false;
    for (std::size_t at = first; at < last; ++at) {
        const auto& occurrence = found[at];
        std::vector<std::string> values;
        Json data_values = Json::array();
        for (const auto& value : occurrence.values) {
            values.push_back(text::value(value));
            data_values.push_back(text::value_data(value));
            long_value = long_value || text::is_long(value);
        }
        if (!values.empty()) {
            lines.push_back(fmt::format("  {}: {}", occurrence.key, text::join(values, "; ")));
            if (occurrence.path) lines.push_back(fmt::format("    {}", *occurrence.path));
        }
        Json entry;
        entry["key"] = occurrence.key;
        entry["path"] = occurrence.path ? Json(*occurrence.path) : Json(nullptr);
        entry["present"] = occurrence.present;
        entry["values"] = std::move(data_values);
        occurrences.push_back(std::move(entry));
    }
    if (long_value)
        lines.push_back(
            "A value above 500 characters is cited with its length: `read_field` with `whole: "
            "true` gives it whole, in pieces (`from` names the instance).");
    if (from > 1 && count > 0 && first >= count)
        lines.push_back(fmt::format("There {}; `from` {} lies past the last.",
                                    count == 1 ? std::string("is only 1 instance")
                                               : fmt::format("are only {} instances", count),
                                    from));
    else if (first > 0 || last < count)
        lines.push_back(fmt::format(
            "Instances {} to {} of {}.{}", first + 1, last, count,
            last < count ? fmt::format(" `read_field` with `from` {} gives the next.", last + 1)
                         : std::string()));
    Json data;
    data["document"] = document->name;
    data["term"] = *term;
    data["name"] = meta->name_en;
    data["type"] = term_meta::to_string(meta->semantic);
    data["required"] = meta->required;
    data["repeatable"] = meta->repeatable;
    data["syntax"] = binding.id();
    data["set"] = set;
    data["occurrences"] = std::move(occurrences);
    if (first > 0 || last < count) data["instances"] = {{"from", first + 1}, {"count", count}};
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

}  // namespace tovik_mcp::tools::read
