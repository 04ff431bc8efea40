#pragma once

// The Typeset view of a tab. It follows its tab's document entity, draws
// itself and notifies when it changes.

#include <tovik_document/document.hpp>
#include <tovik_document_view_printtemplate/printtemplate.hpp>
#include <tovik_page/page.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <optional>

namespace tovik_document_view_print {

class PrintView final : public tovik_ui::View, public tovik_page::strip::Paged {
  public:
    static tovik_ui::Entity<PrintView> make(
        tovik_document::Handle document,
        tovik_ui::Entity<tovik_document_view_printtemplate::PrintConfig> config,
        tovik_page::Renderer renderer, tovik_ui::Window& window, tovik_ui::App& app);

    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;
    const tovik_document::Handle& document() const { return document_; }

    float zoom() const override { return zoom_; }
    void set_zoom(float factor) override { zoom_ = factor; }
    std::optional<tovik_page::strip::PagePosition> page_position() const override {
        return std::nullopt;
    }
    std::optional<float> rendered_scale() const override { return rendered_; }
    void redraw(std::size_t page, tovik_ui::App& app) override;
    void find(tovik_ui::Window& window, tovik_ui::App& app) override;
    void set_renderer(tovik_page::Renderer renderer, tovik_ui::App& app) override;
    void release(tovik_ui::App& app) override;
    tovik_page::Renderer renderer() const { return renderer_; }
    bool find_open() const { return find_open_; }

  private:
    tovik_document::Handle document_;
    tovik_ui::EntityId self_ = 0;
    tovik_page::Renderer renderer_ = tovik_page::Renderer::Portable;
    float zoom_ = 1;
    std::optional<float> rendered_;
    bool find_open_ = false;
};

}  // namespace tovik_document_view_print
