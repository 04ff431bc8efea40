#include <tovik_document/document.hpp>
#include <tovik_document/file.hpp>
#include <tovik_document/open.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_pdf_attach/read.hpp>
#include <tovik_pdf_attach/write.hpp>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

namespace tovik_document {

namespace {

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The outcome of one save's write and the stamp of the file it wrote, which
// comes from the write itself: a stamp taken from the path afterwards would
// take what another program wrote there in between for this document's own.
struct Saving {
    SaveResult result;
    std::optional<file::Stamp> stamp;
    // A PDF's bytes as written, its invoice replaced; null for an XML
    // document, whose file is its text.
    std::shared_ptr<const std::string> pdf;
    // Why the folder could not be synced after the file was put in place.
    std::optional<std::string> unsynced;
};

// The write of one save, off the UI thread: the PDF with its invoice replaced,
// or the text.
Saving save_work(const std::filesystem::path& path, const std::string& text,
                 const std::shared_ptr<const std::string>& pdf) {
    const auto written = [](std::expected<file::Written, std::string> w,
                            std::shared_ptr<const std::string> out = nullptr) {
        if (!w)
            return Saving{std::unexpected(std::move(w.error())), std::nullopt, nullptr,
                          std::nullopt};
        return Saving{{}, w->stamp, std::move(out), std::move(w->unsynced)};
    };
    if (pdf) {
        auto replaced = tovik_pdf_attach::write::replace(bytes_of(*pdf), bytes_of(text));
        if (!replaced)
            return Saving{std::unexpected(replaced.error().message()), std::nullopt, nullptr,
                          std::nullopt};
        auto out = std::make_shared<const std::string>(replaced->begin(), replaced->end());
        auto stamp = file::write(path, *out);
        return written(std::move(stamp), std::move(out));
    }
    return written(file::write(path, text));
}

struct FileRead {
    ReadResult result;
    std::optional<file::Stamp> stamp;
};

// The stamp comes before the read: a change made while the file is read
// then shows as a change on disk, and the save asks, instead of being taken
// for the text that was read.
FileRead read_work(const std::filesystem::path& path) {
    auto stamp = file::stamp(path);
    FileRead out{open::read(path), std::nullopt};
    if (std::holds_alternative<Content>(out.result)) out.stamp = stamp;
    return out;
}

bool differs(const SharedText& a, const SharedText& b) { return a != b && *a != *b; }

void recompute(Draft& draft) { draft.dirty = differs(draft.to_save(), draft.saved); }

void start_read(const Handle& d, App& app, std::filesystem::path path) {
    auto weak = d.downgrade();
    app.background<FileRead>(
        [path] { return read_work(path); },
        [weak](FileRead read, App& app) {
            auto d = weak.upgrade();
            if (!d) return;
            if (read.stamp)
                app.update(*d, [&read](Document& doc, App&) { doc.source.stamp = read.stamp; });
            Document::finish(*d, app, std::move(read.result));
        });
}

// Every document of the application, so that a file written by one part of
// the program is known to the documents of that file.
struct Documents {
    std::vector<tovik_ui::WeakEntity<Document>> all;
};

void enrol(App& app, const Handle& d) {
    auto& all = app.global_or_default<Documents>().all;
    std::erase_if(all, [](const auto& weak) { return weak.expired(); });
    all.push_back(d.downgrade());
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    return a.lexically_normal() == b.lexically_normal();
}

}  // namespace

Handle Document::open(std::filesystem::path path, App& app) {
    Document doc;
    doc.source.path = path;
    Handle handle = app.insert(std::move(doc));
    enrol(app, handle);
    start_read(handle, app, std::move(path));
    return handle;
}

Handle Document::from_text(std::string text, std::string name, App& app) {
    Document doc;
    doc.source.name = std::move(name);
    doc.source.bytes = std::make_shared<const std::string>(text);
    doc.source.kind = Kind::Xml;
    doc.draft.text = std::make_shared<const std::string>(std::move(text));
    doc.draft.dirty = true;
    doc.loaded = true;
    Handle handle = app.insert(std::move(doc));
    enrol(app, handle);
    return handle;
}

void Document::write(const Handle& d, App& app, std::string text, std::optional<TextEdit> edit,
                     std::vector<tovik_xml_patch::remap::Remap> remaps, EntityId writer) {
    if (text == *d->draft.text) return;
    write(d, app, std::make_shared<const std::string>(std::move(text)), std::move(edit),
          std::move(remaps), writer);
}

void Document::write(const Handle& d, App& app, SharedText text, std::optional<TextEdit> edit,
                     std::vector<tovik_xml_patch::remap::Remap> remaps, EntityId writer) {
    if (!text) text = std::make_shared<const std::string>();
    if (text == d->draft.text || *text == *d->draft.text) return;
    if (edit && edit->edits.empty()) edit.reset();
    app.update(d, [&](Document& doc, App& app) {
        doc.draft.text = std::move(text);
        recompute(doc.draft);
        app.emit(d, DocumentEvent{event::Written{std::move(edit), std::move(remaps), writer}});
    });
}

void Document::hold(const Handle& d, App& app, Pending pending) {
    for (const Pending& p : d->pending)
        if (p.holder == pending.holder) return;
    app.update(d, [&](Document& doc, App&) { doc.pending.push_back(std::move(pending)); });
}

void Document::release(const Handle& d, App& app, EntityId holder) {
    if (std::ranges::none_of(d->pending, [holder](const Pending& p) { return p.holder == holder; }))
        return;
    app.update(d, [&](Document& doc, App& app) {
        std::erase_if(doc.pending, [holder](const Pending& p) { return p.holder == holder; });
        if (!doc.unsettled() && !doc.when_settled.empty()) {
            // Told after the holder's own update has ended; each looks again
            // then, since a new edit may have started meanwhile.
            for (auto& then : std::exchange(doc.when_settled, {}))
                app.spawn([weak = d.downgrade(), then = std::move(then)](App& app) {
                    if (auto d = weak.upgrade()) settle(*d, app, then);
                });
        }
    });
}

bool Document::unsettled() const {
    return std::ranges::any_of(pending, [](const Pending& p) { return !p.gone || !p.gone(); });
}

void Document::settle(const Handle& d, App& app, std::function<void(App&)> then) {
    std::vector<std::function<void(App&)>> now;
    for (const Pending& p : d->pending)
        if (p.now && !(p.gone && p.gone())) now.push_back(p.now);
    for (auto& f : now) f(app);
    if (!d->unsettled()) {
        if (!d->pending.empty()) app.update(d, [](Document& doc, App&) { doc.pending.clear(); });
        // The caller may be in an update of what `then` updates in turn.
        app.after_updates(std::move(then));
        return;
    }
    app.update(d, [&then](Document& doc, App&) { doc.when_settled.push_back(std::move(then)); });
}

void Document::keep(const Handle& d, App& app, Pending holder, bool kept) {
    const auto same = [id = holder.holder](const Pending& p) { return p.holder == id; };
    if (std::ranges::any_of(d->kept, same) == kept) return;
    app.update(d, [&](Document& doc, App&) {
        if (kept)
            doc.kept.push_back(std::move(holder));
        else
            std::erase_if(doc.kept, same);
    });
}

bool Document::unsaved() const {
    return dirty() ||
           std::ranges::any_of(kept, [](const Pending& p) { return !p.gone || !p.gone(); });
}

void Document::set_latest(const Handle& d, App& app, SharedText latest) {
    if (latest == d->draft.latest) return;
    app.update(d, [&latest](Document& doc, App&) {
        doc.draft.latest = std::move(latest);
        recompute(doc.draft);
    });
}

void Document::set_active(const Handle& d, App& app, std::optional<Anchor> anchor) {
    if (d->active == anchor) return;
    app.update(d, [&](Document& doc, App& app) {
        doc.active = std::move(anchor);
        app.emit(d, DocumentEvent{event::ActiveChanged{}});
    });
}

void Document::reveal(const Handle& d, App& app, const Anchor& anchor) {
    set_active(d, app, anchor);
    app.emit(d, DocumentEvent{event::Reveal{anchor}});
}

void Document::locate(const Handle& d, App& app, std::size_t offset) {
    app.emit(d, DocumentEvent{event::Locate{offset}});
}

void Document::run(const Handle& d, App& app, tovik_commands::meta::Meta command,
                   std::optional<EntityId> requester) {
    app.emit(
        d, DocumentEvent{event::Run{
               std::make_shared<const tovik_commands::meta::Meta>(std::move(command)), requester}});
}

void Document::answer(const Handle& d, App& app, Answer answer) {
    app.emit(d, DocumentEvent{event::AnswerGiven{std::move(answer)}});
}

void Document::show_form(const Handle& d, App& app, std::string key) {
    app.emit(d, DocumentEvent{event::ShowForm{std::move(key)}});
}

void Document::finish(const Handle& d, App& app, ReadResult result) {
    app.update(d, [&](Document& doc, App& app) {
        if (auto* message = std::get_if<std::string>(&result)) {
            doc.read_error = std::move(*message);
        } else {
            Content& c = std::get<Content>(result);
            doc.source.bytes = std::make_shared<const std::string>(std::move(c.bytes));
            doc.source.not_utf8 = c.not_utf8;
            doc.source.kind = c.kind;
            doc.source.unread = std::move(c.unread);
            // An XML file in UTF-8 is its own text: one string serves as both,
            // rather than two copies of a large invoice.
            doc.draft.text = c.text == *doc.source.bytes
                                 ? doc.source.bytes
                                 : std::make_shared<const std::string>(std::move(c.text));
            doc.draft.saved = doc.draft.text;
            doc.draft.latest.reset();
            doc.draft.dirty = false;
            doc.read_error.reset();
            doc.printed = c.kind != Kind::Pdf || doc.draft.text->empty() ? SharedText{}
                          : c.printed ? std::make_shared<const std::string>(std::move(*c.printed))
                                      : doc.draft.text;
            doc.pages_behind = doc.printed && *doc.printed != *doc.draft.text;
        }
        doc.loaded = true;
        app.emit(d, DocumentEvent{event::Opened{}});
    });
}

void Document::save(const Handle& d, App& app) {
    if (d->source.path.empty()) return;
    write_to(d, app, d->source.path);
}

void Document::save_as(const Handle& d, App& app, std::filesystem::path path) {
    write_to(d, app, std::move(path));
}

void Document::write_to(const Handle& d, App& app, std::filesystem::path path) {
    const Document& doc = d.get();
    SharedText shared_text = doc.draft.to_save();
    if (!doc.loaded || shared_text->empty() || doc.source.not_utf8 || doc.saving) return;
    std::shared_ptr<const std::string> pdf;
    if (doc.source.kind == Kind::Pdf) pdf = doc.source.bytes;
    auto weak = d.downgrade();
    app.update(d, [&](Document& doc, App& app) {
        doc.saving = true;
        doc.save_error.reset();
        doc.save_warning.reset();
        app.background<Saving>(
            [path, shared_text, pdf] { return save_work(path, *shared_text, pdf); },
            [weak, shared_text, path](Saving saving, App& app) {
                // Another tab of the same file (saved as over it) takes what
                // was written, even when this one is gone.
                if (saving.result)
                    wrote(app, path, saving.pdf ? *saving.pdf : *shared_text, *saving.stamp,
                          weak.id());
                auto d = weak.upgrade();
                if (!d) return;
                if (saving.result)
                    app.update(*d, [&saving](Document& doc, App&) {
                        doc.source.stamp = saving.stamp;
                        doc.save_warning = std::move(saving.unsynced);
                    });
                finish_save(*d, app, std::move(saving.result), shared_text, path);
            });
    });
}

void Document::finish_save(const Handle& d, App& app, SaveResult result, SharedText written,
                           std::filesystem::path path) {
    app.update(d, [&](Document& doc, App& app) {
        doc.saving = false;
        if (result) {
            doc.source.path = std::move(path);
            doc.pages_behind = doc.printed && *written != *doc.printed;
            doc.draft.saved = std::move(written);
            recompute(doc.draft);
            app.emit(d, DocumentEvent{event::Saved{}});
        } else {
            doc.save_error = std::move(result).error();
            app.emit(d, DocumentEvent{event::SaveFailed{}});
        }
    });
}

void Document::reload(const Handle& d, App& app) {
    if (d->source.path.empty() || !d->loaded) return;
    start_read(d, app, d->source.path);
}

void Document::wrote(App& app, const std::filesystem::path& path, std::string_view bytes,
                     file::Stamp stamp, EntityId except) {
    std::vector<Handle> at;
    if (auto* documents = app.try_global<Documents>())
        for (const auto& weak : documents->all)
            if (auto d = weak.upgrade();
                d && d->id() != except && (*d)->loaded && same_file((*d)->source.path, path))
                at.push_back(*d);
    if (at.empty()) return;
    Content c = open::content_of(std::string(bytes));
    auto file_bytes = std::make_shared<const std::string>(std::move(c.bytes));
    auto invoice = std::make_shared<const std::string>(std::move(c.text));
    for (const Handle& d : at)
        app.update(d, [&](Document& doc, App& app) {
            const bool clean = !doc.draft.dirty && !doc.draft.latest;
            doc.source.bytes = file_bytes;
            doc.source.not_utf8 = c.not_utf8;
            doc.source.kind = c.kind;
            doc.source.unread = c.unread;
            doc.source.stamp = stamp;
            doc.draft.saved = invoice;
            doc.printed = c.kind != Kind::Pdf || invoice->empty() ? SharedText{}
                          : c.printed ? std::make_shared<const std::string>(*c.printed)
                                      : invoice;
            doc.pages_behind = doc.printed && *doc.printed != *invoice;
            doc.save_error.reset();
            if (clean && *doc.draft.text != *invoice) {
                doc.draft.text = invoice;
                recompute(doc.draft);
                app.emit(d, DocumentEvent{event::Opened{}});
                return;
            }
            recompute(doc.draft);
            app.emit(d, DocumentEvent{event::Saved{}});
        });
}

bool Document::changed_on_disk() const {
    if (source.path.empty() || !source.stamp) return false;
    const auto now = file::stamp(source.path);
    return now && *now != *source.stamp;
}

std::optional<std::string> Document::refusal() const {
    if (!loaded) return "the file is still being read";
    if (draft.text->empty()) return source.unread.value_or("the file holds no invoice");
    if (source.not_utf8) return "the file is not UTF-8";
    return std::nullopt;
}

std::string Document::name() const {
    const auto file_name = source.path.filename();
    if (!file_name.empty()) return open::lossy_utf8(file_name.string());
    if (source.name) return *source.name;
    return source.path.string();
}

tovik_validation_core::Document Document::snapshot() const { return snapshot_later()(); }

std::function<Document::CheckInput()> Document::check_input_later() const {
    if (source.kind != Kind::Xml)
        return [snapshot = snapshot_later()] { return CheckInput(snapshot()); };
    // The checks read an XML document's invoice alone, where it is: its bytes
    // would be the same text once more, and a copy of a large invoice costs
    // as much again.
    return [text = !draft.text->empty() && !source.not_utf8 ? draft.text : source.bytes] {
        return CheckInput(tovik_validation_core::XmlText{text});
    };
}

std::function<tovik_validation_core::Document()> Document::snapshot_later() const {
    return [text = draft.text, bytes = source.bytes, not_utf8 = source.not_utf8, kind = source.kind,
            unread = source.unread] {
        std::optional<std::string> current;
        if (!text->empty() && !not_utf8) current = *text;
        tovik_validation_core::Document out;
        switch (kind) {
            case Kind::Xml:
                out.kind = Kind::Xml;
                out.bytes = current ? std::move(*current) : *bytes;
                out.xml = out.bytes;
                return out;
            case Kind::Pdf:
                out.kind = Kind::Pdf;
                out.bytes = *bytes;
                if (current) {
                    out.xml = std::move(current);
                } else if (unread) {
                    // Read once already, to no end: the reason stands.
                    out.no_xml = tovik_validation_core::Cause{
                        tovik_validation_core::CauseKind::NotReadable, *unread};
                } else if (auto x = tovik_pdf_attach::read::extract(bytes_of(out.bytes))) {
                    out.xml = std::string(x->begin(), x->end());
                }
                return out;
            case Kind::Other:
                break;
        }
        return tovik_validation_core::Document::detect(*bytes);
    };
}

}  // namespace tovik_document
