#pragma once

// The per-invoice entity of a window tab: the invoice text and the text as last
// read or saved, where it came from, the place in focus and the state of its
// read and save. Views of a tab talk to each other only through it; every
// change reaches the subscribers as a DocumentEvent.

#include <tovik_document/file.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/entity.hpp>

#include <tovik_validation_core/document.hpp>
#include <tovik_xml_patch/remap.hpp>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tovik_commands::meta {
class Meta;
}

namespace tovik_document {

using tovik_ui::App;
using tovik_ui::EntityId;
using Kind = tovik_validation_core::DocumentKind;

// A view reads a text up to this many bytes (about 250 invoice lines) at once
// on the UI thread, where it costs less than a frame; a longer one in the
// background, taking the result only while that text is still the newest.
inline constexpr std::size_t READ_AT_ONCE = 256 * 1024;

// One place in the document: its byte span in the text when it has text, the
// business term and the form key of the occurrence.
struct Anchor {
    std::optional<std::pair<std::size_t, std::size_t>> span;
    std::string term;
    std::string key;
    friend bool operator==(const Anchor&, const Anchor&) = default;
};

// One replaced range of a write: where it stood in the old text and where its
// replacement stands in the new one.
struct Replacement {
    std::size_t old_start = 0, old_end = 0, new_start = 0, new_end = 0;
    friend bool operator==(const Replacement&, const Replacement&) = default;
};
struct TextEdit {
    std::vector<Replacement> edits;  // ordered, non-overlapping
};

// The outcome of a requested run: no refusal means it ran.
struct Answer {
    std::optional<std::string> refusal;
    EntityId requester = 0;
    // The number the command joined the log under.
    std::uint64_t command = 0;
};

struct Source {
    std::filesystem::path path;  // empty for a document made from text and never saved
    std::optional<std::string> name;
    std::shared_ptr<const std::string> bytes = std::make_shared<const std::string>();
    bool not_utf8 = false;
    Kind kind = Kind::Other;
    // The file at `path` as this document last read or wrote it; none for a
    // document that has no file yet.
    std::optional<file::Stamp> stamp;
    // Why a PDF's attached invoice could not be read (too large), when one
    // is attached but not read.
    std::optional<std::string> unread;
};

// The texts are shared and never changed in place: a write puts a new one in,
// so that views and background work hold the text they read without copying
// it (an invoice can have tens of megabytes).
using SharedText = std::shared_ptr<const std::string>;

struct Draft {
    SharedText text = std::make_shared<const std::string>();
    SharedText saved = std::make_shared<const std::string>();
    // While the views show an earlier state of the command log, the text at
    // its end: that is what a save writes and what `dirty` compares; null
    // at the end of the log.
    SharedText latest;
    bool dirty = false;

    // The text a save writes.
    const SharedText& to_save() const { return latest ? latest : text; }
};

namespace event {
struct Opened {};
struct Written {
    std::optional<TextEdit> edit;
    std::vector<tovik_xml_patch::remap::Remap> remaps;
    EntityId writer = 0;
};
struct Saved {};
struct SaveFailed {};
struct ActiveChanged {};
struct Reveal {
    Anchor anchor;
};
struct Locate {
    std::size_t offset = 0;
};
struct ShowForm {
    std::string key;
};
struct Run {
    std::shared_ptr<const tovik_commands::meta::Meta> command;
    std::optional<EntityId> requester;
};
struct AnswerGiven {
    Answer answer;
};
}  // namespace event

// Variants in declaration order: opened, written, saved, save failed, active
// place changed, reveal, locate, show the form, run a command, answer to a run.
using DocumentEvent = std::variant<event::Opened, event::Written, event::Saved, event::SaveFailed,
                                   event::ActiveChanged, event::Reveal, event::Locate,
                                   event::ShowForm, event::Run, event::AnswerGiven>;

// The result of a background read (file::read / open::read give a message on
// failure).
struct Content {
    std::string bytes;
    std::string text;  // the invoice XML; empty when the file holds no invoice
    bool not_utf8 = false;
    Kind kind = Kind::Other;
    std::optional<std::string> unread = {};  // as in Source
    // For a PDF whose later revisions replaced only its attached invoice:
    // the invoice attached when its pages were made.
    std::optional<std::string> printed = {};
};
using ReadResult = std::variant<Content, std::string>;
// Nothing on success, or the message of a failed write.
using SaveResult = std::expected<void, std::string>;

class Document;
using Handle = tovik_ui::Entity<Document>;

// An edit on its way into the text, held by the entity that will write it: a
// view's write still waiting for its pause in typing, commands still being
// worked out in the background. `now` writes it at once, or starts it, and
// is empty when the holder can only be waited for.
struct Pending {
    EntityId holder = 0;
    std::function<bool()> gone;  // the holder was dropped
    std::function<void(App&)> now;
};

class Document {
  public:
    std::optional<Anchor> active;
    Source source;
    Draft draft;
    std::optional<std::string> read_error;
    std::optional<std::string> save_error;
    // The last save wrote the file but could not sync its folder afterwards
    // ("<folder>: <system error text>"): saved, not yet sure to survive a
    // crash of the system.
    std::optional<std::string> save_warning;
    bool loaded = false;
    bool saving = false;
    // For a PDF read with its invoice: the invoice its pages were printed
    // from, as far as the file tells (its revisions). A save replaces only
    // the attached invoice, so once a different one has been written the
    // pages show the earlier invoice, and so they do when the file is read
    // again.
    SharedText printed;
    bool pages_behind = false;
    std::vector<Pending> pending;
    // Typed work that is not on its way and stays where it was typed: a
    // date that did not read, a command composed and not run. Saving writes
    // the text without it; closing and quitting ask, as for unsaved changes.
    std::vector<Pending> kept;
    // What waits for the pending edits to land.
    std::vector<std::function<void(App&)>> when_settled;

    // A new entity for the file; the read runs in the background and ends in
    // `finish` unless the entity is gone by then.
    static Handle open(std::filesystem::path path, App& app);
    // A document made from text: no path, the name, kind XML, loaded and dirty.
    static Handle from_text(std::string text, std::string name, App& app);

    // Replaces the text; the same text changes nothing and emits nothing.
    static void write(const Handle& d, App& app, std::string text, std::optional<TextEdit> edit,
                      std::vector<tovik_xml_patch::remap::Remap> remaps, EntityId writer);
    // The same with a text the writer already shares: it becomes the
    // document's text as it is, without a copy.
    static void write(const Handle& d, App& app, SharedText text, std::optional<TextEdit> edit,
                      std::vector<tovik_xml_patch::remap::Remap> remaps, EntityId writer);
    static void rewrite(const Handle& d, App& app, std::string text, std::optional<TextEdit> edit,
                        std::vector<tovik_xml_patch::remap::Remap> remaps, EntityId writer) {
        write(d, app, std::move(text), std::move(edit), std::move(remaps), writer);
    }
    static void rewrite(const Handle& d, App& app, SharedText text, std::optional<TextEdit> edit,
                        std::vector<tovik_xml_patch::remap::Remap> remaps, EntityId writer) {
        write(d, app, std::move(text), std::move(edit), std::move(remaps), writer);
    }
    static void set_xml(const Handle& d, App& app, std::string text, EntityId writer) {
        write(d, app, std::move(text), std::nullopt, {}, writer);
    }
    static void set_active(const Handle& d, App& app, std::optional<Anchor> anchor);
    static void reveal(const Handle& d, App& app, const Anchor& anchor);
    static void locate(const Handle& d, App& app, std::size_t offset);
    static void run(const Handle& d, App& app, tovik_commands::meta::Meta command,
                    std::optional<EntityId> requester);
    static void answer(const Handle& d, App& app, Answer answer);
    static void show_form(const Handle& d, App& app, std::string key);

    // A holder's edit is on its way (held again: nothing changes), or has
    // landed or was given up.
    template <class T>
    static void hold(const Handle& d, App& app, const tovik_ui::WeakEntity<T>& holder,
                     std::function<void(App&)> now) {
        hold(d, app, Pending{holder.id(), [holder] { return holder.expired(); }, std::move(now)});
    }
    static void hold(const Handle& d, App& app, Pending pending);
    static void release(const Handle& d, App& app, EntityId holder);
    // Lets every pending edit land: those that can be written at once are,
    // and `then` runs once none is on its way any more (at once when none
    // is, or inside an update once the outermost update has returned).
    // Saving, closing and an agent's call act on the settled text.
    static void settle(const Handle& d, App& app, std::function<void(App&)> then);
    bool unsettled() const;
    // A holder keeps typed work in one of its controls, or no longer does.
    template <class T>
    static void keep(const Handle& d, App& app, const tovik_ui::WeakEntity<T>& holder, bool kept) {
        keep(d, app, Pending{holder.id(), [holder] { return holder.expired(); }, {}}, kept);
    }
    static void keep(const Handle& d, App& app, Pending holder, bool kept);
    // Changes not saved, or typed work kept in a control.
    bool unsaved() const;
    // The text at the end of the command log while an earlier one is shown
    // (null: the end is shown).
    static void set_latest(const Handle& d, App& app, SharedText latest);

    // Takes the background read's result; emits Opened in any case.
    static void finish(const Handle& d, App& app, ReadResult result);
    // Save to the own path; nothing without one.
    static void save(const Handle& d, App& app);
    static void save_as(const Handle& d, App& app, std::filesystem::path path);
    // The save rule and the start of the background save.
    static void write_to(const Handle& d, App& app, std::filesystem::path path);
    static void finish_save(const Handle& d, App& app, SaveResult result, SharedText written,
                            std::filesystem::path path);
    // Reads the file again: what another program wrote there becomes the
    // text, and the document is clean; Opened follows as after the first read.
    static void reload(const Handle& d, App& app);
    // This program wrote a file (a print saved, a save as): every document
    // whose own file it is, but `except`, takes the file as written as what
    // it was read from, with the write's stamp, so that only another
    // program's change asks before the next save. A document without
    // unsaved changes shows the written invoice (Opened follows, as after a
    // read); one with unsaved changes keeps them, dirty against it.
    static void wrote(App& app, const std::filesystem::path& path, std::string_view bytes,
                      file::Stamp stamp, EntityId except = 0);
    // Whether the file at the own path is no longer the one last read or
    // written here (another program wrote it). A file that is gone counts
    // as unchanged: writing it loses nothing.
    bool changed_on_disk() const;

    // Why the document cannot be saved, in the window's words; none when it can.
    std::optional<std::string> refusal() const;
    // The display name: the path's file name, else the given name, else the path.
    std::string name() const;
    // What to validate for the current state.
    tovik_validation_core::Document snapshot() const;
    // The same, made later on any thread: it holds the current text and bytes
    // (shared, not copied), so the copies the snapshot needs are made where
    // it is called.
    std::function<tovik_validation_core::Document()> snapshot_later() const;
    // The same as the checks take it: an XML document comes as its invoice
    // XML alone, shared and not copied, without its bytes (the same text
    // again), which the checks of an XML document do not read.
    using CheckInput =
        std::variant<tovik_validation_core::Document, tovik_validation_core::XmlText>;
    std::function<CheckInput()> check_input_later() const;

    const std::string& text() const { return *draft.text; }
    // The current text as a shared handle: it stays as it is while the
    // document moves on to newer texts.
    const SharedText& shared_text() const { return draft.text; }
    bool dirty() const { return draft.dirty; }
};

}  // namespace tovik_document
