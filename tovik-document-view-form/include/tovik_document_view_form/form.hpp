#pragma once

// The Form view of a tab. It follows its tab's document entity, draws
// itself and notifies when it changes.

#include <tovik_document/document.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tovik_document_view_form {

// One section of the form as the sidebar lists it.
struct SectionInfo {
    std::string title;
    std::size_t terms = 0;
    std::size_t filled = 0;
};

class FormView final : public tovik_ui::View {
  public:
    static tovik_ui::Entity<FormView> make(tovik_document::Handle document,
                                           tovik_ui::Window& window, tovik_ui::App& app);

    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;
    const tovik_document::Handle& document() const { return document_; }
    const std::vector<SectionInfo>& sections() const { return sections_; }
    std::size_t active_section() const { return active_section_; }
    // Scrolls the form to the section.
    void select_section(std::size_t index, tovik_ui::App& app);

  private:
    tovik_document::Handle document_;
    tovik_ui::EntityId self_ = 0;
    std::vector<SectionInfo> sections_;
    std::size_t active_section_ = 0;
};

}  // namespace tovik_document_view_form
