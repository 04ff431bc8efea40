#include <gtest/gtest.h>

#include <zandor_model/parser.hpp>
#include <zandor_model/registry.hpp>

namespace {

using namespace zandor_model;
using zandor_model::parser::parse_mdl;

std::string error_of(std::string_view text) {
    auto r = parse_mdl(text);
    return r ? std::string("OK") : r.error().message;
}

TEST(Mdl, ReadsTypesPropertiesAndLinks) {
    auto types = parse_mdl(R"(% the root
package org.example.model;
import org.example.other.*;
type PDPage extends x.y.PDObject {
    property rotate: Integer;       % trailing comment
    property names: List<List<String>>;
    link kids: PDPage*;
    link parent: a.b.PDPages;
    link annots: PDAnnot?;
    link contents: PDContentStream+;
}
type Empty { }
% last line)");
    ASSERT_TRUE(types) << types.error().display();
    ASSERT_EQ(types->size(), 2u);
    const TypeDef& page = (*types)[0];
    EXPECT_EQ(page.name, "PDPage");
    EXPECT_EQ(page.parent, "PDObject");
    EXPECT_EQ(page.properties,
              (std::vector<PropertyDef>{{"rotate", PropertyKind::Integer},
                                        {"names", PropertyKind::ListOfListString}}));
    EXPECT_EQ(page.links,
              (std::vector<LinkDef>{{"kids", "PDPage", Multiplicity::Any},
                                    {"parent", "PDPages", Multiplicity::One},
                                    {"annots", "PDAnnot", Multiplicity::Optional},
                                    {"contents", "PDContentStream", Multiplicity::AtLeastOne}}));
    EXPECT_EQ((*types)[1], (TypeDef{"Empty", {}, {}, std::nullopt}));

    auto none = parse_mdl("% only comments\npackage a.b;\nimport c;\n");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_TRUE(parse_mdl("import x")->empty());
}

TEST(Mdl, Errors) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"type A { property p: Float; }", "unbekannter Property-Typ 'Float'"},
        {"type A { property p: ; }", "Property-Typ erwartet, gefunden Some(Semi)"},
        {"type A # { }", "unerwartetes Zeichen '#' in .mdl-Quelle"},
        {"type", "Typname erwartet, gefunden None"},
        {"type { }", "Typname erwartet, gefunden Some(LBrace)"},
        {"type A extends { }", "Elterntyp erwartet, gefunden Some(LBrace)"},
        {"type A ;", "'{' nach Typkopf 'A' erwartet"},
        {"type A { property ; }", "Property-Name erwartet, gefunden Some(Semi)"},
        {"type A { property p Integer; }", "':' nach Property 'p' erwartet"},
        {"type A { property p: Integer }", "';' nach Property 'p' erwartet"},
        {"type A { link : B; }", "Link-Name erwartet, gefunden Some(Colon)"},
        {"type A { link l B; }", "':' nach Link 'l' erwartet"},
        {"type A { link l: ; }", "Link-Ziel erwartet, gefunden Some(Semi)"},
        {"type A { link l: B }", "';' nach Link 'l' erwartet"},
        {"type A { link l: B*? ; }", "';' nach Link 'l' erwartet"},
        {"type A { field x; }",
         "Member oder '}' in Typ 'A' erwartet, gefunden Some(Ident(\"field\"))"},
        {"type A { property p: String;", "Member oder '}' in Typ 'A' erwartet, gefunden None"},
        {": x", "Top-Level-Deklaration erwartet, gefunden Colon"},
        {"thing A { }", "Top-Level-Deklaration erwartet, gefunden Ident(\"thing\")"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(error_of(text), expected) << text;
}

TEST(Registry, BuildsValidatesAndAnswersAncestry) {
    const std::string_view texts[] = {
        "type Object { }\ntype CosObject extends Object { }",
        "type CosDict extends model.CosObject { link keys: CosName*; }\ntype CosName extends "
        "CosObject { }",
    };
    auto registry = TypeRegistry::from_sources(texts);
    ASSERT_TRUE(registry) << registry.error().display();
    EXPECT_EQ(registry->size(), 4u);
    EXPECT_TRUE(registry->is_a("CosDict", "CosDict"));
    EXPECT_TRUE(registry->is_a("CosDict", "Object"));
    EXPECT_FALSE(registry->is_a("CosObject", "CosDict"));
    EXPECT_TRUE(registry->is_a("Unknown", "Unknown"));
    EXPECT_FALSE(registry->is_a("Unknown", "Object"));
    EXPECT_EQ(registry->parent("CosName"), "CosObject");
    EXPECT_EQ(registry->parent("Object"), std::nullopt);
    EXPECT_EQ(registry->parent("Unknown"), std::nullopt);
}

TEST(Registry, Errors) {
    const std::pair<std::vector<std::string_view>, std::string_view> cases[] = {
        {{"type A { }", "type A { }"}, "Modell-Parse-Fehler: Typ 'A' doppelt definiert"},
        {{"type A extends B { }"}, "Modell-Parse-Fehler: Typ 'A' erbt von unbekanntem Typ 'B'"},
        {{"type A { link l: Missing; }"},
         "Modell-Parse-Fehler: Link 'A.l' zeigt auf unbekannten Typ 'Missing'"},
        {{"type A extends B { }", "type B extends A { }"},
         "Modell-Parse-Fehler: Typ 'A' erbt von sich selbst"},
        {{"type A { }", "type B { property p: Float; }"},
         "Modell-Parse-Fehler: unbekannter Property-Typ 'Float'"},
    };
    for (const auto& [texts, expected] : cases) {
        auto r = TypeRegistry::from_sources(texts);
        ASSERT_FALSE(r) << expected;
        EXPECT_EQ(r.error().display(), expected);
    }
    EXPECT_EQ((ModelError{ModelError::Kind::Io, "Datei nicht gefunden", "a.mdl"}).display(),
              "IO-Fehler beim Lesen von a.mdl: Datei nicht gefunden");
}

}  // namespace
