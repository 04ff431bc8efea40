#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tovik_xml/error.hpp"
#include "tovik_xml/parser/ctxt.hpp"
#include "tovik_xml/parser/sax.hpp"
#include "tovik_xml/parser_internals.hpp"
#include "tovik_xml/tree.hpp"
#include "tovik_xml/valid.hpp"

namespace {

using tovik_xml::parser::ctxt::DTD_VALIDATION;
using tovik_xml::parser::ctxt::ParserCtxt;
using tovik_xml::parser_internals::ParserInput;

// Serves the external subsets of the table from memory.
class MemoryLoader : public tovik_xml::parser::sax::ResourceLoader {
  public:
    explicit MemoryLoader(std::map<std::string, std::string> files) : files_(std::move(files)) {}
    std::expected<ParserInput, std::uint32_t> load(ParserCtxt&, std::string_view url,
                                                   std::optional<std::string_view>,
                                                   std::uint8_t) override {
        for (const auto& [name, text] : files_) {
            if (url.ends_with(name)) return ParserInput::from_bytes(text, std::string(url));
        }
        return std::unexpected(1524u);
    }

  private:
    std::map<std::string, std::string> files_;
};

struct Outcome {
    bool valid;
    std::vector<std::string> reports;  // "code level message" of domain 23, in order
};

Outcome validate(std::string_view text, std::string_view external = {}) {
    auto ctxt = ParserCtxt::with_default_sax();
    if (!external.empty()) {
        ctxt->set_resource_loader(std::make_shared<MemoryLoader>(
            std::map<std::string, std::string>{{"ext.dtd", std::string(external)}}));
    }
    auto doc =
        ctxt->read_memory(std::string(text), "file:///t/doc.xml", std::nullopt, DTD_VALIDATION);
    EXPECT_TRUE(doc) << text;
    Outcome out{ctxt->valid, {}};
    for (const auto& e : ctxt->errors) {
        if (e.domain != tovik_xml::error::DOMAIN_VALID) continue;
        std::string message = e.message;
        if (!message.empty() && message.back() == '\n') message.pop_back();
        out.reports.push_back(fmt::format("{} {} {}", e.code, e.level, message));
    }
    return out;
}

struct Row {
    std::string_view name;
    std::string_view text;
    bool valid;
    std::vector<std::string> reports;
    std::string_view external = {};
};

void run_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        Outcome o = validate(row.text, row.external);
        EXPECT_EQ(o.valid, row.valid) << row.name;
        EXPECT_EQ(o.reports, row.reports) << row.name;
    }
}

TEST(DtdValid, ElementContent) {
    run_rows({
        {"sequence in order",
         "<!DOCTYPE r [<!ELEMENT r (a, b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r><a/><b/></r>",
         true,
         {}},
        {"sequence out of order",
         "<!DOCTYPE r [<!ELEMENT r (a, b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r><b/><a/></r>",
         false,
         {"504 2 Element r content does not follow the DTD, expecting (a , b), got (b a)"}},
        {"repeated choice, no children",
         "<!DOCTYPE r [<!ELEMENT r (a | b)*><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r/>",
         true,
         {}},
        {"sequence, no children",
         "<!DOCTYPE r [<!ELEMENT r (a, b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r/>",
         false,
         {"504 2 Element r content does not follow the DTD, expecting (a , b), got "}},
        {"optional sequence, empty",
         "<!DOCTYPE r [<!ELEMENT r (a, b)?><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r></r>",
         true,
         {}},
        {"optional sequence, full",
         "<!DOCTYPE r [<!ELEMENT r (a, b)?><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r><a/>\n "
         "<b/></r>",
         true,
         {}},
        {"text in element content",
         "<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r>x<a/></r>",
         false,
         {"504 2 Element r content does not follow the DTD, expecting (a), got (CDATA a)"}},
        {"not deterministic, twice",
         "<!DOCTYPE r [<!ELEMENT r (e, e)><!ELEMENT e ((a, b) | (a, c))><!ELEMENT a EMPTY>"
         "<!ELEMENT b EMPTY><!ELEMENT c EMPTY>]><r><e><a/><b/></e><e><a/><c/></e></r>",
         false,
         {"505 2 Content model of e is not deterministic: ((a , b) | (a , c))"}},
        {"EMPTY with content",
         "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r>x</r>",
         false,
         {"528 2 Element r was declared EMPTY this one has content"}},
        {"mixed, undeclared child",
         "<!DOCTYPE r [<!ELEMENT r (#PCDATA | a)*><!ELEMENT a EMPTY><!ELEMENT b "
         "EMPTY>]><r>t<!--c--><a/><b/></r>",
         false,
         {"515 2 Element b is not declared in r list of possible children"}},
        {"PCDATA with an element",
         "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ELEMENT a EMPTY>]><r>t<a/></r>",
         false,
         {"529 2 Element r was declared #PCDATA but contains non text nodes"}},
        {"only an attribute list",
         "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST x a CDATA #REQUIRED>]><r><x/></r>",
         false,
         {"534 2 No declaration for element x"}},
        {"undeclared element",
         "<!DOCTYPE r [<!ELEMENT r ANY>]><r><y/></r>",
         false,
         {"534 2 No declaration for element y"}},
        {"standalone, blanks in external element content",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd' []><r>\n <a/>\n</r>",
         false,
         {"532 2 standalone: r declared in the external subset contains white spaces nodes"},
         "<!ELEMENT r (a)><!ELEMENT a EMPTY>"},
    });
}

TEST(DtdValid, RequiredAttributes) {
    const std::string dtd =
        "<!DOCTYPE r [<!ELEMENT r (e)><!ELEMENT e EMPTY><!ATTLIST e p:x CDATA #REQUIRED "
        "xmlns:p CDATA #IMPLIED xmlns:q CDATA #IMPLIED x CDATA #IMPLIED q:x CDATA #IMPLIED>]>";
    run_rows({
        {"unprefixed",
         dtd + "<r><e x='1'/></r>",
         true,
         {"524 1 Element e required attribute p:x has no prefix"}},
        {"other prefix",
         dtd + "<r><e xmlns:q='urn:q' q:x='1'/></r>",
         true,
         {"506 1 Element e required attribute p:x has different prefix"}},
        {"missing", dtd + "<r><e/></r>", false, {"518 2 Element e does not carry attribute p:x"}},
        {"present", dtd + "<r><e xmlns:p='urn:p' p:x='1'/></r>", true, {}},
    });
}

TEST(DtdValid, AttributeValues) {
    run_rows({
        {"undeclared attribute",
         "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r a='1'/>",
         false,
         {"533 2 No declaration for attribute a of element r"}},
        {"fixed value differs",
         "<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a CDATA #FIXED 'x'>]><r a='y'/>",
         false,
         {"500 2 Value for attribute a of r is different from default \"x\"",
          "502 2 Value for attribute a of r must be \"x\""}},
        {"fixed value same",
         "<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a CDATA #FIXED 'x'>]><r a='x'/>",
         true,
         {}},
        {"notation outside the list",
         "<!DOCTYPE r [<!ELEMENT r ANY><!NOTATION n1 SYSTEM 'a'><!NOTATION n2 SYSTEM 'b'>"
         "<!ATTLIST r a NOTATION (n1) #IMPLIED>]><r a='n2'/>",
         false,
         {"527 2 Value \"n2\" for attribute a of r is not among the enumerated notations"}},
        {"duplicate ID",
         "<!DOCTYPE r [<!ELEMENT r (e, e)><!ELEMENT e EMPTY><!ATTLIST e id ID #IMPLIED>]>"
         "<r><e id='a'/><e id='a'/></r>",
         false,
         {"513 2 ID a already defined"}},
        {"enumeration",
         "<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a (x | y) #IMPLIED>]><r a='z'/>",
         false,
         {"502 2 Value \"z\" for attribute a of r is not among the enumerated set"}},
        {"standalone normalization",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd' [<!ENTITY s '  a  b "
         "'>]>"
         "<r a='&s;'/>",
         false,
         {"530 2 standalone: a on r value had to be normalized based on external subset "
          "declaration"},
         "<!ELEMENT r EMPTY><!ATTLIST r a NMTOKENS #IMPLIED>"},
    });
}

TEST(DtdValid, EntitiesValueWithLeadingBlank) {
    auto ctxt = ParserCtxt::with_default_sax();
    auto doc = ctxt->read_memory(
        "<!DOCTYPE r [<!ELEMENT r EMPTY><!NOTATION n SYSTEM 'x'>"
        "<!ENTITY u SYSTEM 'u.bin' NDATA n><!ENTITY t 'text'>]><r/>");
    ASSERT_TRUE(doc);
    ctxt->document = std::move(doc);
    ctxt->errors.clear();
    using tovik_xml::valid::validate_attribute_value2;
    EXPECT_FALSE(validate_attribute_value2(*ctxt, "a", tovik_xml::tree::ATTR_ENTITIES, " u t"));
    ASSERT_EQ(ctxt->errors.size(), 2u);
    EXPECT_EQ(ctxt->errors[0].message, "ENTITIES attribute a reference an unknown entity \"\"\n");
    EXPECT_EQ(ctxt->errors[0].code, 535u);
    EXPECT_EQ(ctxt->errors[1].message,
              "ENTITIES attribute a reference an entity \"t\" of wrong type\n");
    EXPECT_EQ(ctxt->errors[1].code, 511u);
    EXPECT_TRUE(validate_attribute_value2(*ctxt, "a", tovik_xml::tree::ATTR_ENTITY, "u"));
}

// A standalone document whose ENTITY attribute names an entity of the
// external subset: the second look finds it and the document stays
// standalone="no" from then on.
TEST(DtdValid, StandaloneEntityRetry) {
    auto ctxt = ParserCtxt::with_default_sax();
    ctxt->set_resource_loader(std::make_shared<MemoryLoader>(std::map<std::string, std::string>{
        {"ext.dtd",
         "<!NOTATION n SYSTEM 'x'><!ENTITY u SYSTEM 'u.bin' NDATA n>"
         "<!ATTLIST r a ENTITY #IMPLIED>"}}));
    auto doc = ctxt->read_memory(
        "<?xml version='1.0' standalone='yes'?><!DOCTYPE r SYSTEM 'ext.dtd' "
        "[<!ELEMENT r EMPTY>]><r a='u'/>",
        "file:///t/doc.xml", std::nullopt, DTD_VALIDATION);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(ctxt->valid);
    EXPECT_EQ(doc->standalone, 0);
}

TEST(DtdValid, Document) {
    run_rows({
        {"root name",
         "<!DOCTYPE doc [<!ELEMENT root EMPTY>]><root/>",
         false,
         {"531 2 root and DTD name do not match 'root' and 'doc'"}},
        {"HTML over html", "<!DOCTYPE HTML [<!ELEMENT html EMPTY>]><html/>", true, {}},
        {"prefixed root",
         "<!DOCTYPE p:doc [<!ELEMENT p:doc EMPTY><!ATTLIST p:doc xmlns:p CDATA #FIXED "
         "'urn:p'>]><p:doc xmlns:p='urn:p'/>",
         true,
         {}},
        {"two missing IDREFs",
         "<!DOCTYPE r [<!ELEMENT r (e, e)><!ELEMENT e EMPTY><!ATTLIST e ref IDREF #IMPLIED>]>"
         "<r><e ref='a'/><e ref='b'/></r>",
         false,
         {"536 2 IDREF attribute ref references an unknown ID \"a\"",
          "536 2 IDREF attribute ref references an unknown ID \"b\""}},
        {"IDREFS pieces",
         "<!DOCTYPE r [<!ELEMENT r (e)><!ELEMENT e EMPTY><!ATTLIST r id ID #IMPLIED>"
         "<!ATTLIST e refs IDREFS #IMPLIED>]><r id='b'><e refs='a b c'/></r>",
         false,
         {"536 2 IDREFS attribute refs references an unknown ID \"a\"",
          "536 2 IDREFS attribute refs references an unknown ID \"c\""}},
        {"undeclared notation of an unparsed entity",
         "<!DOCTYPE r [<!ELEMENT r EMPTY><!ENTITY u SYSTEM 'u.bin' NDATA n>]><r/>",
         false,
         {"537 2 NOTATION n is not declared"}},
        {"notation attribute without element declaration",
         "<!DOCTYPE r [<!ELEMENT r EMPTY><!NOTATION n SYSTEM 'x'><!ATTLIST z a NOTATION (n) "
         "#IMPLIED>]><r/>",
         true,
         {"534 2 attribute a: could not find decl for element z"}},
    });
}

TEST(DtdValid, Declarations) {
    run_rows({
        {"mixed duplicate, last",
         "<!DOCTYPE r [<!ELEMENT r (#PCDATA | a | b | a)*><!ELEMENT a EMPTY><!ELEMENT b "
         "EMPTY>]><r/>",
         false,
         {"503 2 Definition of r has duplicate references of a"}},
        {"mixed duplicate, inside",
         "<!DOCTYPE r [<!ELEMENT r (#PCDATA | a | a | b)*><!ELEMENT a EMPTY><!ELEMENT b "
         "EMPTY>]><r/>",
         false,
         {"503 2 Definition of r has duplicate references to a"}},
        {"mixed duplicate, prefixed",
         "<!DOCTYPE r [<!ELEMENT r (#PCDATA | p:a | p:a)*><!ELEMENT p:a EMPTY>]><r/>",
         false,
         {"503 2 Definition of r has duplicate references of p:a"}},
        {"one ID in each subset",
         "<!DOCTYPE r SYSTEM 'ext.dtd' [<!ELEMENT r EMPTY><!ATTLIST r a ID #IMPLIED>]><r/>",
         false,
         {"514 2 Element r has ID attributes defined in the internal and external subset : b"},
         "<!ATTLIST r b ID #IMPLIED>"},
        {"two IDs in the internal subset",
         "<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a ID #IMPLIED b ID #IMPLIED>]><r/>",
         false,
         {"514 2 Element r has 2 ID attribute defined in the internal subset : b"}},
        {"ID with a default",
         "<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a ID 'x'>]><r/>",
         false,
         {"512 2 ID attribute a of r is not valid must be #IMPLIED or #REQUIRED"}},
        {"enumeration default",
         "<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a (x | y) 'z'>]><r/>",
         false,
         {"502 2 Default value \"z\" for attribute a of r is not among the enumerated set"}},
        {"redefinition across subsets",
         "<!DOCTYPE r SYSTEM 'ext.dtd' [<!ELEMENT r EMPTY>]><r/>",
         false,
         {"509 2 Redefinition of element r"},
         "<!ELEMENT r EMPTY>"},
    });
}

TEST(DtdValid, ContentTexts) {
    using namespace tovik_xml::tree;
    auto el = [](const char* n, std::uint32_t occurs = OCCUR_ONCE) {
        auto dict = tovik_xml::dict::Dict::create();
        static auto keep = tovik_xml::dict::Dict::create();
        return std::make_unique<ElementContent>(CONTENT_ELEMENT, occurs, keep->intern(n));
    };
    // (a , (b | c)* , d?)
    auto choice = std::make_unique<ElementContent>(CONTENT_OR, OCCUR_MULT);
    choice->first = el("b");
    choice->second = el("c");
    auto tail = std::make_unique<ElementContent>(CONTENT_SEQ, OCCUR_ONCE);
    tail->first = std::move(choice);
    tail->second = el("d", OCCUR_OPT);
    ElementContent model(CONTENT_SEQ, OCCUR_ONCE);
    model.first = el("a");
    model.second = std::move(tail);
    std::string text;
    tovik_xml::valid::snprintf_element_content(text, 5000, &model, true);
    EXPECT_EQ(text, "(a , (b | c)* , d?)");
    // Near the bound the text ends with one " ..." and stays within it.
    std::string small;
    tovik_xml::valid::snprintf_element_content(small, 60, &model, true);
    EXPECT_TRUE(small.ends_with(" ...")) << small;
    EXPECT_EQ(small.find(" ..."), small.size() - 4) << small;
    EXPECT_LE(small.size(), 60u);
    std::vector<std::string_view> pieces = tovik_xml::valid::blank_separated("\ta b");
    EXPECT_EQ(pieces, (std::vector<std::string_view>{"", "a", "b"}));
}

}  // namespace
