// Round trips over the published sample invoices: each must leave the text
// byte for byte as it was.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include <tovik_format_en16931/form.hpp>
#include <tovik_format_en16931/path.hpp>
#include <tovik_formats.hpp>
#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/prune.hpp>
#include <tovik_xml_patch/remap.hpp>

#include "samples.hpp"

namespace {

using tovik_format_en16931::form::FormGroup;
using tovik_xml_patch::Change;
using tovik_xml_patch::Command;
using tovik_xml_patch::PatchError;

const std::vector<samples::Sample>& all() {
    static const std::vector<samples::Sample> list = samples::invoices();
    return list;
}

FormGroup form_of(const std::string& text) {
    auto read = tovik_formats::read(text);
    EXPECT_TRUE(read);
    if (!read) return {};
    return FormGroup::build(read->invoice, read->binding);
}

template <typename F>
void each_group(const FormGroup& g, F&& f) {
    for (const FormGroup& sub : g.groups) {
        f(sub);
        each_group(sub, f);
    }
}

// The pieces of the text from each "<" to the next, white space trimmed,
// sorted: equal for texts that differ only in where markup stands.
std::vector<std::string> pieces(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('<', start + 1);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        const std::size_t first = piece.find_first_not_of(" \t\r\n");
        if (first != std::string_view::npos) {
            piece.remove_prefix(first);
            out.emplace_back(piece.substr(0, piece.find_last_not_of(" \t\r\n") + 1));
        }
        start = end;
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SamplesTest, SeventySixInvoices) { EXPECT_EQ(all().size(), 76u); }

TEST(SamplesTest, SettingEveryValueToItsTextChangesNothing) {
    std::size_t values = 0;
    for (const auto& sample : all()) {
        SCOPED_TRACE(sample.path);
        const FormGroup root = form_of(sample.text);
        std::vector<std::pair<std::string, std::string>> slots;
        auto fields = [&](const FormGroup& g) {
            for (const auto& f : g.fields)
                for (std::size_t i = 0; i < f.values.size(); ++i)
                    slots.emplace_back(f.key + "#" + std::to_string(i), f.values[i].text);
        };
        fields(root);
        each_group(root, fields);
        for (const auto& [key, text] : slots) {
            auto o = Command{Command::SetValue{key, text}}.apply(sample.text);
            ASSERT_TRUE(o) << key << ": " << o.error().message();
            EXPECT_EQ(o->text, sample.text) << key;
            EXPECT_TRUE(std::holds_alternative<Change::Nothing>(o->change.value)) << key;
            ++values;
        }
    }
    std::printf("set to their own text: %zu values of %zu invoices\n", values, all().size());
    EXPECT_GT(values, 2000u);
}

// The text with every element that holds nothing but white space written as
// an empty-element tag: each `<N A>`, white space, `</N>` (N a name of
// [A-Za-z_][A-Za-z0-9_.:-]*, A no "<" or ">") becomes `<N A/>`. Scanned from the
// left, a replaced pair is not looked at again; where the end tag names only a
// leading part of the start tag's name, the rest counts to A. A hand scan: a
// regular expression spent most of the round trips' time on the larger samples.
std::string closed_empty(const std::string& text) {
    const auto name_start = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    const auto name_char = [&](char c) {
        return name_start(c) || (c >= '0' && c <= '9') || c == '.' || c == ':' || c == '-';
    };
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    const std::size_t n = text.size();
    std::string out;
    out.reserve(n);
    std::size_t at = 0;
    while (at < n) {
        const std::size_t open = text.find('<', at);
        if (open == std::string::npos) {
            out.append(text, at);
            break;
        }
        out.append(text, at, open - at);
        at = open + 1;
        // The start tag's name and where its attributes end.
        const std::size_t name = open + 1;
        if (name >= n || !name_start(text[name])) {
            out += '<';
            continue;
        }
        std::size_t name_end = name + 1;
        while (name_end < n && name_char(text[name_end])) ++name_end;
        const std::size_t gt = text.find_first_of("<>", name_end);
        if (gt == std::string::npos || text[gt] != '>') {
            out += '<';
            continue;
        }
        std::size_t close = gt + 1;
        while (close < n && space(text[close])) ++close;
        if (close + 1 >= n || text[close] != '<' || text[close + 1] != '/') {
            out += '<';
            continue;
        }
        close += 2;
        // The longest leading part of the name that the end tag names.
        std::size_t length = name_end - name;
        while (length > 0 && !(close + length < n && text[close + length] == '>' &&
                               text.compare(close, length, text, name, length) == 0))
            --length;
        if (length == 0) {
            out += '<';
            continue;
        }
        out += '<';
        out.append(text, name, gt - name);
        out += "/>";
        at = close + length + 1;
    }
    return out;
}

TEST(SamplesTest, ClosedEmptyWritesWhiteSpaceOnlyElementsAsEmptyTags) {
    const std::pair<const char*, const char*> cases[] = {
        {"<a></a>", "<a/>"},
        {"<x:y.z-1 q=\"r\" >\n\t </x:y.z-1>", "<x:y.z-1 q=\"r\" />"},
        {"<a><b></b></a>", "<a><b/></a>"},
        {"<a>x</a><b> </b >", "<a>x</a><b> </b >"},
        {"<a></b><c>\r\n</c>", "<a></b><c/>"},
        {"<ab></a>", "<ab/>"},
        {"< a></a><1></1><a/>", "< a></a><1></1><a/>"},
        {"<a>\xc2\xa0</a><a><</a>", "<a>\xc2\xa0</a><a><</a>"},
    };
    for (const auto& [text, closed] : cases) EXPECT_EQ(closed_empty(text), closed) << text;
}

TEST(SamplesTest, CreatingAndDeletingAnInstanceRestoresTheText) {
    std::size_t round_trips = 0;
    for (const auto& sample : all()) {
        SCOPED_TRACE(sample.path);
        const FormGroup root = form_of(sample.text);
        // What every round trip is compared with (the pattern's search costs more than a round
        // trip, so it runs once per sample).
        const std::string closed_sample = closed_empty(sample.text);
        // One key per group bundle: repeatable groups without their index.
        // A group whose enclosing group is absent would bring that group along
        // and is left out: its inverse is deleting the enclosing group.
        std::set<std::string> present{""};
        each_group(root, [&](const FormGroup& g) {
            if (g.present) present.insert(g.key);
        });
        std::set<std::string> keys;
        each_group(root, [&](const FormGroup& g) {
            if (g.kind != tovik_format_en16931::term_meta::ChildKind::Group) return;
            if (!present.contains(g.key.substr(0, g.key.rfind('/')))) return;
            std::string key = g.key;
            if (g.index) key = key.substr(0, key.rfind('['));
            keys.insert(key);
        });
        for (const std::string& key : keys) {
            auto created = Command{Command::CreateInstance{key}}.apply(sample.text);
            if (!created) {
                // Present single groups, groups unbound in this syntax, and
                // paths the syntax cannot create are refused, never broken.
                const auto kind = created.error().kind;
                EXPECT_TRUE(
                    kind == PatchError::Kind::Exists || kind == PatchError::Kind::NoElement ||
                    kind == PatchError::Kind::NotCreatable || kind == PatchError::Kind::Requires ||
                    kind == PatchError::Kind::UnknownKey)
                    << key << ": " << created.error().message();
                continue;
            }
            ASSERT_TRUE(std::holds_alternative<Change::Created>(created->change.value));
            const std::string new_key = std::get<Change::Created>(created->change.value).key;
            auto deleted = Command{Command::DeleteInstance{new_key}}.apply(created->text);
            if (!deleted && deleted.error().kind == PatchError::Kind::Required) continue;
            ASSERT_TRUE(deleted) << new_key << ": " << deleted.error().message();
            // A parent written as an empty-element tag was opened for the new
            // instance and stays open, with white space only inside.
            EXPECT_EQ(closed_empty(deleted->text), closed_sample) << new_key;
            ++round_trips;
        }
    }
    std::printf("create and delete: %zu round trips\n", round_trips);
    EXPECT_GT(round_trips, 500u);
}

// A move rotates the instance's block (its line break, indentation and
// element) to the line break in front of the target; whatever else stands
// between two instances (comments, blank lines) stays in place. Moving
// instance j to 0 and back is exact when nothing but that line break and
// indentation stands between instance j - 1 and instance j; every group with
// such an instance is checked.
TEST(SamplesTest, MovingAnInstanceThereAndBackRestoresTheText) {
    std::size_t moves = 0;
    std::size_t irregular = 0;
    for (const auto& sample : all()) {
        SCOPED_TRACE(sample.path);
        auto read = tovik_formats::read(sample.text);
        ASSERT_TRUE(read);
        const FormGroup root = FormGroup::build(read->invoice, read->binding);
        const auto known = tovik_xml_patch::currencies(read->invoice);
        std::map<std::string, std::pair<std::size_t, std::string>> bundles;
        each_group(root, [&](const FormGroup& g) {
            if (!g.index || !g.present || !g.path) return;
            auto& b = bundles[g.key.substr(0, g.key.rfind('['))];
            ++b.first;
            if (*g.index == 0) b.second = g.path->substr(0, g.path->rfind('['));
        });
        for (const auto& [prefix, bundle] : bundles) {
            const auto& [n, path] = bundle;
            if (n < 2) continue;
            const auto ranges =
                tovik_format_en16931::path::element_ranges(sample.text, read->binding, path, known);
            ASSERT_EQ(ranges.size(), n) << prefix;
            std::optional<std::size_t> j;
            for (std::size_t k = n; k-- > 1;) {
                const std::size_t anchor =
                    tovik_xml_patch::prune::line_anchor(sample.text, ranges[k].start);
                if (anchor == ranges[k - 1].end) {
                    j = k;
                    break;
                }
            }
            const bool exact = j.has_value();
            if (!j) j = n - 1;
            const std::string key = prefix + "[" + std::to_string(*j) + "]";
            auto there = Command{Command::MoveInstance{key, 0}}.apply(sample.text);
            // Instances under different parents (the account of each payment
            // means) do not move.
            if (!there && there.error().kind == PatchError::Kind::NotMovable) continue;
            ASSERT_TRUE(there) << key << ": " << there.error().message();
            EXPECT_NE(there->text, sample.text);
            auto back = Command{Command::MoveInstance{prefix + "[0]", *j}}.apply(there->text);
            ASSERT_TRUE(back) << back.error().message();
            if (exact) {
                EXPECT_EQ(back->text, sample.text) << key;
                ++moves;
            } else {
                // Blank lines or comments between the instances stay where
                // they were; nothing is lost or doubled.
                EXPECT_EQ(pieces(back->text), pieces(sample.text)) << key;
                ++irregular;
            }
        }
    }
    std::printf("moves there and back: %zu exact, %zu with other content between instances\n",
                moves, irregular);
    EXPECT_GT(moves, 50u);
    EXPECT_LT(irregular, 30u);
}

}  // namespace
