#include <tovik_xml_patch/snapshot.hpp>

#include <tovik_formats.hpp>

namespace tovik_xml_patch {

using tovik_format_en16931::form::FormGroup;

namespace {

thread_local Snapshot::Readings counted;

std::shared_ptr<const Snapshot> made(
    std::shared_ptr<const std::string> text,
    std::expected<tovik_formats::Parsed, tovik_format_en16931::ExtractError> parsed) {
    if (!parsed) return nullptr;
    // Made non-const, so that its last holder may give its parts over.
    return std::make_shared<Snapshot>(std::move(text), std::move(parsed->tree), parsed->binding,
                                      std::move(parsed->invoice));
}

}  // namespace

Snapshot::Readings Snapshot::readings() { return counted; }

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
    ++counted.whole;
    auto parsed = tovik_formats::read_parsed(*text);
    return made(std::move(text), std::move(parsed));
}

std::shared_ptr<const Snapshot> Snapshot::read_after(const Snapshot& before,
                                                     std::shared_ptr<const std::string> text) {
    if (!text) return nullptr;
    ++counted.after;
    const auto earlier = tovik_format_en16931::extract::Earlier::of(before.tree_, *before.binding_);
    auto parsed =
        tovik_formats::read_parsed_after(*text, earlier, *before.binding_, before.invoice_);
    return made(std::move(text), std::move(parsed));
}

std::shared_ptr<const Snapshot> Snapshot::read_after(std::shared_ptr<const Snapshot> before,
                                                     std::shared_ptr<const std::string> text) {
    if (!text) return nullptr;
    if (!before) return read(std::move(text));
    if (before.use_count() != 1) return read_after(*before, std::move(text));
    ++counted.after;
    // The only holder: every snapshot is made non-const (see `made`).
    Snapshot& own = const_cast<Snapshot&>(*before);
    const std::shared_ptr<const std::string> old_text = own.text_;
    const auto earlier = tovik_format_en16931::extract::Earlier::of(own.tree_, *own.binding_);
    const auto& binding = *own.binding_;
    auto invoice = std::move(own.invoice_);
    before.reset();
    auto parsed = tovik_formats::read_parsed_after(*text, earlier, binding, std::move(invoice));
    return made(std::move(text), std::move(parsed));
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
