#include <tovik_xml_patch/snapshot.hpp>

#include <tovik_formats.hpp>

namespace tovik_xml_patch {

using tovik_format_en16931::form::FormGroup;

Snapshot::Snapshot(std::shared_ptr<const std::string> text, tovik_xmltree::Document tree,
                   const tovik_format_en16931::binding::SyntaxBinding& binding,
                   tovik_format_en16931::terms::invoice::Invoice invoice)
    : text_(std::move(text)),
      tree_(std::move(tree)),
      binding_(&binding),
      invoice_(std::move(invoice)),
      known_(currencies(invoice_)) {}

std::shared_ptr<const Snapshot> Snapshot::read(std::shared_ptr<const std::string> text) {
    if (!text) return nullptr;
    auto parsed = tovik_formats::read_parsed(*text);
    if (!parsed) return nullptr;
    return std::make_shared<const Snapshot>(std::move(text), std::move(parsed->tree),
                                            parsed->binding, std::move(parsed->invoice));
}

std::shared_ptr<const Snapshot> Snapshot::read_after(const Snapshot& before,
                                                     std::shared_ptr<const std::string> text) {
    if (!text) return nullptr;
    auto parsed =
        tovik_formats::read_parsed_after(*text, before.tree_, *before.binding_, before.invoice_);
    if (!parsed) return nullptr;
    return std::make_shared<const Snapshot>(std::move(text), std::move(parsed->tree),
                                            parsed->binding, std::move(parsed->invoice));
}

std::shared_ptr<const Snapshot> Snapshot::read(std::string_view text) {
    return read(std::make_shared<std::string>(text));
}

const FormGroup& Snapshot::form() const {
    std::lock_guard lock(form_mutex_);
    if (!form_) form_ = std::make_shared<const FormGroup>(FormGroup::build(invoice_, *binding_));
    return *form_;
}

std::shared_ptr<const FormGroup> Snapshot::form_towards(std::string_view key) const {
    {
        std::lock_guard lock(form_mutex_);
        if (form_) return form_;
    }
    return std::make_shared<const FormGroup>(FormGroup::build_towards(invoice_, *binding_, key));
}

}  // namespace tovik_xml_patch
