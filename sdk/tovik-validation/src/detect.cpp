#include <tovik_validation/detect.hpp>

#include <tovik_validation/open_nothing.hpp>

#include <einvoice_catalog/catalog.hpp>
#include <tovik_common/text.hpp>
#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/tree.hpp>
#include <tovik_xmltree/tree.hpp>

#include <fmt/format.h>

#include <memory>

namespace tovik_validation::detect {

namespace tree = tovik_xml::tree;
using tovik_validation_core::CauseKind;
using tovik_validation_core::Severity;

namespace {

// The processor's entity-substitution option.
constexpr std::uint32_t SUBSTITUTE_ENTITIES = 2;
// Error levels of the XML processor: 1 warning, 2 error, 3 fatal.
constexpr std::uint32_t LEVEL_ERROR = 2;
constexpr std::uint32_t IO_PERMISSION_DENIED = 1501;

using tovik_common::text::trim_ascii;

std::uint32_t first_element_child(const tree::Document& doc, std::uint32_t parent) {
    for (tree::NodeId id = doc.node(parent).first_child; id != 0; id = doc.node(id).next) {
        if (doc.node(id).kind == tree::ELEMENT_NODE) return id;
    }
    return 0;
}

Finding to_finding(const tovik_xml::error::XmlError& e) {
    std::string_view message = e.message;
    while (!message.empty() && (message.back() == ' ' || message.back() == '\n' ||
                                message.back() == '\t' || message.back() == '\r')) {
        message.remove_suffix(1);
    }
    Finding f;
    f.message = std::string(message);
    if (e.line > 0) f.location = fmt::format("line {}", e.line);
    f.severity = e.level < LEVEL_ERROR ? Severity::Warning : Severity::Error;
    return f;
}

NotReadable not_readable(const tovik_xml::error::ErrorCollector& errors) {
    NotReadable out;
    for (const auto& e : errors) out.findings.push_back(to_finding(e));
    if (out.findings.empty()) {
        out.message = "the document is empty";
        out.findings.push_back(
            {"The document is empty.", std::nullopt, std::nullopt, Severity::Error});
    } else {
        out.message = out.findings.front().message;
    }
    return out;
}

}  // namespace

std::expected<tovik_xml::parser_internals::ParserInput, std::uint32_t> OpenNothing::load(
    tovik_xml::parser::ctxt::ParserCtxt&, std::string_view, tovik_xml::parser::sax::OptText,
    std::uint8_t) {
    return std::unexpected(IO_PERMISSION_DENIED);
}

std::optional<std::string> claimed(const tree::Document& doc, std::uint32_t root,
                                   std::span<const std::string_view> path) {
    tree::NodeId at = root;
    for (std::string_view step : path) {
        tree::NodeId found = 0;
        for (tree::NodeId id = doc.node(at).first_child; id != 0; id = doc.node(id).next) {
            const tree::Node& n = doc.node(id);
            if (n.kind == tree::ELEMENT_NODE && n.name.is(step)) {
                found = id;
                break;
            }
        }
        if (found == 0) return std::nullopt;
        at = found;
    }
    std::string text;
    for (tree::NodeId id = doc.node(at).first_child; id != 0; id = doc.node(id).next) {
        const tree::Node& n = doc.node(id);
        if (n.kind == tree::TEXT_NODE && n.content) text += *n.content;
    }
    return std::string(trim_ascii(text));
}

namespace {

// What detection reads of a document: the root's name and namespace and the
// texts at the grammar's claim and process paths.
struct Facts {
    std::string root_name;
    std::string namespace_uri;
    std::optional<std::string> claim;
    std::string process;
};

// The first child element of that local name, or a null node.
tovik_xmltree::Node child_named(tovik_xmltree::Node parent, std::string_view name) {
    for (tovik_xmltree::Node child : parent.children())
        if (child.is_element() && child.local_name() == name) return child;
    return {};
}

// The same reading as `claimed` over the byte-range tree.
std::optional<std::string> claimed_in(tovik_xmltree::Node root,
                                      std::span<const std::string_view> path) {
    tovik_xmltree::Node at = root;
    for (std::string_view step : path) {
        at = child_named(at, step);
        if (at.is_null()) return std::nullopt;
    }
    std::string text;
    for (tovik_xmltree::Node child : at.children())
        if (child.is_text()) text += child.text();
    return std::string(trim_ascii(text));
}

// The facts from the byte-range reader, which builds no copy of the text.
// Nothing when it refuses the text (a document type declaration among other
// things) or the text holds a CDATA section, which the full parser does not
// count as text: the full parser then decides, so that both roads agree.
std::optional<Facts> read_quickly(std::string_view xml) {
    if (xml.find("<![CDATA[") != std::string_view::npos) return std::nullopt;
    auto doc = tovik_xmltree::Document::parse(xml);
    if (!doc) return std::nullopt;
    const tovik_xmltree::Node root = doc->root_element();
    if (root.is_null()) return std::nullopt;
    Facts facts{std::string(root.local_name()), std::string(root.namespace_uri()), {}, {}};
    if (const einvoice_core::Grammar* grammar = einvoice_catalog::grammar(facts.root_name)) {
        facts.claim = claimed_in(root, grammar->claim_path);
        if (facts.claim) facts.process = claimed_in(root, grammar->process_path).value_or("");
    }
    return facts;
}

// The facts from the full parser, or what keeps it from reading the text.
std::variant<NotReadable, Facts> read_fully(std::string_view xml) {
    auto ctxt = tovik_xml::parser::ctxt::ParserCtxt::with_default_sax();
    ctxt->set_resource_loader(std::make_shared<OpenNothing>());
    const std::unique_ptr<tree::Document> doc =
        ctxt->read_memory(std::string(xml), std::nullopt, std::nullopt, SUBSTITUTE_ENTITIES);
    const tree::NodeId root = doc ? first_element_child(*doc, tree::Document::DOCUMENT_NODE_ID) : 0;
    if (root == 0) return not_readable(ctxt->errors);

    const tree::Node& r = doc->node(root);
    Facts facts{r.name.str(), r.ns != 0 ? doc->ns(r.ns).uri.str() : std::string(), {}, {}};
    if (const einvoice_core::Grammar* grammar = einvoice_catalog::grammar(facts.root_name)) {
        facts.claim = claimed(*doc, root, grammar->claim_path);
        if (facts.claim) facts.process = claimed(*doc, root, grammar->process_path).value_or("");
    }
    return facts;
}

}  // namespace

Detection look(std::string_view xml, bool in_pdf) {
    std::optional<Facts> quick = read_quickly(xml);
    std::variant<NotReadable, Facts> read =
        quick ? std::variant<NotReadable, Facts>(std::move(*quick)) : read_fully(xml);
    if (auto* unreadable = std::get_if<NotReadable>(&read)) return std::move(*unreadable);
    const Facts& facts = std::get<Facts>(read);
    const std::string& root_name = facts.root_name;
    const auto unknown_format = [&] { return Cause{CauseKind::UnknownFormat, root_name}; };

    const einvoice_core::Grammar* grammar = einvoice_catalog::grammar(root_name);
    if (grammar == nullptr) {
        return Slots{std::unexpected(unknown_format()), std::unexpected(unknown_format())};
    }
    const schemas_core::Target* target = grammar->target(facts.namespace_uri, root_name);
    SchematronSlot schematron = std::unexpected(Cause{CauseKind::NoProfile, {}});
    if (facts.claim) {
        if (const einvoice_core::Format* f =
                einvoice_catalog::find(root_name, *facts.claim, facts.process, in_pdf)) {
            schematron = f;
            target = f->target(facts.namespace_uri, root_name);
        } else {
            schematron = std::unexpected(Cause{CauseKind::UnknownProfile, *facts.claim});
        }
    }
    XsdSlot xsd = target != nullptr ? XsdSlot(target) : std::unexpected(unknown_format());
    return Slots{std::move(xsd), std::move(schematron)};
}

}  // namespace tovik_validation::detect

namespace tovik_validation {

std::expected<const einvoice_core::Format*, tovik_validation_core::Cause> identify(
    std::string_view xml, bool in_pdf) {
    detect::Detection d = detect::look(xml, in_pdf);
    if (auto* bad = std::get_if<detect::NotReadable>(&d)) {
        return std::unexpected(tovik_validation_core::Cause{
            tovik_validation_core::CauseKind::NotReadable, bad->message});
    }
    return std::get<detect::Slots>(std::move(d)).schematron;
}

std::vector<const einvoice_core::Format*> formats() { return einvoice_catalog::formats(); }

}  // namespace tovik_validation
