#pragma once

// The XML view of a tab. It follows its tab's document entity, draws
// itself and notifies when it changes.

#include <tovik_document/document.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <optional>

namespace tovik_document_view_xml {

// Registers the XML grammar with the code editor; once, before any XML view.
void init(tovik_ui::App& app);

class XmlView final : public tovik_ui::View {
  public:
    static tovik_ui::Entity<XmlView> make(tovik_document::Handle document, tovik_ui::Window& window,
                                          tovik_ui::App& app);

    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;
    const tovik_document::Handle& document() const { return document_; }

  private:
    tovik_document::Handle document_;
    tovik_ui::EntityId self_ = 0;
};

}  // namespace tovik_document_view_xml
