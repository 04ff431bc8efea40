#pragma once

// One reading of an invoice text, shared by every step that looks at the same
// text: the tree, the binding that recognised it, the semantic invoice and
// the known values, and the form model, built on first need. A step that
// changes the text makes a new snapshot, from the one before where it can;
// nothing reads the same text twice.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>
#include <tovik_xml_patch.hpp>
#include <tovik_xmltree/tree.hpp>

namespace tovik_xml_patch {

class Snapshot {
  public:
    // Reads a text; nothing when it is no XML or no binding recognises it. A
    // text handed over as a shared string must have been made non-const, so
    // that its last holder may move it out.
    static std::shared_ptr<const Snapshot> read(std::shared_ptr<const std::string> text);
    static std::shared_ptr<const Snapshot> read(std::string_view text);
    // Reads `text`, a changed copy of `before`'s text: the same reading as
    // `read` gives, made by reading again only what the change can have
    // touched.
    static std::shared_ptr<const Snapshot> read_after(const Snapshot& before,
                                                      std::shared_ptr<const std::string> text);
    // The same, letting `before` go as it reads: a reading no one else holds
    // gives its invoice over, and its tree goes before the new text is parsed.
    static std::shared_ptr<const Snapshot> read_after(std::shared_ptr<const Snapshot> before,
                                                      std::shared_ptr<const std::string> text);

    // How many texts this thread has read so far, whole and from an earlier
    // reading, so that a caller can tell what one step of its own reads.
    struct Readings {
        std::size_t whole = 0;
        std::size_t after = 0;
    };
    static Readings readings();

    const std::string& text() const { return *text_; }
    const std::shared_ptr<const std::string>& shared_text() const { return text_; }
    const tovik_xmltree::Document& tree() const { return tree_; }
    const tovik_format_en16931::binding::SyntaxBinding& binding() const { return *binding_; }
    const tovik_format_en16931::terms::invoice::Invoice& invoice() const { return invoice_; }
    const KnownValues& known() const { return known_; }

    // The whole form model, built once on first use.
    const tovik_format_en16931::form::FormGroup& form() const;
    // What a lookup by `key` needs of the form: the whole form when it is
    // built already, else the part towards the key, built for the caller.
    std::shared_ptr<const tovik_format_en16931::form::FormGroup> form_towards(
        std::string_view key) const;

    Snapshot(std::shared_ptr<const std::string> text, tovik_xmltree::Document tree,
             const tovik_format_en16931::binding::SyntaxBinding& binding,
             tovik_format_en16931::terms::invoice::Invoice invoice);

  private:
    std::shared_ptr<const std::string> text_;
    tovik_xmltree::Document tree_;
    const tovik_format_en16931::binding::SyntaxBinding* binding_;
    tovik_format_en16931::terms::invoice::Invoice invoice_;
    KnownValues known_;
    mutable std::mutex form_mutex_;
    mutable std::shared_ptr<const tovik_format_en16931::form::FormGroup> form_;
};

using SnapshotPtr = std::shared_ptr<const Snapshot>;

}  // namespace tovik_xml_patch
