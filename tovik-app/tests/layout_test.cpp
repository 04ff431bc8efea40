// The layout record: which views a document offers, the presets and the first
// layout of a tab.

#include <tovik_app/layout.hpp>

#include <tovik_document/document.hpp>

#include <gtest/gtest.h>

namespace {

using namespace tovik_app::layout;
using tovik_document::Document;
using tovik_document::Kind;
using V = ViewKind;

Document doc(Kind kind, std::string text, bool not_utf8 = false, bool loaded = true) {
    Document d;
    d.source.kind = kind;
    d.source.not_utf8 = not_utf8;
    d.draft.text = std::make_shared<const std::string>(std::move(text));
    d.loaded = loaded;
    return d;
}

const Document INVOICE_PDF = doc(Kind::Pdf, "<Invoice/>");
const Document EMPTY_PDF = doc(Kind::Pdf, "");
const Document XML = doc(Kind::Xml, "<Invoice/>");
const Document NOT_UTF8 = doc(Kind::Xml, "<Invoice>\xEF\xBF\xBD</Invoice>", true);
const Document LOADING = doc(Kind::Other, "", false, false);

TEST(Layout, AvailableViewsInTheirFixedOrder) {
    struct Case {
        const char* name;
        const Document& d;
        std::vector<V> views;
    };
    const Case cases[] = {
        {"invoice pdf",
         INVOICE_PDF,
         {V::Validation, V::Original, V::Xml, V::Form, V::PrintLayout, V::Typeset, V::History}},
        {"pdf without invoice", EMPTY_PDF, {V::Validation, V::Original}},
        {"xml", XML, {V::Validation, V::Xml, V::Form, V::PrintLayout, V::Typeset, V::History}},
        {"not utf-8", NOT_UTF8, {V::Validation, V::Xml, V::PrintLayout, V::Typeset}},
        {"still being read", LOADING, {V::Validation}},
    };
    for (const Case& c : cases) EXPECT_EQ(available(c.d), c.views) << c.name;
}

TEST(Layout, FirstLayoutOfADocument) {
    struct Case {
        const char* name;
        const Document& d;
        std::vector<V> columns;
        std::optional<V> dock;
        std::size_t preset;
    };
    const Case cases[] = {
        {"invoice pdf", INVOICE_PDF, {V::Original, V::Form}, V::Validation, 1},
        {"xml", XML, {V::Typeset, V::Form}, V::Validation, 1},
        {"not utf-8", NOT_UTF8, {V::Typeset, V::Xml}, V::Validation, 0},
        {"pdf without invoice", EMPTY_PDF, {V::Original}, V::Validation, 6},
    };
    for (const Case& c : cases) {
        Layout l;
        l.first(available(c.d));
        EXPECT_EQ(l.columns, c.columns) << c.name;
        EXPECT_EQ(l.dock, c.dock) << c.name;
        EXPECT_EQ(l.preset, c.preset) << c.name;
    }
}

TEST(Layout, PresetsApplyWhatIsAvailable) {
    struct Case {
        const char* name;
        const Document& d;
        std::size_t preset;
        std::vector<V> columns;
        std::optional<V> dock;
        float dock_height;
    };
    const Case cases[] = {
        {"pages + xml without invoice", EMPTY_PDF, 0, {V::Original}, V::Validation, 220},
        {"validate without invoice", EMPTY_PDF, 3, {}, V::Validation, 400},
        {"all on an invoice pdf",
         INVOICE_PDF,
         6,
         {V::Original, V::Xml, V::Form, V::PrintLayout, V::Typeset},
         V::Validation,
         220},
        {"commands on xml", XML, 4, {V::Typeset}, V::History, 400},
        {"typeset", XML, 5, {V::PrintLayout, V::Typeset}, V::Validation, 220},
    };
    for (const Case& c : cases) {
        Layout l;
        l.widths = {300.0f};
        l.zoomed = true;
        l.apply(c.preset, available(c.d));
        EXPECT_EQ(l.columns, c.columns) << c.name;
        EXPECT_EQ(l.dock, c.dock) << c.name;
        EXPECT_EQ(l.dock_height, c.dock_height) << c.name;
        EXPECT_TRUE(l.widths.empty()) << c.name;
        EXPECT_FALSE(l.zoomed) << c.name;
    }
}

TEST(Layout, DetachedViewsStayOutOfPresets) {
    Layout l;
    l.detached.push_back({nullptr, 1, V::Form});
    l.apply(1, available(INVOICE_PDF));
    EXPECT_EQ(l.columns, (std::vector<V>{V::Original}));

    Layout h;
    h.last_dock = V::Validation;
    h.detached.push_back({nullptr, 0, V::History});
    h.apply(4, available(XML));
    EXPECT_FALSE(h.dock);
    EXPECT_EQ(h.last_dock, V::Validation);
}

TEST(Layout, ToggleKeepsWidthsByPositionAndClearsThePreset) {
    Layout l;
    l.apply(6, available(XML));
    l.widths = {std::nullopt, 300.0f};
    l.toggle(V::Xml);  // XML, Form, Print layout, Typeset -> Form, Print layout, Typeset
    EXPECT_EQ(l.columns, (std::vector<V>{V::Form, V::PrintLayout, V::Typeset}));
    EXPECT_EQ(l.widths[1], 300.0f);
    EXPECT_FALSE(l.preset);
    l.toggle(V::Xml);
    EXPECT_EQ(l.columns.back(), V::Xml);
    l.toggle(V::Validation);  // the dock closes
    EXPECT_FALSE(l.dock);
    l.toggle(V::History);
    EXPECT_EQ(l.dock, V::History);
    EXPECT_EQ(l.last_dock, V::History);
}

TEST(Layout, PresetsFit) {
    const std::vector<bool> pdf_empty = {false, false, false, false, false, false, true};
    const std::vector<bool> xml = {true, true, true, true, true, true, true};
    const std::vector<bool> broken = {true, false, false, false, false, true, true};
    for (std::size_t n = 0; n < PRESETS; ++n) {
        EXPECT_EQ(fits(n, available(EMPTY_PDF)), pdf_empty[n]) << n;
        EXPECT_EQ(fits(n, available(XML)), xml[n]) << n;
        EXPECT_EQ(fits(n, available(NOT_UTF8)), broken[n]) << n;
    }
}

}  // namespace
