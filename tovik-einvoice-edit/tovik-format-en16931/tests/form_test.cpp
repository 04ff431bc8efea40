#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <tovik_format_en16931/path/parse.hpp>

#include <tovik_format_en16931/form.hpp>
#include <tovik_format_ubl.hpp>
#include <tovik_formats.hpp>

#include "fixtures.hpp"

namespace {

using namespace tovik_format_en16931;
using form::FormField;
using form::FormGroup;

FormGroup form_of(std::string_view xml) {
    auto r = tovik_formats::read(xml);
    EXPECT_TRUE(r) << (r ? "" : r.error().message());
    return FormGroup::build(r->invoice, r->binding);
}

const FormGroup* group_at(const FormGroup& g, std::string_view key) {
    if (g.key == key) return &g;
    for (const FormGroup& sub : g.groups)
        if (const FormGroup* f = group_at(sub, key)) return f;
    return nullptr;
}

const FormField* field_at(const FormGroup& g, std::string_view key) {
    for (const FormField& f : g.fields)
        if (f.key == key) return &f;
    for (const FormGroup& sub : g.groups)
        if (const FormField* f = field_at(sub, key)) return f;
    return nullptr;
}

std::optional<std::string> path_of(const FormGroup& root, std::string_view key) {
    const FormField* f = field_at(root, key);
    EXPECT_NE(f, nullptr) << key;
    return f ? f->path : std::nullopt;
}

TEST(Form, EmptyInvoiceMirrorsTheWholeTable) {
    const FormGroup root = form_of(fixtures::ubl(""));
    EXPECT_EQ(root.term_count(), 180u);
    EXPECT_EQ(root.filled_count(), 0u);
    EXPECT_EQ(root.key, "");
    EXPECT_EQ(root.path, "");
    EXPECT_TRUE(root.present);
    EXPECT_TRUE(root.required);
    EXPECT_EQ(root.title(), "Invoice");
    ASSERT_EQ(root.fields.size(), 20u);
    EXPECT_EQ(root.fields[0].key, "/BT-1");
    EXPECT_EQ(root.fields[0].path, "cbc:ID");
    const FormGroup* bg2 = group_at(root, "/BG-2");
    ASSERT_NE(bg2, nullptr);
    EXPECT_TRUE(bg2->present);
    EXPECT_EQ(bg2->kind, term_meta::ChildKind::Flat);
    EXPECT_TRUE(group_at(root, "/BG-13")->present);
    const FormGroup* notes = group_at(root, "/BG-1");
    ASSERT_NE(notes, nullptr);
    EXPECT_FALSE(notes->present);
    EXPECT_FALSE(notes->index);
    EXPECT_EQ(notes->title(), "Invoice note");
    EXPECT_EQ(notes->fields[1].key, "/BG-1/BT-22");
    const FormGroup* address = group_at(root, "/BG-4/BG-5");
    ASSERT_NE(address, nullptr);
    EXPECT_FALSE(address->present);
    EXPECT_EQ(address->fields[0].key, "/BG-4/BG-5/BT-35");
    EXPECT_EQ(address->fields[0].path,
              "cac:AccountingSupplierParty/cac:Party/cac:PostalAddress/cbc:StreetName");
    EXPECT_NE(group_at(root, "/BG-13/BG-14"), nullptr);
    EXPECT_EQ(group_at(root, "/BG-13/BG-14")->path, "cac:InvoicePeriod");
    EXPECT_EQ(path_of(root, "/BG-13/BG-14/BT-73"), "cac:InvoicePeriod/cbc:StartDate");
    EXPECT_EQ(path_of(root, "/BG-1/BT-21"), std::nullopt);
    EXPECT_EQ(group_at(root, "/BG-16/BG-17")->path, "cac:PaymentMeans/cac:PayeeFinancialAccount");
    EXPECT_EQ(path_of(root, "/BG-22/BT-110"), "cac:TaxTotal/cbc:TaxAmount[@currencyID=$BT-5]");
}

TEST(Form, InstancesKeysTitlesAndPaths) {
    const FormGroup root = form_of(fixtures::ubl(
        "<cbc:Note>first</cbc:Note>"
        "<cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator><cbc:Amount>1</"
        "cbc:Amount>"
        "</cac:AllowanceCharge>"
        "<cac:PaymentMeans><cbc:PaymentMeansCode>58</cbc:PaymentMeansCode>"
        "<cac:PayeeFinancialAccount><cbc:ID>X</cbc:ID></cac:PayeeFinancialAccount></"
        "cac:PaymentMeans>"
        "<cac:InvoiceLine><cbc:ID>1</cbc:ID></cac:InvoiceLine>"
        "<cac:InvoiceLine><cbc:ID>2</cbc:ID><cbc:Note></cbc:Note></cac:InvoiceLine>"
        "<cac:InvoiceLine><cbc:ID>3</cbc:ID><cac:Item><cac:CommodityClassification>"
        "<cbc:ItemClassificationCode "
        "listID=\"STI\">a</cbc:ItemClassificationCode></cac:CommodityClassification>"
        "<cac:CommodityClassification><cbc:ItemClassificationCode>b</cbc:ItemClassificationCode>"
        "</cac:CommodityClassification></cac:Item></cac:InvoiceLine>"));
    // Every further line instance adds a whole line's terms.
    const std::size_t line_terms = term_meta::root().children.back().group().terms().size();
    EXPECT_EQ(root.term_count(), 180u + 2 * line_terms);
    for (int i = 0; i < 3; ++i) {
        const std::string key = "/BG-25[" + std::to_string(i) + "]";
        const FormGroup* line = group_at(root, key);
        ASSERT_NE(line, nullptr) << key;
        EXPECT_EQ(line->index, static_cast<std::size_t>(i));
        EXPECT_EQ(line->title(), "Invoice line " + std::to_string(i + 1));
        EXPECT_EQ(line->path, "cac:InvoiceLine[" + std::to_string(i + 1) + "]");
        EXPECT_TRUE(line->present);
    }
    EXPECT_EQ(path_of(root, "/BG-25[1]/BT-126"), "cac:InvoiceLine[2]/cbc:ID");
    EXPECT_EQ(field_at(root, "/BG-25[1]/BT-126")->values.at(0).text, "2");
    const FormField* empty_note = field_at(root, "/BG-25[1]/BT-127");
    EXPECT_EQ(empty_note->values.size(), 1u);
    EXPECT_TRUE(empty_note->is_empty());
    const FormField* classes = field_at(root, "/BG-25[2]/BG-31/BT-158");
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(classes->values.size(), 2u);
    EXPECT_EQ(field_at(root, "/BG-25[2]/BG-31/BT-158-1")->values.size(), 1u);
    EXPECT_EQ(group_at(root, "/BG-20[0]")->path,
              "cac:AllowanceCharge[cbc:ChargeIndicator='false'][1]");
    EXPECT_EQ(path_of(root, "/BG-1[0]/BT-22"), "cbc:Note[1]/.");
    EXPECT_EQ(group_at(root, "/BG-16/BG-17[0]")->path,
              "cac:PaymentMeans/cac:PayeeFinancialAccount[1]");
    EXPECT_EQ(path_of(root, "/BG-16/BG-19/BT-89"), "cac:PaymentMeans/cac:PaymentMandate/cbc:ID");
    EXPECT_EQ(group_at(root, "/BG-21")->present, false);
    // The line placeholder groups below a present line.
    EXPECT_FALSE(group_at(root, "/BG-25[0]/BG-26")->present);
    EXPECT_EQ(group_at(root, "/BG-25[0]/BG-26")->path, "cac:InvoiceLine[1]/cac:InvoicePeriod");
    EXPECT_EQ(root.filled_count(), 9u);
}

TEST(Form, WritablePathsForAlternativesAndParentSteps) {
    const FormGroup cii = form_of(fixtures::cii(
        "<rsm:SupplyChainTradeTransaction><ram:ApplicableHeaderTradeSettlement>"
        "<ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>58</ram:TypeCode>"
        "<ram:PayeePartyCreditorFinancialAccount><ram:IBANID>DE1</ram:IBANID></"
        "ram:PayeePartyCreditorFinancialAccount>"
        "</ram:SpecifiedTradeSettlementPaymentMeans></ram:ApplicableHeaderTradeSettlement>"
        "</rsm:SupplyChainTradeTransaction>"));
    const std::string settlement =
        "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement";
    EXPECT_EQ(path_of(cii, "/BG-4/BT-29"),
              "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
              "ram:SellerTradeParty/ram:ID");
    EXPECT_EQ(
        path_of(cii, "/BG-4/BT-29-1"),
        "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/ram:SellerTradeParty/"
        "ram:GlobalID/@schemeID");
    EXPECT_EQ(path_of(cii, "/BG-13/BT-71"),
              "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeDelivery/"
              "ram:ShipToTradeParty/ram:ID");
    EXPECT_EQ(
        path_of(cii, "/BG-16/BG-17[0]/BT-84"),
        settlement +
            "/ram:SpecifiedTradeSettlementPaymentMeans/ram:PayeePartyCreditorFinancialAccount[1]/"
            "ram:IBANID");
    EXPECT_EQ(path_of(cii, "/BG-16/BG-17[0]/BT-86"),
              settlement +
                  "/ram:SpecifiedTradeSettlementPaymentMeans/"
                  "ram:PayeeSpecifiedCreditorFinancialInstitution/ram:BICID");
    EXPECT_EQ(
        path_of(cii, "/BG-4/BG-6/BT-41"),
        "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/ram:SellerTradeParty/"
        "ram:DefinedTradeContact/ram:PersonName");
    EXPECT_EQ(path_of(cii, "/BG-1/BT-21"),
              "rsm:ExchangedDocument/ram:IncludedNote/ram:SubjectCode");

    const FormGroup ubl = form_of(fixtures::ubl(""));
    EXPECT_EQ(path_of(ubl, "/BG-16/BG-19/BT-90"),
              "cac:PayeeParty/cac:PartyIdentification/cbc:ID[@schemeID='SEPA']");
}

TEST(Form, JoinAndBoundPaths) {
    EXPECT_EQ(form::join(std::nullopt, "cbc:ID", false, 0), std::nullopt);
    EXPECT_EQ(form::join(std::nullopt, "/cac:X", true, 0), "cac:X[1]");
    EXPECT_EQ(form::join(std::string(), "cbc:ID", false, 0), "cbc:ID");
    EXPECT_EQ(form::join(std::string("cac:A[2]"), "cbc:ID", true, 4), "cac:A[2]/cbc:ID[5]");
    const binding::SyntaxBinding* b = &tovik_format_ubl::Invoice::instance();
    EXPECT_EQ(form::bound_path(std::string("cac:A"), "../..", false, 0, *b), std::nullopt);
    EXPECT_EQ(form::bound_path(std::string("cac:A/cac:B"), "../cbc:C", false, 0, *b),
              "cac:A/cbc:C");
    EXPECT_EQ(form::bound_path(std::string(), "@x", false, 0, *b), std::nullopt);
    EXPECT_EQ(form::bound_path(std::string("cac:A"), "@x", false, 0, *b), "cac:A/@x");
    EXPECT_EQ(form::bound_path(std::nullopt, "cbc:B", false, 0, *b), std::nullopt);
    EXPECT_EQ(form::bound_path(std::string("cac:A"), "xx:B | cbc:C", false, 0, *b), "cac:A/cbc:C");
}

}  // namespace

namespace {

// A small element tree built along creation plans, written out as XML.
struct Built {
    std::string name;
    std::vector<std::pair<std::vector<std::string>, std::string>> required_children;
    std::vector<std::pair<std::string, std::string>> required_attrs;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string text;
    std::vector<std::unique_ptr<Built>> children;

    Built& child(const path::plan::PlanStep& step) {
        for (auto& c : children)
            if (c->name == step.name && c->required_children == step.children &&
                c->required_attrs == step.attrs)
                return *c;
        auto c = std::make_unique<Built>();
        c->name = step.name;
        c->required_children = step.children;
        c->required_attrs = step.attrs;
        c->attrs = step.attrs;
        for (const auto& [chain, text] : step.children) {
            Built* at = c.get();
            for (const std::string& n : chain) {
                at->children.push_back(std::make_unique<Built>());
                at = at->children.back().get();
                at->name = n;
            }
            at->text = text;
        }
        children.push_back(std::move(c));
        return *children.back();
    }

    void write(std::string& out) const {
        out += "<" + name;
        for (const auto& [k, v] : attrs) out += " " + k + "=\"" + v + "\"";
        out += ">" + text;
        for (const auto& c : children) c->write(out);
        out += "</" + name + ">";
    }
};

void plan_all(const FormGroup& g, const binding::SyntaxBinding& b, Built& root,
              std::size_t& planned) {
    const path::KnownValues known{{"BT-5", "BT-5"}, {"BT-6", "BT-6"}};
    for (const FormField& f : g.fields) {
        if (!f.path) continue;
        auto set = path::parse::parse(*f.path, b);
        ASSERT_TRUE(set) << *f.path;
        auto plan = (*set)->creation_plan(known);
        ASSERT_TRUE(plan) << *f.path;
        Built* at = &root;
        for (const auto& step : plan->steps) at = &at->child(step);
        if (plan->attr)
            at->attrs.emplace_back(*plan->attr, std::string(f.meta->id));
        else
            at->text = std::string(f.meta->id);
        ++planned;
    }
    for (const FormGroup& sub : g.groups) plan_all(sub, b, root, planned);
}

class FirstValues : public term_meta::Visitor {
  public:
    std::map<std::string, std::string> first;
    void term(const term_meta::TermMeta& t, std::span<const value::Value> values) override {
        if (!values.empty()) first.emplace(std::string(t.id), values[0].text);
    }
};

// Every bound path of an empty document's form, created along its creation
// plan with the term's id as its value, reads back as that term's value.
TEST(Form, EveryBoundPathRoundTrips) {
    struct Case {
        std::string empty;
        std::string root_open;
        std::string root_close;
        std::size_t expected;
    };
    const Case cases[] = {
        {fixtures::ubl(""),
         "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
         "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
         "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">",
         "</Invoice>", 179},
        {fixtures::cii(""),
         "<rsm:CrossIndustryInvoice "
         "xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\" "
         "xmlns:ram=\"urn:un:unece:uncefact:data:standard:"
         "ReusableAggregateBusinessInformationEntity:100\" "
         "xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100\" "
         "xmlns:qdt=\"urn:un:unece:uncefact:data:standard:QualifiedDataType:100\">",
         "</rsm:CrossIndustryInvoice>", 180},
    };
    for (const Case& c : cases) {
        auto empty = tovik_formats::read(c.empty);
        ASSERT_TRUE(empty);
        const FormGroup form = FormGroup::build(empty->invoice, empty->binding);
        Built root;
        std::size_t planned = 0;
        plan_all(form, empty->binding, root, planned);
        EXPECT_EQ(planned, c.expected);
        std::string xml = c.root_open;
        for (const auto& child : root.children) child->write(xml);
        xml += c.root_close;

        auto full = tovik_formats::read(xml);
        ASSERT_TRUE(full) << full.error().message();
        FirstValues values;
        full->invoice.visit(values);
        EXPECT_EQ(values.first.size(), c.expected) << xml;
        for (const auto& [id, text] : values.first) EXPECT_EQ(text, id) << empty->binding.id();

        // Named fields hold their own terms.
        const auto& inv = full->invoice;
        EXPECT_EQ(inv.payment_terms->text, "BT-20");
        EXPECT_EQ(inv.process_control.specification_identifier->text, "BT-24");
        EXPECT_EQ(inv.seller->postal_address->line3->text, "BT-162");
        EXPECT_EQ(inv.seller->contact->email->text, "BT-43");
        EXPECT_EQ(inv.buyer->legal_registration_scheme->text, "BT-47-1");
        EXPECT_EQ(inv.tax_representative->postal_address->country->text, "BT-69");
        EXPECT_EQ(inv.delivery.deliver_to_address->post_code->text, "BT-78");
        EXPECT_EQ(inv.delivery.invoicing_period->end_date->text, "BT-74");
        EXPECT_EQ(
            inv.payment_instructions->credit_transfers.at(0).service_provider_identifier->text,
            "BT-86");
        EXPECT_EQ(inv.payment_instructions->direct_debit.debited_account->text, "BT-91");
        EXPECT_EQ(inv.allowances.at(0).base_amount->text, "BT-93");
        EXPECT_EQ(inv.charges.at(0).reason_code->text, "BT-105");
        EXPECT_EQ(inv.totals->vat_total->text, "BT-110");
        EXPECT_EQ(inv.totals->vat_total_accounting_currency->text, "BT-111");
        EXPECT_EQ(inv.totals->rounding_amount->text, "BT-114");
        EXPECT_EQ(inv.vat_breakdowns.at(0).exemption_reason->text, "BT-120");
        EXPECT_EQ(inv.supporting_documents.at(0).attached_document_filename->text, "BT-125-2");
        const auto& line = inv.lines.at(0);
        EXPECT_EQ(line.object_identifier_scheme->text, "BT-128-1");
        EXPECT_EQ(line.buyer_accounting_reference->text, "BT-133");
        EXPECT_EQ(line.allowances.at(0).percentage->text, "BT-138");
        EXPECT_EQ(line.charges.at(0).reason->text, "BT-144");
        EXPECT_EQ(line.price->gross_price->text, "BT-148");
        EXPECT_EQ(line.vat->rate->text, "BT-152");
        EXPECT_EQ(line.item->classification_scheme_versions.at(0).text, "BT-158-2");
        EXPECT_EQ(line.item->attributes.at(0).value->text, "BT-161");
    }
}

}  // namespace

namespace {

// Every group and field as the whole form has it, by key.
void all_keys(const FormGroup& g, std::vector<std::string>& groups,
              std::vector<std::string>& fields) {
    if (!g.key.empty()) groups.push_back(g.key);
    for (const FormField& f : g.fields) fields.push_back(f.key);
    for (const FormGroup& sub : g.groups) all_keys(sub, groups, fields);
}

bool same_field(const FormField& a, const FormField& b) {
    return a.key == b.key && a.path == b.path && a.meta == b.meta && a.values == b.values;
}

bool same_group_head(const FormGroup& a, const FormGroup& b) {
    return a.key == b.key && a.path == b.path && a.index == b.index && a.meta == b.meta &&
           a.present == b.present && a.required == b.required && a.repeatable == b.repeatable &&
           a.kind == b.kind;
}

// The part of the form built towards a key finds what the whole form finds:
// for every field its values and path, for every group its head and the
// heads of its sibling instances, on every published sample.
TEST(FormTowards, FindsWhatTheWholeFormFinds) {
    namespace fs = std::filesystem;
    std::size_t checked = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(TOVIK_ARTEFACTS_DIR) / "samples")) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string xml((std::istreambuf_iterator<char>(in)), {});
        auto r = tovik_formats::read(xml);
        if (!r) continue;
        const FormGroup whole = FormGroup::build(r->invoice, r->binding);
        std::vector<std::string> groups, fields;
        all_keys(whole, groups, fields);
        for (const std::string& key : fields) {
            const FormGroup part = FormGroup::build_towards(r->invoice, r->binding, key);
            const FormField* want = field_at(whole, key);
            const FormField* got = field_at(part, key);
            ASSERT_NE(got, nullptr) << entry.path() << " " << key;
            EXPECT_TRUE(same_field(*want, *got)) << entry.path() << " " << key;
        }
        for (const std::string& key : groups) {
            // The bundle of the group: its key without an instance position.
            const std::string bundle = key.back() == ']' ? key.substr(0, key.rfind('[')) : key;
            for (const std::string& asked : {key, bundle}) {
                const FormGroup part = FormGroup::build_towards(r->invoice, r->binding, asked);
                const FormGroup* want = group_at(whole, key);
                const FormGroup* got = group_at(part, key);
                ASSERT_NE(got, nullptr) << entry.path() << " " << key << " via " << asked;
                EXPECT_TRUE(same_group_head(*want, *got)) << entry.path() << " " << key;
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 50u);
}

}  // namespace
