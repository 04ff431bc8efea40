#pragma once

// The tab's print configuration (the chosen print template) and the
// print-template view that edits it.

#include <tovik_document/document.hpp>
#include <tovik_document_view_printtemplate/config.hpp>
#include <tovik_page/page.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <optional>
#include <string>

namespace tovik_document_view_printtemplate {

class PrintTemplateView final : public tovik_ui::View {
  public:
    static tovik_ui::Entity<PrintTemplateView> make(tovik_document::Handle document,
                                                    tovik_ui::Entity<PrintConfig> config,
                                                    tovik_page::Renderer renderer,
                                                    tovik_ui::Window& window, tovik_ui::App& app);
    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;
    void set_renderer(tovik_page::Renderer renderer) { renderer_ = renderer; }
    tovik_page::Renderer renderer() const { return renderer_; }
    // Drops the rendered page images.
    void release(tovik_ui::App& app);

  private:
    tovik_document::Handle document_;
    tovik_ui::Entity<PrintConfig> config_;
    tovik_page::Renderer renderer_ = tovik_page::Renderer::Portable;
};

}  // namespace tovik_document_view_printtemplate
