#include <tovik_gui_next/parts/palette.hpp>

#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace ui_test;
using namespace tovik_gui_next::parts::palette;
using command::Command;

namespace {

std::vector<Command> labelled(std::initializer_list<const char*> labels) {
    std::vector<Command> out;
    for (const char* l : labels) out.push_back(Command{{}, l});
    return out;
}

std::vector<std::string> labels_of(const std::vector<Command>& cs,
                                   const std::vector<std::size_t>& idx) {
    std::vector<std::string> out;
    for (auto i : idx) out.push_back(cs[i].label);
    return out;
}

}  // namespace

TEST(PaletteFilter, PrefixesFirstThenContainsInCallerOrder) {
    struct Case {
        std::vector<const char*> labels;
        const char* query;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{"Open file", "Reopen", "Close the file"}, " FILE ", {"Open file", "Close the file"}},
        {{"Restore", "Prefer", "Reload"}, "re", {"Restore", "Reload", "Prefer"}},
        {{"B", "A", "C"}, "   ", {"B", "A", "C"}},
        {{"Größe ändern"}, "GRÖSSE", {}},
        {{"Größe ändern"}, "GRÖ", {"Größe ändern"}},
    };
    for (const auto& c : cases) {
        std::vector<Command> cs;
        for (const char* l : c.labels) cs.push_back(Command{{}, l});
        EXPECT_EQ(labels_of(cs, filter::matches(c.query, cs)), c.expected) << c.query;
    }
    Command hinted{{}, "Print"};
    hinted.hint = "file";
    hinted.group = "file";
    EXPECT_TRUE(filter::matches("file", {hinted}).empty());
}

TEST(PaletteFilter, StepsWrapAndKeysAreExact) {
    EXPECT_EQ(filter::step(0, 5, -1), 4u);
    EXPECT_EQ(filter::step(4, 5, 1), 0u);
    EXPECT_EQ(filter::step(7, 5, 0), 2u);
    EXPECT_EQ(filter::step(3, 0, 1), 0u);
    struct Case {
        const char* name;
        bool control;
        std::optional<command::Key> key;
    };
    const Case cases[] = {{"up", false, command::Key::Up},
                          {"p", true, command::Key::Up},
                          {"down", true, command::Key::Down},
                          {"n", true, command::Key::Down},
                          {"n", false, std::nullopt},
                          {"p", false, std::nullopt},
                          {"enter", false, command::Key::Enter},
                          {"Enter", false, std::nullopt},
                          {"escape", false, command::Key::Escape},
                          {"backspace", true, command::Key::Backspace},
                          {"x", true, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(command::key_of(c.name, c.control), c.key) << c.name;
}

TEST(PaletteRender, BlankQueryShowsGroupsPlaceholderAndCount) {
    Ui ui;
    const Tokens t = ui.tokens();
    std::vector<Command> cs =
        labelled({"Open file", "Save", "Toggle sidebar", "Close tab", "Help"});
    cs[0].group = "File";
    cs[1].group = "File";
    cs[2].group = "View";
    cs[3].group = "File";  // same group again after another: a second heading
    // cs[4] without a group keeps the last heading
    cs[0].icon = tovik_gui_next::icon::Icon::Folder;
    cs[1].keys_ = {"Ctrl", "S"};
    Element p = ui.render(Palette::make("palette", cs).query("  "));
    const Element& query_line = p.children[0];
    EXPECT_TRUE(near(*query_line.children[1].style.text_colour, t.text[3]));
    EXPECT_EQ(query_line.children[1].all_text(), "Search a command…");
    EXPECT_EQ(query_line.children[2].all_text(), "5");
    const Element& list = p.children[1];
    ASSERT_EQ(list.children.size(), 5u + 3u);
    EXPECT_EQ(list.children[0].children[0].kind, Element::Kind::Custom);  // tracked heading
    EXPECT_EQ(list.children[1].id, "palette-row-0");
    EXPECT_EQ(list.children[3].id, "");  // the "View" heading
    EXPECT_EQ(list.children[5].id, "");  // "File" again
    EXPECT_EQ(list.children[7].id, "palette-row-4");
    EXPECT_TRUE(near(*list.children[1].style.background, t.selected_fill()));
    EXPECT_EQ(list.children[1].children[0].children[0].text, "icons/folder.svg");
    EXPECT_TRUE(list.children[4].children[0].children.empty());  // empty 14 px icon slot
    EXPECT_EQ(list.children[4].children[0].style.width, px(14));
    const Element& caps = list.children[2].children[3];
    ASSERT_EQ(caps.children.size(), 2u);
    EXPECT_EQ(caps.children[1].all_text(), "S");
    EXPECT_EQ(p.children[2].all_text(), "↑ ↓ Move ↵ Run esc Close");
}

TEST(PaletteRender, TypedQueryAndNoMatches) {
    Ui ui;
    const Tokens t = ui.tokens();
    std::vector<Command> cs = labelled({"Open file", "Reopen", "Close the file"});
    for (auto& c : cs) c.group = "File";
    Palette typed = Palette::make("p", cs).query("file");
    typed.selected = 1;
    Element p = ui.render(std::move(typed));
    EXPECT_EQ(p.children[0].children[2].all_text(), "2 of 3");
    ASSERT_EQ(p.children[1].children.size(), 2u);  // no headings while typing
    EXPECT_TRUE(near(*p.children[1].children[1].style.background, t.selected_fill()));
    Palette none = Palette::make("p", cs).query("zzz");
    none.empty = "Nothing here answers to that";
    Element q = ui.render(std::move(none));
    EXPECT_EQ(q.children[0].children[2].all_text(), "0 of 3");
    ASSERT_EQ(q.children[1].children.size(), 1u);
    EXPECT_EQ(q.children[1].children[0].all_text(), "Nothing here answers to that");
    EXPECT_EQ(q.children[1].children[0].style.height, px(88));
}

TEST(PaletteRender, ClickPicksTheCommandIndexAndTheSelectionIsRevealed) {
    Ui ui(false, {800, 600});
    std::vector<Command> cs =
        labelled({"Zeta", "Open file", "Alpha", "Close the file", "Print file"});
    std::vector<std::size_t> picked;
    std::size_t selected = 0;
    auto show = [&](const char* q) {
        ui.show([&, q](Window&, App&) {
            Palette p = Palette::make("pal", cs).query(q).on_pick(
                [&](std::size_t i, Window&, App&) { picked.push_back(i); });
            p.selected = selected;
            return div().items(Align::Start).child(std::move(p).into_element());
        });
    };
    show("file");
    ui.window.click(ui.centre("pal-row-2"));
    EXPECT_EQ(picked, (std::vector<std::size_t>{4}));  // "Print file", the third match
    Ui many;
    std::vector<Command> lots;
    for (int i = 0; i < 30; ++i) lots.push_back(Command{{}, "Command " + std::to_string(i)});
    std::size_t sel = 20;
    auto render = [&] {
        many.show([&](Window&, App&) {
            Palette p = Palette::make("long", lots);
            p.selected = sel;
            return div().items(Align::Start).child(std::move(p).into_element());
        });
    };
    render();
    const Element& list = many.find("long-list");
    EXPECT_FLOAT_EQ(list.bounds.size.height, 264);
    const Rect row = many.find("long-row-20").bounds;
    EXPECT_GE(row.top(), list.bounds.top() - 0.01f);
    EXPECT_LE(row.bottom(), list.bounds.bottom() + 0.01f);
    // The user scrolls away; the same selection and rows leave the list alone.
    many.window.scroll(many.centre("long-list"), 0, -200);
    render();
    render();
    EXPECT_GT(many.find("long-row-20").bounds.top(), many.find("long-list").bounds.bottom());
}
