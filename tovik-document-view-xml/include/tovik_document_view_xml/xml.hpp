#pragma once

// The XML view of a tab: the invoice text in the code editor with XML
// highlighting and a gutter of line numbers or business-term labels. Typing
// reaches the document 200 ms after the last key; text written elsewhere
// reaches the editor at once, as range replacements where the edit fits. The
// view marks the document's active place and reports its cursor. A long
// text is cut into the editor's chunks, and joined again for the write-back,
// on a background thread: the window goes on meanwhile and shows the work.

#include <tovik_document/document.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/editor/code_editor.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovik_document_view_xml {

// Above this many bytes the view warns that highlighting runs in the foreground.
inline constexpr std::size_t LARGE_FILE = 2'097'152;
// Quiet time after the last keystroke before the editor's text is written back.
inline constexpr std::chrono::milliseconds WRITE_BACK{200};

// Registers the XML grammar with the code editor; once, before any XML view.
void init(tovik_ui::App& app);

class XmlView final : public tovik_ui::View {
  public:
    static tovik_ui::Entity<XmlView> make(tovik_document::Handle document, tovik_ui::Window& window,
                                          tovik_ui::App& app);

    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;
    const tovik_document::Handle& document() const { return document_; }
    const tovik_ui::Entity<tovik_ui::editor::CodeEditor>& editor() const { return editor_; }
    // The last known cursor, a byte offset into the text.
    std::size_t cursor() const { return cursor_; }
    // What runs in the background for the view's text: a long text being
    // taken into the editor, or the editor's text being joined to be written.
    enum class Work : unsigned char { None, Reading, Writing };
    Work work() const;

    // Brings the document's text into the editor: the edit's replacements when
    // they fit, else the whole text.
    void pull(const std::optional<tovik_document::TextEdit>& edit, tovik_ui::App& app);
    // Computes the term labels of the document's text in the background and
    // hands them to the editor; a newer computation replaces an older one, and
    // a request for the text of the newest one starts none.
    void name_lines(tovik_ui::App& app);

  private:
    struct Stamp {
        std::uint8_t scheme = 0;
        bool light = false;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    // Follows the document's events, the editor's changes and cursor, and the
    // appearance.
    void subscribe(tovik_ui::App& app);
    // What a document event changes: the editor's text, the labels, the mark.
    void follow(const tovik_document::DocumentEvent& ev, tovik_ui::App& app);
    void schedule_write_back(tovik_ui::App& app);
    void write_back(tovik_ui::App& app);
    // Tells the document whether typing is still on its way into it.
    void tell_pending(tovik_ui::App& app);
    // Takes a long text into the editor once it is cut into chunks in the
    // background, if it is then still the document's text.
    void read_in_background(tovik_document::SharedText text, tovik_ui::App& app);
    // Hands the whole text to the document (this view as the writer).
    void write(std::string text, tovik_ui::App& app);
    void report_cursor(tovik_ui::App& app);
    void mark_active(tovik_ui::App& app);
    void reveal(const tovik_document::Anchor& anchor, tovik_ui::App& app);

    tovik_document::Handle document_;
    tovik_ui::Entity<tovik_ui::editor::CodeEditor> editor_;
    tovik_ui::WeakEntity<XmlView> self_;
    tovik_ui::EntityId self_id_ = 0;
    // The text the editor last shared with the document: where typing not yet
    // written back started from.
    tovik_document::SharedText base_;
    std::size_t cursor_ = 0;
    Stamp stamp_;
    // The text the newest naming of the lines reads, and that naming's number;
    // an older naming's labels are dropped.
    tovik_document::SharedText labels_text_;
    std::uint64_t labels_generation_ = 0;
    // The newest background reading and joining; a newer one (or a write of
    // the editor's own) makes an older one's result stale.
    std::uint64_t reading_ = 0, writing_ = 0;
    bool reading_busy_ = false, writing_busy_ = false;
    std::optional<tovik_ui::TimerId> write_task_;
    std::vector<tovik_ui::Subscription> subscriptions_;
};

}  // namespace tovik_document_view_xml
